#!/usr/bin/env python3
"""Loads a TALVO web page in headless Chromium and reports how long it takes.

    page_load.py PAGE [REPEATS]

Each repeat starts a fresh browser, opens the page from the disk and waits for
its load event; the time is the page's own navigation timing (from the start
of the navigation to the end of the load event, as the browser counts it),
plus the time until the browser has laid out and painted the first screen.
Prints one line: the median and the range of the repeats in seconds, and the
number of file rows the page holds. Exit code 1 when Chromium, its driver or
Selenium is missing.
"""
import statistics
import sys
import tempfile

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
except ImportError:
    print("Selenium is not installed")
    sys.exit(1)


def one_load(page):
    options = webdriver.ChromeOptions()
    for arg in ("--headless", "--no-sandbox", "--disable-gpu", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--no-first-run",
                "--user-data-dir=" + tempfile.mkdtemp(prefix="talvo-bench-chromium-")):
        options.add_argument(arg)
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    try:
        driver.set_page_load_timeout(600)
        driver.set_window_size(1920, 1080)
        driver.get("file://" + page)
        # After the load event: one frame, so that the first screen is painted.
        driver.execute_async_script(
            "const done = arguments[arguments.length - 1];"
            "requestAnimationFrame(() => requestAnimationFrame(() => done()));")
        loaded = driver.execute_script(
            "const n = performance.getEntriesByType('navigation')[0];"
            "return [n.loadEventEnd, performance.now(), document.querySelectorAll('tr.entry').length];")
        return loaded[1] / 1000.0, loaded[2]
    finally:
        driver.quit()


def main():
    if len(sys.argv) not in (2, 3):
        print(__doc__)
        return 2
    page = sys.argv[1]
    repeats = int(sys.argv[2]) if len(sys.argv) == 3 else 3
    try:
        results = [one_load(page) for _ in range(repeats)]
    except Exception as error:  # no browser, no driver: say so in one line
        print(type(error).__name__ + ": " + str(error).splitlines()[0] if str(error) else type(error).__name__)
        return 1
    seconds = [r[0] for r in results]
    print(f"median {statistics.median(seconds):.2f} s (from {min(seconds):.2f} to {max(seconds):.2f} s "
          f"over {repeats} loads), {results[0][1]} file rows")
    return 0


if __name__ == "__main__":
    sys.exit(main())
