#!/usr/bin/env python3
"""Checks a TALVO site (--html-dir) in a real browser (headless Chromium).

    check_site.py SITE_DIR SHOTS_DIR

SITE_DIR holds index.html and the area pages, the first area on two pages
(make_sample_site.sh makes one); screenshots go into SHOTS_DIR:
site-index.png, site-page.png and site-page-2.png.

Checks, as a visitor goes: the index has no script, and links each area's
first page; following the link of the area of two pages (by keyboard) opens
its first page, whose "Next page" opens the second, whose "Previous page"
comes back, and "All areas" leads back to the index. On each area page the
filter works within the page: "Showing X of Y files", Y being the page's own
count of rows. No page loads anything from elsewhere, logs a console error
(a Content Security Policy violation is one) or opens a dialog.

Exit code 0 when every check passes, 1 when one fails, 2 for a wrong command
line, 77 when Chromium, its driver or Selenium is missing (counted as a
skip), unless the environment has CI=true: then that is a failure too.
"""
import argparse
import pathlib
import shutil
import sys
import tempfile
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import check_page  # noqa: E402  (the browser, the watch script, the log checks)

fail = check_page.fail


def facts(driver):
    return driver.execute_script("""
      const text = el => el ? el.textContent : '';
      const main = document.querySelector('main');
      return {
        violations: window.__talvo ? window.__talvo.violations : ['watch script missing'],
        dialogs: window.__talvo ? window.__talvo.dialogs : [],
        scripts: document.scripts.length,
        files: main ? main.getAttribute('data-files') : null,
        rows: document.querySelectorAll('tr.entry').length,
        shownRows: Array.from(document.querySelectorAll('tr.entry')).filter(r => r.offsetParent !== null).length,
        status: text(document.querySelector('.status')),
        pages: Array.from(document.querySelectorAll('nav.pages a'), a => [a.textContent, a.getAttribute('href')]),
        areas: Array.from(document.querySelectorAll('ol.areas li'), li => [li.textContent,
            li.querySelector('a').getAttribute('href')]),
      };
    """)


def wait_for(driver, url):
    deadline = time.monotonic() + 10
    while driver.current_url != url and time.monotonic() < deadline:
        time.sleep(0.1)
    if driver.current_url != url:
        fail(f"expected {url}, at {driver.current_url}")
        return False
    # The page's own script runs as it loads; let it finish.
    driver.execute_script("return document.readyState")
    return True


def follow(driver, site, text, to):
    """Follows the link that reads text by keyboard; True when it led to."""
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
    links = [a for a in driver.find_elements(By.CSS_SELECTOR, "a[href]") if a.text == text]
    if not links:
        fail(f"{driver.current_url}: no link {text!r}")
        return False
    links[0].send_keys(Keys.ENTER)
    return wait_for(driver, (site / to).as_uri())


def check_clean(driver, f):
    if f["violations"]:
        fail(f"{driver.current_url}: policy violations: {f['violations']}")
    if f["dialogs"]:
        fail(f"{driver.current_url}: dialogs: {f['dialogs']}")
    check_page.check_log(driver, driver.current_url)


def filter_for(driver, text):
    from selenium.webdriver.common.by import By
    box = driver.find_element(By.CSS_SELECTOR, ".filter input[type=search]")
    box.clear()
    box.send_keys(text)
    time.sleep(0.3)  # the filter waits for typing to pause
    deadline = time.monotonic() + 5
    while time.monotonic() < deadline:
        f = facts(driver)
        if f["status"].startswith("Showing"):
            return f
        time.sleep(0.1)
    return facts(driver)


def check_area_page(driver, shots, name, rows, found, missing):
    """The page has rows rows; filtering for found shows one, for missing none."""
    f = facts(driver)
    check_clean(driver, f)
    if f["files"] != str(rows) or f["rows"] != rows:
        fail(f"{name}: {f['rows']} rows, data-files {f['files']}, expected {rows}")
    driver.save_screenshot(str(shots / (name + ".png")))
    one = filter_for(driver, found)
    plural = "file" if rows == 1 else "files"
    if one["shownRows"] != 1 or one["status"].strip() != f"Showing 1 of {rows} {plural}":
        fail(f"{name}: filtering for {found!r} shows {one['shownRows']} rows, {one['status']!r}")
    none = filter_for(driver, missing)
    if none["shownRows"] != 0 or not none["status"].startswith(f"Showing 0 of {rows} "):
        fail(f"{name}: filtering for {missing!r} shows {none['shownRows']} rows, {none['status']!r}")
    filter_for(driver, "")


def main():
    parser = argparse.ArgumentParser(description="Checks a TALVO site in headless Chromium.")
    parser.add_argument("site")
    parser.add_argument("shots_dir")
    args = parser.parse_args()
    site = pathlib.Path(args.site).resolve()
    if not (site / "index.html").is_file():
        print(f"{site}: no index.html")
        return 2
    shots = pathlib.Path(args.shots_dir)
    shots.mkdir(parents=True, exist_ok=True)
    profile = tempfile.mkdtemp(prefix="talvo-chromium-")
    driver = None
    try:
        driver = check_page.start_browser(profile)
        driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": check_page.WATCH_SCRIPT})
        driver.get_log("browser")
        driver.get_log("performance")
        driver.get((site / "index.html").as_uri())
        index = facts(driver)
        check_clean(driver, index)
        driver.save_screenshot(str(shots / "site-index.png"))
        if index["scripts"] != 0:
            fail(f"the index has {index['scripts']} scripts")
        two = [(text, href) for text, href in index["areas"] if "2 pages" in text]
        if [href for _, href in index["areas"]] != [f"area-{n}.html" for n in range(1, len(index["areas"]) + 1)]:
            fail(f"the index's links: {index['areas']}")
        if len(two) != 1:
            fail(f"expected one area of two pages in the index: {index['areas']}")
            return 1
        href = two[0][1]
        second = href.replace(".html", "-2.html")
        from selenium.webdriver.common.by import By
        link = [a for a in driver.find_elements(By.CSS_SELECTOR, "ol.areas a") if a.get_attribute("href").endswith(href)]
        if follow_link(driver, site, link, href):
            check_area_page(driver, shots, "site-page", 2000, "F0007.ZIP", "F2001.ZIP")
            if follow(driver, site, "Next page", second):
                check_area_page(driver, shots, "site-page-2", 1, "F2001.ZIP", "F0007.ZIP")
                # Above the rows and below them.
                if facts(driver)["pages"] != [["All areas", "index.html"], ["Previous page", href]] * 2:
                    fail(f"the second page's links: {facts(driver)['pages']}")
                if follow(driver, site, "Previous page", href) and follow(driver, site, "All areas", "index.html"):
                    check_clean(driver, facts(driver))
        print(f"{site}: followed {href} from the index to its second page and back")
    finally:
        if driver is not None:
            driver.quit()
        shutil.rmtree(profile, ignore_errors=True)
    if check_page.failures:
        print(f"{len(check_page.failures)} check(s) failed")
        return 1
    print("all checks passed; screenshots in " + str(shots))
    return 0


def follow_link(driver, site, links, to):
    from selenium.webdriver.common.keys import Keys
    if not links:
        fail(f"no link to {to} in the index")
        return False
    links[0].send_keys(Keys.ENTER)
    return wait_for(driver, (site / to).as_uri())


if __name__ == "__main__":
    sys.exit(main())
