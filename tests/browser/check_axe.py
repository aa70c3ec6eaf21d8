#!/usr/bin/env python3
"""Checks a TALVO web page with axe-core's accessibility rules in headless
Chromium, once in the light and once in the dark colour scheme.

    check_axe.py PAGE NODE_MODULES

NODE_MODULES is where `npm ci` installed tests/browser/package-lock.json
(axe-core at one pinned version). Exit code 0 when axe finds no violation in
either scheme, 1 when it finds one (each is printed with the elements it
concerns), 2 for a wrong command line, 77 when Chromium, its driver,
Selenium or axe-core is missing (counted as a skip), unless the environment
has CI=true: then that is a failure too.
"""
import os
import pathlib
import shutil
import sys
import tempfile

import check_page

AXE_RUN = """
const done = arguments[arguments.length - 1];
axe.run(document, {resultTypes: ['violations']})
  .then(r => done(r.violations.map(v => ({id: v.id, impact: v.impact, help: v.help,
                                          nodes: v.nodes.slice(0, 5).map(n => n.target.join(' '))}))))
  .catch(e => done([{id: 'axe-error', impact: 'error', help: String(e), nodes: []}]));
"""


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    page = pathlib.Path(sys.argv[1]).resolve()
    axe = pathlib.Path(sys.argv[2]) / "axe-core" / "axe.min.js"
    if not page.is_file():
        print(f"{page}: no such file")
        return 2
    if not axe.is_file():
        check_page.missing_tools_exit(f"axe-core is not installed ({axe}; npm ci --prefix tests/browser)")
    profile = tempfile.mkdtemp(prefix="talvo-chromium-")
    driver = None
    violations = 0
    try:
        driver = check_page.start_browser(profile)
        driver.set_script_timeout(300)
        version = None
        for scheme in ("light", "dark"):
            driver.execute_cdp_cmd("Emulation.setEmulatedMedia",
                                   {"features": [{"name": "prefers-color-scheme", "value": scheme}]})
            driver.get(page.as_uri())
            if driver.execute_script(f"return matchMedia('(prefers-color-scheme: {scheme})').matches") is not True:
                print(f"FAIL: the {scheme} colour scheme could not be set")
                violations += 1
                continue
            # Through the driver, not as an element of the page: the page's
            # policy allows its own script alone.
            driver.execute_script(axe.read_text(encoding="utf-8"))
            version = driver.execute_script("return axe.version")
            for v in driver.execute_async_script(AXE_RUN):
                violations += 1
                print(f"FAIL ({scheme}): {v['id']} [{v['impact']}] {v['help']}: {'; '.join(v['nodes'])}")
        print(f"{page}: axe-core {version}, {violations} violation(s) in the light and dark schemes")
    finally:
        if driver is not None:
            driver.quit()
        shutil.rmtree(profile, ignore_errors=True)
    return 1 if violations else 0


if __name__ == "__main__":
    sys.exit(main())
