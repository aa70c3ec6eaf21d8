#!/usr/bin/env python3
"""Checks a TALVO web page in a real browser (headless Chromium).

    check_page.py PAGE SHOTS_DIR [--expect FILE]

PAGE is the HTML file; the screenshots go into SHOTS_DIR (made if needed):
phone.png and desktop.png (the first screen at 360 and 1920 px), phone-full.png
and desktop-full.png (the page from the top, at most 8000 px high) and
filtered.png (the filter in use, at 1920 px), new-only.png (the "New only"
switch on, where the page has it), sorted.png (the first area by size, down).

Checks: the page loads nothing from elsewhere; no console error (a Content
Security Policy violation is one); no dialog, no script but the page's own,
and no element or attribute that text could have made (img, svg, iframe, on*
attributes, links other than http(s) and the page's anchors); every area in
the contents and as a section; the filter box hides the rows that do not hold
the typed text (name or description, case-insensitive), hides areas left
empty, and shows everything again when cleared; the count beside it reads
"Showing X of Y files", Y being the header's count of files; the "New only"
switch (a labelled checkbox, reached and set by keyboard) shows just the rows
with the new mark, and is there only when a row has one; the buttons in each
area's header (Name, Size, Date: reached by Tab, used by Enter and Space) sort
its rows up, then down, then back to the list's order, an area of several
tables as one, offline rows last, copied lines hidden while sorted, aria-sort
telling the order, filter and count unchanged by it; no sideways
scrolling at phone or desktop width, nor through a long line of art in a
description, which keeps its blanks in a monospace font.

FILE lists what the page must show, one item a line, fields split by a tab:
    area<TAB>TITLE        an area with this title (section and contents link)
    entry<TAB>NAME        a file row with this name
    text<TAB>TEXT         text that shows as it is, as text (not markup)
    count<TAB>AREAS<TAB>ROWS   the exact numbers of areas and file rows
    title<TAB>TITLE       the page's title and its h1
    files<TAB>N           the header's count of files
    new<TAB>NAME          a file row with the new mark (every marked row is
                          listed so: none listed, none marked)
    art<TAB>TEXT          a description that holds TEXT, which must wrap
                          inside its cell at phone width
    link<TAB>NAME<TAB>URL the file row NAME links to URL from its name (every
                          download link is listed so: none listed, none there);
                          the first relative one is followed by a click

Exit code 0 when every check passes, 1 when one fails, 2 for a wrong command
line, 77 when Chromium, its driver or Selenium is missing (counted as a
skip), unless the environment has CI=true: then that is a failure too.
"""
import argparse
import base64
import collections
import json
import os
import pathlib
import shutil
import sys
import tempfile
import time
import urllib.parse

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
    "footer", "script", "div", "label", "input", "colgroup", "col", "button",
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


class Expect:
    def __init__(self):
        self.title = None
        self.files = None
        self.new = []
        self.art = []
        self.links = []


