#!/usr/bin/env python3
"""Checks how a small TALVO page looks and scrolls in headless Chromium.

    check_look.py PAGE SHOTS_DIR [--art TEXT]... [--gap] [--long-name NAME] [--contents]

At 1280 by 900 pixels, in the light and the dark colour scheme:
  --art TEXT      the element whose text begins with TEXT (a description, a
                  literal or included line of ANSI art) is a coloured span:
                  its colour differs from the page's plain text, and the
                  art's background behind it is black;
  no text of the page holds U+FFFD, an escape byte or "[1;" (a sequence
  shown as text);
  --gap           "gap>     <gap" (ESC[5C) shows its five blanks;
  the page's height at load is within a quarter of its height with every
  table laid out (what room tables off screen reserve);
  --long-name     the row of that file is no taller than one and a half
                  times a row of a short name;
  --contents      each area reached from the contents list has its heading
                  in view below the sticky filter bar.
The screenshot art.png (the first screen) goes into SHOTS_DIR.

Exit code 0 when every check passes, 1 when one fails, 2 for a wrong command
line, 77 when Chromium, its driver or Selenium is missing (a skip), unless
CI=true: then that is a failure too.
"""
import argparse
import pathlib
import shutil
import sys
import tempfile

import check_page

FACTS = """
const plain = getComputedStyle(document.querySelector('td.desc:not(.art)') || document.body).color;
const text = document.body.innerText;
const art = arguments[0].map(start => {
  const span = Array.from(document.querySelectorAll('main span, header ~ * span, pre span'))
      .find(s => s.textContent.startsWith(start));
  if (!span) return {start: start, found: false};
  const holder = span.closest('.art');
  return {start: start, found: true, colour: getComputedStyle(span).color, plain: plain,
          background: holder ? getComputedStyle(holder).backgroundColor : 'none'};
});
return {art: art, fffd: text.includes('\\ufffd'), escape: text.includes('\\u001b'), sgr: text.includes('[1;'),
        gap: document.body.textContent.includes('gap>     <gap')};
"""

HEIGHTS = """
const before = document.documentElement.scrollHeight;
document.querySelectorAll('.rows').forEach(r => { r.style.contentVisibility = 'visible'; });
const after = document.documentElement.scrollHeight;
document.querySelectorAll('.rows').forEach(r => { r.style.contentVisibility = ''; });
return [before, after];
"""

ROWS = """
const rows = Array.from(document.querySelectorAll('tr.entry'));
const long = rows.find(r => r.cells[0].textContent === arguments[0]);
const short = rows.find(r => r.cells[0].textContent.length <= 12 && !r.querySelector('br'));
return [long ? long.getBoundingClientRect().height : -1, short ? short.getBoundingClientRect().height : -1];
"""

UNDER_BAR = """
const link = document.querySelector(`nav a[href="${arguments[0]}"]`);
link.click();
return new Promise(done => requestAnimationFrame(() => requestAnimationFrame(() => {
  const bar = document.querySelector('.filter').getBoundingClientRect();
  const heading = document.querySelector(arguments[0] + ' h2').getBoundingClientRect();
  done([bar.bottom, heading.top, heading.bottom, window.innerHeight]);
})));
"""


def check_colours(driver, art, gap, scheme):
    facts = driver.execute_script(FACTS, art)
    for item in facts["art"]:
        if not item["found"]:
            check_page.fail(f"{scheme}: no span begins with {item['start']!r}")
        elif item["colour"] == item["plain"]:
            check_page.fail(f"{scheme}: {item['start']!r} is in the plain text's colour {item['plain']}")
        elif item["background"] != "rgb(0, 0, 0)":
            check_page.fail(f"{scheme}: {item['start']!r} is on {item['background']}, not the art's black")
    if facts["fffd"]:
        check_page.fail(f"{scheme}: the page shows U+FFFD")
    if facts["escape"] or facts["sgr"]:
        check_page.fail(f"{scheme}: the page shows an escape sequence as text")
    if gap and not facts["gap"]:
        check_page.fail(f"{scheme}: ESC[5C did not become five blanks")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("page")
    parser.add_argument("shots_dir")
    parser.add_argument("--art", action="append", default=[])
    parser.add_argument("--long-name")
    parser.add_argument("--contents", action="store_true")
    parser.add_argument("--gap", action="store_true")
    args = parser.parse_args()
    page = pathlib.Path(args.page).resolve()
    shots = pathlib.Path(args.shots_dir)
    shots.mkdir(parents=True, exist_ok=True)
    profile = tempfile.mkdtemp(prefix="talvo-chromium-")
    driver = None
    try:
        driver = check_page.start_browser(profile)
        driver.set_window_size(1280, 900)
        for scheme in ("light", "dark"):
            driver.execute_cdp_cmd("Emulation.setEmulatedMedia",
                                   {"features": [{"name": "prefers-color-scheme", "value": scheme}]})
            driver.get(page.as_uri())
            check_colours(driver, args.art, args.gap, scheme)
            if scheme == "light":
                driver.save_screenshot(str(shots / "art.png"))
        before, after = driver.execute_script(HEIGHTS)
        print(f"page height: {before} px at load, {after} px with every table laid out")
        if abs(before - after) > after / 4:
            check_page.fail(f"the page is {before} px tall at load but {after} px laid out")
        if args.long_name:
            long_height, short_height = driver.execute_script(ROWS, args.long_name)
            print(f"row heights: {long_height} px for {args.long_name!r}, {short_height} px for a short name")
            if long_height < 0 or short_height < 0:
                check_page.fail("the long or the short name's row is missing")
            elif long_height > 1.5 * short_height:
                check_page.fail(f"the long name's row is {long_height} px, a short name's {short_height} px")
        if args.contents:
            anchors = driver.execute_script(
                "return Array.from(document.querySelectorAll('nav a[href^=\"#\"]'), a => a.getAttribute('href'))")
            if not anchors:
                check_page.fail("no contents list")
            for anchor in anchors:
                driver.execute_script("window.scrollTo(0, 0)")
                bar_bottom, top, bottom, view = driver.execute_script(UNDER_BAR, anchor)
                if top < bar_bottom - 0.5 or bottom > view:
                    check_page.fail(f"{anchor}: its heading ({top}-{bottom} px) is not in view below the bar "
                                    f"(to {bar_bottom} px)")
    finally:
        if driver is not None:
            driver.quit()
        shutil.rmtree(profile, ignore_errors=True)
    if check_page.failures:
        return 1
    print(f"{page}: all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
