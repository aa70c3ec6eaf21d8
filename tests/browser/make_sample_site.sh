#!/bin/sh
# Makes a sample site with TALVO's --html-dir: an area of 2,001 files (two
# pages), a literal line and an area of hostile text (one page).
# Usage: make_sample_site.sh TALVO_BINARY WORK_DIR; the site is WORK_DIR/SITE.
set -eu
talvo=$1
work=$2
rm -rf "$work"
mkdir -p "$work/BIG" "$work/ODD" "$work/SITE"
cd "$work"
seq -f 'F%04g.ZIP' 1 2001 > names
awk '{ printf "%s Sample file number %d\r\n", $0, NR }' names > BIG/FILES.BBS
(cd BIG && xargs touch < ../names)
touch -d '2001-02-03 12:00' BIG/*.ZIP
printf 'hello' > ODD/ODD.ZIP
printf 'ODD.ZIP <script>alert(1)</script> & "quotes"\r\n' > ODD/FILES.BBS
printf 'SITE.TXT\r\n/"Between <b>the</b> areas\r\nBIG/FILES.BBS "Big area"\r\nODD/FILES.BBS "Odd <area>"\r\n' > site.cfg
"$talvo" --title 'Sample <BBS>' --html-dir SITE site.cfg
