#!/usr/bin/env python3
"""Checks a TALVO Atom feed:  check_atom.py FEED SCHEMA [--followable]

The feed must validate against RFC 4287's RELAX NG grammar (SCHEMA, the XML
form) with xmllint, and keep the rules of RFC 4287 that the grammar holds
only as notes: the feed has an author or every entry has one, and an entry
without content has an alternate link. Exit code 0 when it passes, 1 when
not, 77 when xmllint is missing (a skip), unless CI=true: then that fails
too. With --followable, the feed must also have a self link, and every
link in it must be an absolute http or https URL, as readers follow them.
"""
import os
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ET

ATOM = "{http://www.w3.org/2005/Atom}"


def rule_breaks(feed):
    """The rules broken, one line each."""
    broken = []
    if feed.tag != ATOM + "feed":
        return [f"the root is {feed.tag}, not an Atom feed"]
    feed_author = feed.find(ATOM + "author") is not None
    for number, entry in enumerate(feed.findall(ATOM + "entry"), 1):
        if not feed_author and entry.find(ATOM + "author") is None:
            broken.append(f"entry {number} has no author, nor has the feed")
        alternate = any(link.get("rel", "alternate") == "alternate" for link in entry.findall(ATOM + "link"))
        if entry.find(ATOM + "content") is None and not alternate:
            broken.append(f"entry {number} has neither content nor an alternate link")
    return broken


def unfollowable(feed):
    """The links a reader could not follow, one line each."""
    broken = []
    links = feed.iter(ATOM + "link")
    if not any(link.get("rel") == "self" for link in feed.findall(ATOM + "link")):
        broken.append("the feed has no self link")
    for link in links:
        href = link.get("href", "")
        if not (href.startswith("http://") or href.startswith("https://")):
            broken.append(f"link {href!r} is not absolute")
    return broken


def main():
    args = sys.argv[1:]
    followable = "--followable" in args
    if followable:
        args.remove("--followable")
    if len(args) != 2:
        print(__doc__)
        return 2
    feed_path, schema_path = args
    if shutil.which("xmllint") is None:
        print("SKIP: xmllint is not installed (libxml2-utils)")
        return 1 if os.environ.get("CI") == "true" else 77
    valid = subprocess.run(["xmllint", "--noout", "--relaxng", schema_path, feed_path])
    root = ET.parse(feed_path).getroot()
    broken = rule_breaks(root) + (unfollowable(root) if followable else [])
    for line in broken:
        print(f"{feed_path}: {line}")
    return 0 if valid.returncode == 0 and not broken else 1


if __name__ == "__main__":
    sys.exit(main())
