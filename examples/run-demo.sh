#!/bin/sh
# Lays out the demo BBS in a fresh directory, with its files sized and dated
# (git keeps no file dates), runs TALVO on it and prints the listings,
# turned from code page 437 into the terminal's character set; the same run
# writes the catalogue as a web page, a site of pages (SITE) and a JSON feed,
# and the new files as an Atom feed.
# Usage: run-demo.sh TALVO_BINARY WORK_DIR
set -eu
talvo=$1
work=$2
here=$(cd "$(dirname "$0")" && pwd)

rm -rf "$work"
mkdir -p "$work"
cp -R "$here/." "$work/"
cd "$work"

# A listing in code page 437, as the terminal's character set shows it
# (characters it lacks as their nearest likeness).
charset=$(locale charmap 2>/dev/null || echo UTF-8)
show() {
  echo "----- $1 -----"
  iconv -f CP437 -t "$charset//TRANSLIT" "$1"
}

# size, date and name of every file that the demo BBS has on its disk
while read -r size date name; do
  case "$size" in ''|'#'*) continue ;; esac
  truncate -s "$size" "$name"
  case "$date" in -*) date=$(date -d "${date#-} days ago" +%Y-%m-%d) ;; esac
  touch -d "$date 12:00" "$name"
done < files.txt

mkdir -p SITE
"$talvo" --title "The Example BBS" --url bbs=bbs --html ALLFILES.HTML --html-dir SITE --json ALLFILES.JSON --atom ALLFILES.ATOM talvo.cfg
show ALLFILES.TXT
show MISSING.TXT

# The same areas again, taken from the BBS's area file.
"$talvo" --drive C="$work" areas.cfg
show AREAS.TXT
# The demo's files are from the 1990s, so ALLFILES.ATOM (the files of the
# last seven days) has no entry; these are the files new since 1996-12-01,
# from the same configuration, into a listing and a report of their own;
# the feed knows its own address, so a reader can follow its links.
"$talvo" --since 1996-12-01 -o NEWFILES.TXT --report NEWMISSING.TXT --url bbs=bbs --atom NEWFILES.ATOM \
  --feed-url https://bbs.example/NEWFILES.ATOM talvo.cfg
show NEWFILES.TXT

echo "----- the same catalogue as a web page, a site and a JSON feed, the new files as Atom feeds -----"
echo "$work/ALLFILES.HTML"
echo "$work/SITE/index.html"
echo "$work/ALLFILES.JSON"
echo "$work/ALLFILES.ATOM"
echo "$work/NEWFILES.ATOM"
