#!/usr/bin/env python3
"""Checks a TALVO web page in a real browser (headless Chromium).

    check_page.py PAGE SHOTS_DIR [--expect FILE]

PAGE is the HTML file; the screenshots go into SHOTS_DIR (made if needed):
phone.png and desktop.png (the first screen at 360 and 1920 px), phone-full.png
and desktop-full.png (the page from the top, at most 8000 px high) and
filtered.png (the filter in use, at 1920 px).

Checks: the page loads nothing from elsewhere; no console error (a Content
Security Policy violation is one); no dialog, no script but the page's own,
and no element or attribute that text could have made (img, svg, iframe, on*
attributes, links other than http(s) and the page's anchors); every area in
the contents and as a section; the filter box hides the rows that do not hold
the typed text (name or description, case-insensitive), hides areas left
empty, and shows everything again when cleared; no sideways scrolling at
phone or desktop width.

FILE lists what the page must show, one item a line, fields split by a tab:
    area<TAB>TITLE        an area with this title (section and contents link)
    entry<TAB>NAME        a file row with this name
    text<TAB>TEXT         text that shows as it is, as text (not markup)
    count<TAB>AREAS<TAB>ROWS   the exact numbers of areas and file rows

Exit code 0 when every check passes, 1 when one fails, 2 for a wrong command
line, 77 when Chromium, its driver or Selenium is missing (counted as a
skip), unless the environment has CI=true: then that is a failure too.
"""
import argparse
import base64
import json
import os
import pathlib
import shutil
import sys
import tempfile
import time

CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"
SKIP = 77

# Records dialogs and policy violations before the page's own script runs.
WATCH_SCRIPT = """
window.__talvo = {dialogs: [], violations: []};
for (const name of ['alert', 'confirm', 'prompt', 'print', 'open']) {
  const original = window[name];
  window[name] = function () { window.__talvo.dialogs.push(name + ': ' + Array.from(arguments).join(' ')); };
}
document.addEventListener('securitypolicyviolation', function (e) {
  window.__talvo.violations.push(e.violatedDirective + ' ' + e.blockedURI);
});
"""

# The elements that the page itself is made of; anything else came from text.
ALLOWED_TAGS = {
    "html", "head", "meta", "title", "style", "body", "header", "h1", "h2", "p", "strong", "span", "time",
    "nav", "ol", "li", "a", "main", "section", "table", "thead", "tbody", "tr", "th", "td", "pre", "br",
    "footer", "script", "div", "label", "input", "colgroup", "col",
}

failures = []


def fail(message):
    failures.append(message)
    print("FAIL: " + message)


def missing_tools_exit(reason):
    if os.environ.get("CI") == "true":
        print("FAIL: " + reason + " (CI=true: the browser check must run)")
        sys.exit(1)
    print("SKIP: " + reason)
    sys.exit(SKIP)


def read_expect(path):
    areas, entries, texts, count = [], [], [], None
    if path is None:
        return areas, entries, texts, count
    for number, line in enumerate(pathlib.Path(path).read_text(encoding="utf-8").split("\n"), 1):
        if not line:
            continue
        kind, _, rest = line.partition("\t")
        if kind == "area":
            areas.append(rest)
        elif kind == "entry":
            entries.append(rest)
        elif kind == "text":
            texts.append(rest)
        elif kind == "count":
            a, _, r = rest.partition("\t")
            count = (int(a), int(r))
        else:
            print(f"{path}:{number}: unknown kind {kind!r}")
            sys.exit(2)
    return areas, entries, texts, count


def start_browser(profile):
    try:
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service
    except ImportError:
        missing_tools_exit("python3-selenium is not installed")
    for tool in (CHROMIUM, CHROMEDRIVER):
        if not os.access(tool, os.X_OK):
            missing_tools_exit(tool + " is not installed")
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for arg in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--no-first-run", "--disable-dev-shm-usage",
                "--user-data-dir=" + profile, "--window-size=1920,1080"):
        options.add_argument(arg)
    options.set_capability("goog:loggingPrefs", {"browser": "ALL", "performance": "ALL"})
    return webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)