def read_expect(path):
    areas, entries, texts, count = [], [], [], None
    more = Expect()
    if path is None:
        return areas, entries, texts, count, more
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
        elif kind == "title":
            more.title = rest
        elif kind == "files":
            more.files = int(rest)
        elif kind == "new":
            more.new.append(rest)
        elif kind == "art":
            more.art.append(rest)
        elif kind == "link":
            name, _, url = rest.partition("\t")
            more.links.append([name, url])
        else:
            print(f"{path}:{number}: unknown kind {kind!r}")
            sys.exit(2)
    return areas, entries, texts, count, more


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
        links: Array.from(document.querySelectorAll('a[href]:not(td.name a)'), a => [a.getAttribute('href'), a.rel || '']),
        downloads: Array.from(document.querySelectorAll('tr.entry td.name a'), a => [a.textContent, a.getAttribute('href')]),
        sections: Array.from(document.querySelectorAll('main section'), s => [s.id, text(s.querySelector('h2'))]),
        contents: Array.from(document.querySelectorAll('nav a'), a => [a.getAttribute('href'), a.textContent]),
        names: Array.from(document.querySelectorAll('tr.entry td.name'), td => td.textContent),
        shown: text(document.querySelector('header')) + '\\n' + text(document.querySelector('nav')) + '\\n' + text(main),
        title: document.title,
        h1: text(document.querySelector('h1')),
        headerFiles: (document.querySelectorAll('header .totals strong')[1] || {textContent: ''}).textContent,
        marked: Array.from(document.querySelectorAll('tr.entry'))
            .filter(r => r.querySelector('.new')).map(r => [r.cells[0].textContent, r.classList.contains('new')]),
        csp: (document.querySelector('meta[http-equiv="Content-Security-Policy"]') || {content: ''}).content,
        lang: document.documentElement.lang,
      };
    """)


def check_structure(facts, areas, entries, texts, count, more):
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
    if more.title is not None:
        if facts["title"] != more.title or facts["h1"] != more.title:
            fail(f"title {facts['title']!r} and heading {facts['h1']!r}, expected {more.title!r}")
    if more.files is not None and facts["headerFiles"] != str(more.files):
        fail(f"the header counts {facts['headerFiles']!r} files, expected {more.files}")
    # Download links: from the name, to http(s) or a relative URL only.
    for name, href in facts["downloads"]:
        scheme = href.split("/", 1)[0]
        if ":" in scheme and not href.startswith(("http://", "https://")):
            fail(f"download link of {name!r} with a scheme of its own: {href!r}")
    if sorted(facts["downloads"]) != sorted(more.links):
        fail(f"download links {sorted(facts['downloads'])}, expected {sorted(more.links)}")
    marked = sorted(name for name, _ in facts["marked"])
    if marked != sorted(more.new):
        fail(f"rows marked new: {marked}, expected {sorted(more.new)}")
    if not all(is_row_new for _, is_row_new in facts["marked"]):
        fail("a row shows the new mark but is not of class new")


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


def status_text(driver):
    return driver.execute_script(
        "const s = document.querySelector('.filter .status'); return s ? s.textContent : null;")


def expected_status(shown, files, offline=0):
    text = f"Showing {shown} of {files} {'file' if files == 1 else 'files'}"
    return text + (f" and {offline} offline" if offline else "")


def check_status(driver, header_files, what):
    """The count beside the filter against the rows in view."""
    rows = driver.execute_script("""
      return Array.from(document.querySelectorAll('main tr.entry'), r => [r.checkVisibility(), r.classList.contains('missing')]);
    """)
    shown = sum(1 for visible, missing in rows if visible and not missing)
    offline = sum(1 for visible, missing in rows if visible and missing)
    want = expected_status(shown, int(header_files), offline)
    got = status_text(driver)
    if got != want:
        fail(f"{what}: the count reads {got!r}, expected {want!r}")


def check_filter(driver, shots, header_files):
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
    check_status(driver, header_files, "before typing")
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
        check_status(driver, header_files, f"filter {query!r}")
        if query == queries[0]:
            driver.save_screenshot(str(shots / "filtered.png"))
    type_filter(driver, box, "")
    if not all(s for _, s in settled_rows(driver, "")[0]) or not all(sections_shown(driver)):
        fail("clearing the filter does not show every row and area again")


def check_new_only(driver, shots, header_files, expected_new):
    """The "New only" switch: a labelled checkbox that keyboard reaches and
    sets, showing just the marked rows, and all of them again when unset."""
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
    switches = driver.find_elements(By.CSS_SELECTOR, ".filter input[type=checkbox]")
    if not expected_new:
        if switches:
            fail("a new-only switch on a page without new files")
        return
    if len(switches) != 1:
        fail(f"{len(switches)} new-only switches (one expected)")
        return
    switch = switches[0]
    label = driver.execute_script(
        "const s = arguments[0]; return s.labels.length ? s.labels[0].textContent.trim() : '';", switch)
    if label != "New only":
        fail(f"the new-only switch is labelled {label!r}")
    # Tab from the filter box reaches it; space sets it.
    box = driver.find_element(By.CSS_SELECTOR, ".filter input[type=search]")
    box.click()
    box.send_keys(Keys.TAB)
    if not driver.execute_script("return document.activeElement === arguments[0];", switch):
        fail("Tab from the filter box does not reach the new-only switch")
        return
    driver.switch_to.active_element.send_keys(Keys.SPACE)
    deadline = time.monotonic() + 10
    while True:
        time.sleep(0.2)
        state = driver.execute_script("""
          return Array.from(document.querySelectorAll('main tr.entry'), r => [r.cells[0].textContent, r.checkVisibility()]);
        """)
        shown = sorted(name for name, visible in state if visible)
        if shown == sorted(expected_new) or time.monotonic() > deadline:
            break
    if not switch.is_selected():
        fail("space does not set the new-only switch")
    if shown != sorted(expected_new):
        fail(f"new only: rows shown {shown[:5]}..., expected {sorted(expected_new)[:5]}...")
    check_status(driver, header_files, "new only")
    driver.save_screenshot(str(shots / "new-only.png"))
    driver.switch_to.active_element.send_keys(Keys.SPACE)
    time.sleep(0.3)
    if not all(driver.execute_script(
            "return Array.from(document.querySelectorAll('main tr.entry'), r => r.checkVisibility());")):
        fail("unsetting the new-only switch does not show every row again")


def fold(name):
    """Only ASCII letters fold, to A-Z, as the page folds them."""
    return "".join(chr(ord(c) - 32) if "a" <= c <= "z" else c for c in name)


def sort_key(row, column):
    if column == "name":
        # UTF-16 code units, as the page's script compares strings.
        return (fold(row["name"]).encode("utf-16-be"), row["name"].encode("utf-16-be"))
    if column == "size":
        return int(row["size"])
    year, month, day = row["date"].rsplit("-", 2)
    return (int(year), int(month), int(day))


def expected_order(rows, column, down):
    """The rows' places in the list after a sort: by the column's key, equal
    keys in the list's order either way, offline rows last (by name when
    sorting by name, else in the list's order)."""
    present = [r for r in rows if not r["missing"]]
    offline = [r for r in rows if r["missing"]]
    order = sorted(present, key=lambda r: sort_key(r, column), reverse=down)
    if column == "name":
        offline = sorted(offline, key=lambda r: sort_key(r, column), reverse=down)
    return [r["at"] for r in order + offline]


