#!/usr/bin/env python3
"""Times the sorting of a TALVO web page's largest area in headless Chromium.

    sort_bench.py PAGE [REPEATS]

Opens the page once, then uses the Size button of the area with the most
file rows REPEATS times (default 5: up, down, the list's order, up, down),
timing each from the click until the browser has laid out the page and
drawn the next frame. Prints each time and their median in seconds, and the
number of rows sorted. Exit code 1 when Chromium, its driver or Selenium is
missing or the page has no sort button.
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

# Marks the largest area's Size button; returns its number of rows.
FIND = """
  let best = null, most = 0;
  for (const section of document.querySelectorAll('main section')) {
    const n = section.querySelectorAll('tr.entry').length;
    if (n > most) { most = n; best = section; }
  }
  const button = best && best.querySelector('th[data-sort=size] button');
  if (!button) return 0;
  window.__sortButton = button;
  return most;
"""

# One use of the button: the click runs the sort, reading offsetHeight makes
# the browser lay the page out, and the frame after it has been drawn ends
# the time.
TIME_ONE = """
  const done = arguments[arguments.length - 1];
  const started = performance.now();
  window.__sortButton.click();
  void document.body.offsetHeight;
  requestAnimationFrame(() => setTimeout(() => done((performance.now() - started) / 1000), 0));
"""


def main():
    if len(sys.argv) not in (2, 3):
        print(__doc__)
        return 2
    page = sys.argv[1]
    repeats = int(sys.argv[2]) if len(sys.argv) == 3 else 5
    options = webdriver.ChromeOptions()
    for arg in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--no-first-run", "--window-size=1920,1080",
                "--user-data-dir=" + tempfile.mkdtemp(prefix="talvo-bench-chromium-")):
        options.add_argument(arg)
    try:
        driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    except Exception as error:  # no browser, no driver: say so in one line
        print(type(error).__name__ + ": " + (str(error).splitlines() or [""])[0])
        return 1
    try:
        driver.set_page_load_timeout(600)
        driver.set_script_timeout(600)
        driver.get("file://" + page)
        rows = driver.execute_script(FIND)
        if rows == 0:
            print("no sort button on the page")
            return 1
        times = [driver.execute_async_script(TIME_ONE) for _ in range(repeats)]
    finally:
        driver.quit()
    print(f"median {statistics.median(times):.3f} s over {repeats} sorts by size of {rows} rows "
          f"(each: {', '.join(f'{t:.3f}' for t in times)} s)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
