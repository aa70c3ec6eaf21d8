#!/usr/bin/env python3
"""Checks a TALVO JSON feed:  check_feed.py FEED SCHEMA

The feed must be strict RFC 8259 JSON in valid UTF-8 (no NaN, no duplicate
keys), valid against the JSON Schema, parse in jq, and add up: each area's
totals are the sum of its found files, and the run's totals the sum of the
areas'. Exit code 0 when it passes, 1 when not, 77 when jsonschema or jq is
missing (a skip), unless CI=true: then that fails too.
"""
import json
import os
import shutil
import subprocess
import sys


def missing(what):
    print(f"SKIP: {what} is not installed")
    sys.exit(1 if os.environ.get("CI") == "true" else 77)


def no_duplicates(pairs):
    keys = [k for k, _ in pairs]
    if len(keys) != len(set(keys)):
        raise ValueError(f"duplicate keys in {keys}")
    return dict(pairs)


def refuse_constant(name):
    raise ValueError(f"{name} is not JSON")


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    try:
        import jsonschema
    except ImportError:
        missing("python3-jsonschema")
    if shutil.which("jq") is None:
        missing("jq")
    feed_path, schema_path = sys.argv[1:]
    with open(feed_path, "rb") as f:
        raw = f.read()
    feed = json.loads(raw.decode("utf-8", errors="strict"), object_pairs_hook=no_duplicates,
                      parse_constant=refuse_constant)
    with open(schema_path, encoding="utf-8") as f:
        schema = json.load(f)
    jsonschema.Draft202012Validator.check_schema(schema)
    jsonschema.Draft202012Validator(schema).validate(feed)
    subprocess.run(["jq", "-e", ".", feed_path], check=True, stdout=subprocess.DEVNULL)

    areas = [item for item in feed["catalogue"] if item["kind"] == "area"]
    for area in areas:
        found = [e for e in area["entries"] if e["kind"] == "file" and not e["missing"]]
        assert area["totals"]["files"] == len(found), area["title"]
        assert area["totals"]["bytes"] == sum(e["size"] for e in found), area["title"]
    assert feed["totals"]["areas"] == len(areas)
    assert feed["totals"]["files"] == sum(a["totals"]["files"] for a in areas)
    assert feed["totals"]["bytes"] == sum(a["totals"]["bytes"] for a in areas)
    print(f"ok: {len(areas)} areas, {feed['totals']['files']} files")
    return 0


if __name__ == "__main__":
    sys.exit(main())