SORT_STATE = """
  const section = arguments[0];
  const first = section.querySelector('.rows');
  return {
    order: Array.from(section.querySelectorAll('tr.entry'), r => r.__talvoAt),
    visible: Array.from(section.querySelectorAll('tr.entry'), r => r.checkVisibility()),
    notes: Array.from(section.querySelectorAll('tr.note'), r => r.checkVisibility()),
    heads: Array.from(first.querySelectorAll('thead th'), th =>
        [th.textContent, th.getAttribute('aria-sort'), th.querySelectorAll('button').length]),
    buttons: section.querySelectorAll('button').length,
    sorted: Array.from(section.querySelectorAll('th[aria-sort]'), th => th.getAttribute('data-sort') + ' ' + th.getAttribute('aria-sort')),
    focused: document.activeElement ? document.activeElement.textContent : null,
  };
"""


def area_rows(driver, section):
    """An area's rows as they stand, each with its place in the list's order."""
    return driver.execute_script("""
      return Array.from(arguments[0].querySelectorAll('tr.entry'), r => ({at: r.__talvoAt,
          name: r.cells[0].textContent, size: r.getAttribute('data-size'), date: r.getAttribute('data-date'),
          missing: r.classList.contains('missing')}));
    """, section)


def sort_button(driver, section, column):
    return driver.execute_script(
        "return arguments[0].querySelector('.rows thead th[data-sort=\"' + arguments[1] + '\"] button');", section, column)


def check_sorted(driver, section, title, rows, column, down, state):
    """One area after a use of a sort button: its rows in the order expected
    (the list's order for column None), aria-sort on that header only, the
    copied lines hidden while another order shows."""
    what = f"area {title!r}, " + ("the list's order" if column is None else column + (" down" if down else " up"))
    want = [r["at"] for r in rows] if column is None else expected_order(rows, column, down)
    if state["order"] != want:
        names = [rows[i]["name"] for i in state["order"]][:8]
        fail(f"{what}: rows in order {names}..., expected {[rows[i]['name'] for i in want][:8]}...")
    if not all(state["visible"]):
        fail(f"{what}: file rows hidden")
    # On the sorted column's header, in each of the area's tables; on no other.
    want_sorted = [] if column is None else [column + (" descending" if down else " ascending")]
    if sorted(set(state["sorted"])) != want_sorted:
        fail(f"{what}: aria-sort on {state['sorted']}, expected {want_sorted}")
    want_heads = [None if column is None or head != column.capitalize() else "descending" if down else "ascending"
                  for head, _, _ in state["heads"]]
    if [aria for _, aria, _ in state["heads"]] != want_heads:
        fail(f"{what}: the header's aria-sort {state['heads']}, expected {want_heads}")
    if column is None and not all(state["notes"]):
        fail(f"{what}: copied lines still hidden")
    if column is not None and any(state["notes"]):
        fail(f"{what}: copied lines shown while sorted")
    if column is not None:
        offline = [rows[i]["missing"] for i in state["order"]]
        if True in offline and False in offline[offline.index(True):]:
            fail(f"{what}: offline rows are not last")