def page_facts(driver):
    """Everything about the loaded page that the checks look at, in one call."""
    return driver.execute_script("""
      const main = document.querySelector('main');
      const text = el => el ? el.textContent : '';
      return {
        dialogs: window.__talvo ? window.__talvo.dialogs : ['watch script missing'],
        violations: window.__talvo ? window.__talvo.violations : [],
        tags: Array.from(new Set(Array.from(document.querySelectorAll('*'), e => e.localName))),
        scripts: document.scripts.length,
        styles: document.querySelectorAll('style').length,
        handlers: Array.from(document.querySelectorAll('*')).flatMap(e =>
            Array.from(e.attributes).filter(a => a.name.startsWith('on')).map(a => e.localName + ' ' + a.name)),
        links: Array.from(document.querySelectorAll('a[href]'), a => [a.getAttribute('href'), a.rel || '']),
        sections: Array.from(document.querySelectorAll('main section'), s => [s.id, text(s.querySelector('h2'))]),
        contents: Array.from(document.querySelectorAll('nav a'), a => [a.getAttribute('href'), a.textContent]),
        names: Array.from(document.querySelectorAll('tr.entry td.name'), td => td.textContent),
        shown: text(document.querySelector('header')) + '\\n' + text(document.querySelector('nav')) + '\\n' + text(main),
        csp: (document.querySelector('meta[http-equiv="Content-Security-Policy"]') || {content: ''}).content,
        lang: document.documentElement.lang,
      };
    """)


def check_structure(facts, areas, entries, texts, count):
    if facts["dialogs"]:
        fail("dialogs were opened: " + "; ".join(facts["dialogs"]))
    if facts["violations"]:
        fail("Content-Security-Policy violations: " + "; ".join(facts["violations"]))
    if not facts["lang"]:
        fail("the html element has no lang")
    if "default-src 'none'" not in facts["csp"]:
        fail("no Content-Security-Policy with default-src 'none': " + repr(facts["csp"]))
    strange = sorted(set(facts["tags"]) - ALLOWED_TAGS)
    if strange:
        fail("elements that the page does not make: " + ", ".join(strange))
    if facts["scripts"] != 1 or facts["styles"] != 1:
        fail(f"{facts['scripts']} script and {facts['styles']} style elements (one each expected)")
    if facts["handlers"]:
        fail("event handler attributes: " + ", ".join(facts["handlers"]))
    ids = {section_id for section_id, _ in facts["sections"]}
    for href, rel in facts["links"]:
        if href.startswith("#"):
            if href[1:] not in ids:
                fail("link to a missing anchor: " + href)
        elif href.startswith(("http://", "https://")):
            if set(rel.split()) != {"nofollow", "noopener"}:
                fail(f"link {href!r} has rel {rel!r}")
        else:
            fail("a link that is neither an anchor nor http(s): " + repr(href))
    titles = [title for _, title in facts["sections"]]
    if [t for _, t in facts["contents"]] != titles or [h for h, _ in facts["contents"]] != ["#" + i for i, _ in facts["sections"]]:
        fail("the contents do not list the areas in order")
    for title in areas:
        if title not in titles:
            fail("area missing: " + repr(title))
    names = set(facts["names"])
    for name in entries:
        if name not in names:
            fail("entry missing: " + repr(name))
    for text in texts:
        if text not in facts["shown"]:
            fail("text not shown as it is: " + repr(text))
    if count is not None and count != (len(facts["sections"]), len(facts["names"])):
        fail(f"{len(facts['sections'])} areas and {len(facts['names'])} rows, expected {count[0]} and {count[1]}")


def rows_state(driver):
    return driver.execute_script("""
      return Array.from(document.querySelectorAll('main tr.entry'), r =>
          [r.cells[0].textContent + '\\n' + r.cells[r.cells.length - 1].textContent, r.checkVisibility()]);
    """)


def sections_shown(driver):
    return driver.execute_script(
        "return Array.from(document.querySelectorAll('main section'), s => s.checkVisibility());")


def type_filter(driver, box, text):
    from selenium.webdriver.common.keys import Keys
    box.send_keys(Keys.CONTROL, "a")
    box.send_keys(Keys.DELETE)
    if text:
        box.send_keys(text)


def settled_rows(driver, query):
    """The rows once the filter has acted on query (it waits for typing to
    pause), and what they should be; gives up after 30 s."""
    deadline = time.monotonic() + 30
    while True:
        time.sleep(0.2)
        state = rows_state(driver)
        expected = [query.strip().lower() in row_text.lower() for row_text, _ in state]
        if [s for _, s in state] == expected or time.monotonic() > deadline:
            return state, expected


