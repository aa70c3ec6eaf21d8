#!/bin/sh
# Validates a TALVO web page with HTML Tidy:  check_tidy.sh PAGE
# Passes when tidy finds neither an error nor a warning. Without tidy the check
# is skipped (exit code 77), except on CI (CI=true), where that fails.
set -u
if ! command -v tidy >/dev/null 2>&1; then
  if [ "${CI:-}" = true ]; then
    echo "FAIL: tidy is not installed (CI=true: the validator check must run)"
    exit 1
  fi
  echo "SKIP: tidy is not installed"
  exit 77
fi
# A span of blanks is the coloured background of ANSI art, not an empty
# element.
tidy -errors -quiet --drop-empty-elements no "$1" >/dev/null
errors=$?
tidy -quiet --drop-empty-elements no -output /dev/null "$1" 2>&1
status=$?
[ "$errors" -eq 0 ] && [ "$status" -eq 0 ]