def check_sorting(driver, shots, header_files):
    """Every area's sort buttons: Tab reaches the first, Enter and Space use
    it; each of name, size and date up, down and back to the list's order,
    in every area, areas split into several tables too; with the filter on,
    the rows in view and the count stay right."""
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
    sections = driver.find_elements(By.CSS_SELECTOR, "main section")
    checked = 0
    for section in sections:
        driver.execute_script(
            "arguments[0].querySelectorAll('tr.entry').forEach((r, i) => { r.__talvoAt = i; });", section)
        rows = area_rows(driver, section)
        title = section.find_element(By.TAG_NAME, "h2").text
        state = driver.execute_script(SORT_STATE, section)
        if not rows:
            if state["buttons"]:
                fail(f"area {title!r} without files has sort buttons")
            continue
        heads = [(text, buttons) for text, _, buttons in state["heads"]]
        if heads != [("Name", 1), ("Size", 1), ("Date", 1), ("Description", 0)] or state["buttons"] != 3:
            fail(f"area {title!r}: header {heads}, {state['buttons']} buttons in the area; "
                 "expected one button in each of Name, Size and Date, in the first table only")
            continue
        check_sorted(driver, section, title, rows, None, False, state)
        for column in ("name", "size", "date"):
            button = sort_button(driver, section, column)
            for down, back in ((False, False), (True, False), (None, True)):
                button.click()
                state = driver.execute_script(SORT_STATE, section)
                check_sorted(driver, section, title, rows, None if back else column, down, state)
            checked += 1
        # A column after another starts upward.
        sort_button(driver, section, "size").click()
        sort_button(driver, section, "date").click()
        check_sorted(driver, section, title, rows, "date", False, driver.execute_script(SORT_STATE, section))
        sort_button(driver, section, "date").click()
        sort_button(driver, section, "date").click()
        check_sorted(driver, section, title, rows, None, False, driver.execute_script(SORT_STATE, section))
    if not checked:
        return
    # The keyboard: Tab from the last control of the filter box reaches the
    # first area's Name button; Enter and Space use the buttons.
    first = sections[0]
    rows = area_rows(driver, first)
    title = first.find_element(By.TAG_NAME, "h2").text
    controls = driver.find_elements(By.CSS_SELECTOR, ".filter input")
    driver.execute_script("arguments[0].focus();", controls[-1])
    driver.switch_to.active_element.send_keys(Keys.TAB)
    state = driver.execute_script(SORT_STATE, first)
    if state["focused"] != "Name":
        fail(f"Tab from the filter box reaches {state['focused']!r}, not the first area's Name button")
    else:
        driver.switch_to.active_element.send_keys(Keys.ENTER)
        check_sorted(driver, first, title, rows, "name", False, driver.execute_script(SORT_STATE, first))
        driver.switch_to.active_element.send_keys(Keys.TAB)
        driver.switch_to.active_element.send_keys(Keys.SPACE)
        state = driver.execute_script(SORT_STATE, first)
        if state["focused"] != "Size":
            fail(f"Tab from the Name button reaches {state['focused']!r}")
        check_sorted(driver, first, title, rows, "size", False, state)
        driver.switch_to.active_element.send_keys(Keys.SPACE)
        check_sorted(driver, first, title, rows, "size", True, driver.execute_script(SORT_STATE, first))
        driver.save_screenshot(str(shots / "sorted.png"))
        driver.switch_to.active_element.send_keys(Keys.ENTER)
        check_sorted(driver, first, title, rows, None, False, driver.execute_script(SORT_STATE, first))
    # Sorted while filtered: in the first area, a few rows of a common name
    # ending; in an area of several tables, the first row, which the sort
    # takes into a table that the filter had hidden.
    ending = collections.Counter(r["name"][-4:].lower() for r in rows).most_common(1)[0][0]
    check_filtered_sort(driver, first, rows, ending, "date", header_files)
    for section in sections:
        if driver.execute_script("return arguments[0].querySelectorAll('.rows').length;", section) > 1:
            rows = area_rows(driver, section)
            check_filtered_sort(driver, section, rows, rows[0]["name"].lower(), "name", header_files)
            break