def check_filter(driver, shots):
    from selenium.webdriver.common.by import By
    boxes = driver.find_elements(By.CSS_SELECTOR, ".filter input[type=search]")
    rows = rows_state(driver)
    if not rows:
        if boxes:
            fail("a filter box on a page without files")
        return
    if len(boxes) != 1:
        fail(f"{len(boxes)} filter boxes (one expected)")
        return
    box = boxes[0]
    if not all(shown for _, shown in rows):
        fail("rows hidden before anything was typed")
    # A word of the middle row, typed in the other letter case.
    text, _ = rows[len(rows) // 2]
    words = [w for w in text.split() if len(w) >= 3] or [text.strip()]
    queries = [words[-1].swapcase(), text.split("\n")[0].lower(), "no file holds this text \u2603"]
    for query in queries:
        type_filter(driver, box, query)
        state, expected = settled_rows(driver, query)
        shown = [s for _, s in state]
        if shown != expected:
            wrong = [t.split("\n")[0] for (t, s), e in zip(state, expected) if s != e]
            fail(f"filter {query!r}: wrong rows shown or hidden: {wrong[:5]}")
        if not any(expected) and any(sections_shown(driver)):
            fail(f"filter {query!r}: areas without a matching row still shown")
        if query == queries[0]:
            driver.save_screenshot(str(shots / "filtered.png"))
    type_filter(driver, box, "")
    if not all(s for _, s in settled_rows(driver, "")[0]) or not all(sections_shown(driver)):
        fail("clearing the filter does not show every row and area again")


def check_width(driver, shots, name, width, height, mobile):
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                           {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": mobile})
    driver.execute_script("window.scrollTo(0, 0)")
    time.sleep(0.3)
    sizes = driver.execute_script("""
      const first = document.querySelector('main tr.entry, main section, main');
      return {scroll: document.documentElement.scrollWidth, inner: window.innerWidth,
              height: document.documentElement.scrollHeight,
              first: first ? first.getBoundingClientRect().width : 0};
    """)
    if sizes["inner"] != width:
        fail(f"{name}: the viewport is {sizes['inner']} px, not {width}")
    if sizes["scroll"] > sizes["inner"]:
        fail(f"{name}: the page scrolls sideways ({sizes['scroll']} px in {sizes['inner']} px)")
    if sizes["first"] <= 0 or sizes["first"] > width:
        fail(f"{name}: the content is {sizes['first']} px wide")
    driver.save_screenshot(str(shots / (name + ".png")))
    full = min(sizes["height"], 8000)
    # Rows off the screen are not laid out (content-visibility): make the
    # whole page the screen, so that the picture shows every row.
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                           {"width": width, "height": full, "deviceScaleFactor": 1, "mobile": mobile})
    time.sleep(0.3)
    shot = driver.execute_cdp_cmd("Page.captureScreenshot", {
        "captureBeyondViewport": True,
        "clip": {"x": 0, "y": 0, "width": width, "height": full, "scale": 1}})
    (shots / (name + "-full.png")).write_bytes(base64.b64decode(shot["data"]))
    driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})


def check_log(driver, page_url):
    for entry in driver.get_log("browser"):
        if entry.get("level") == "SEVERE":
            fail("console error: " + entry.get("message", ""))
    for entry in driver.get_log("performance"):
        message = json.loads(entry["message"])["message"]
        if message.get("method") == "Network.requestWillBeSent":
            params = message["params"]
            url = params["request"]["url"]
            if params.get("documentURL") == page_url and url != page_url:
                fail("the page loads a resource: " + url)


def main():
    parser = argparse.ArgumentParser(description="Checks a TALVO web page in headless Chromium.")
    parser.add_argument("page")
    parser.add_argument("shots_dir")
    parser.add_argument("--expect", help="what the page must show (see the top of this script)")
    args = parser.parse_args()
    page = pathlib.Path(args.page).resolve()
    if not page.is_file():
        print(f"{page}: no such file")
        return 2
    shots = pathlib.Path(args.shots_dir)
    shots.mkdir(parents=True, exist_ok=True)
    areas, entries, texts, count = read_expect(args.expect)

    profile = tempfile.mkdtemp(prefix="talvo-chromium-")
    driver = None
    try:
        driver = start_browser(profile)
        driver.set_script_timeout(600)  # pages of 100,000 rows are checked too
        driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": WATCH_SCRIPT})
        page_url = page.as_uri()
        driver.get_log("browser")  # what the start page logged is not the page's
        driver.get_log("performance")
        started = time.monotonic()
        driver.get(page_url)
        loaded = time.monotonic() - started
        facts = page_facts(driver)
        check_structure(facts, areas, entries, texts, count)
        check_width(driver, shots, "desktop", 1920, 1080, False)
        check_width(driver, shots, "phone", 360, 740, True)
        check_filter(driver, shots)
        # Whatever the filter typing may have set off.
        if page_facts(driver)["dialogs"]:
            fail("dialogs were opened while filtering")
        check_log(driver, page_url)
        print(f"{page}: {len(facts['sections'])} areas, {len(facts['names'])} rows, loaded in {loaded:.2f} s")
    finally:
        if driver is not None:
            driver.quit()
        shutil.rmtree(profile, ignore_errors=True)
    if failures:
        print(f"{len(failures)} check(s) failed")
        return 1
    print("all checks passed; screenshots in " + str(shots))
    return 0


if __name__ == "__main__":
    sys.exit(main())