def check_filtered_sort(driver, section, rows, query, column, header_files):
    """With the filter on, sorting down by column keeps the same rows in
    view, in the sorted order, the count and the sort buttons; the filter
    cleared, every row shows, still sorted; then the list's order again."""
    from selenium.webdriver.common.by import By
    title = section.find_element(By.TAG_NAME, "h2").text
    box = driver.find_element(By.CSS_SELECTOR, ".filter input[type=search]")
    type_filter(driver, box, query)
    settled_rows(driver, query)
    before = driver.execute_script(SORT_STATE, section)
    filtered = {at for at, shown in zip(before["order"], before["visible"]) if shown}
    status = status_text(driver)
    sort_button(driver, section, column).click()
    sort_button(driver, section, column).click()
    state = driver.execute_script(SORT_STATE, section)
    want = [at for at in expected_order(rows, column, True) if at in filtered]
    got = [at for at, shown in zip(state["order"], state["visible"]) if shown]
    if not filtered or got != want:
        fail(f"area {title!r}, filter {query!r} and {column} down: rows in view {got}, expected {want}")
    if status_text(driver) != status:
        fail(f"sorting changed the count: {status_text(driver)!r}, was {status!r}")
    check_status(driver, header_files, f"filter {query!r}, sorted")
    if not driver.execute_script("return arguments[0].querySelector('.rows thead button').checkVisibility();", section):
        fail(f"area {title!r}: the sort buttons are hidden while filtering")
    type_filter(driver, box, "")
    settled_rows(driver, "")
    check_sorted(driver, section, title, rows, column, True, driver.execute_script(SORT_STATE, section))
    sort_button(driver, section, column).click()
    check_sorted(driver, section, title, rows, None, False, driver.execute_script(SORT_STATE, section))

def check_art(driver, art):
    """At the width in force: each art description in a monospace font with
    its blanks kept, wrapped inside its cell (several lines, none past it)."""
    for text in art:
        cell = driver.execute_script("""
          const cell = Array.from(document.querySelectorAll('main td.desc')).find(td => td.textContent.includes(arguments[0]));
          if (!cell) return null;
          cell.scrollIntoView();
          const style = getComputedStyle(cell);
          const box = cell.getBoundingClientRect();
          return {font: style.fontFamily, space: style.whiteSpace, right: box.right, height: box.height,
                  line: parseFloat(style.lineHeight), scroll: cell.scrollWidth, client: cell.clientWidth,
                  inner: window.innerWidth};
        """, text.strip())
        if cell is None:
            fail("art not shown as it is: " + repr(text))
            continue
        if not cell["font"].startswith('"DejaVu Sans Mono"'):
            fail("art not in the monospace font: " + cell["font"])
        if cell["space"] != "pre-wrap":
            fail("art does not keep its blanks and line breaks: white-space is " + cell["space"])
        if cell["right"] > cell["inner"] or cell["scroll"] > cell["client"]:
            fail(f"art runs past its cell or the screen: {cell}")
        if cell["height"] < 2 * cell["line"]:
            fail(f"art wider than the screen does not wrap: {cell}")


def check_width(driver, shots, name, width, height, mobile, art=()):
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
    # A row with the new mark is laid out as the others are, and so is its name.
    layouts = driver.execute_script("""
      return Array.from(new Set(Array.from(document.querySelectorAll('main tr.entry:not(.missing)'), r => {
        const row = getComputedStyle(r), name = getComputedStyle(r.cells[0]);
        return [row.display, name.display, name.fontSize, name.textTransform].join(' ');
      })));
    """)
    if len(layouts) > 1:
        fail(f"{name}: the file rows are not laid out alike: {layouts}")
    if art:
        check_art(driver, art)
        after = driver.execute_script("return document.documentElement.scrollWidth;")
        if after > width:
            fail(f"{name}: the page scrolls sideways at the art ({after} px in {width} px)")
        driver.execute_script("window.scrollTo(0, 0)")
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


def check_download(driver, page_url, links):
    """Follows the first relative download link by keyboard, as a visitor
    would, and comes back."""
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
    relative = [(name, url) for name, url in links if not url.startswith(("http://", "https://", "/"))]
    if not relative:
        return
    name, url = relative[0]
    anchor = None
    for a in driver.find_elements(By.CSS_SELECTOR, "tr.entry td.name a"):
        if a.text == name:
            anchor = a
    if anchor is None:
        fail(f"no download link on {name!r}")
        return
    anchor.send_keys(Keys.ENTER)
    expected = urllib.parse.urljoin(page_url, url)
    deadline = time.monotonic() + 10
    while driver.current_url != expected and time.monotonic() < deadline:
        time.sleep(0.1)
    if driver.current_url != expected:
        fail(f"following {name!r} led to {driver.current_url!r}, expected {expected!r}")
    driver.back()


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
    areas, entries, texts, count, more = read_expect(args.expect)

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
        check_structure(facts, areas, entries, texts, count, more)
        header_files = facts["headerFiles"]
        check_width(driver, shots, "desktop", 1920, 1080, False)
        check_width(driver, shots, "phone", 360, 740, True, more.art)
        check_filter(driver, shots, header_files)
        check_new_only(driver, shots, header_files, more.new)
        check_sorting(driver, shots, header_files)
        # Whatever the filter typing may have set off.
        if page_facts(driver)["dialogs"]:
            fail("dialogs were opened while filtering")
        check_log(driver, page_url)
        check_download(driver, page_url, more.links)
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
