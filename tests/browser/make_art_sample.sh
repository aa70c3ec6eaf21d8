#!/bin/sh
# Makes a small catalogue with TALVO: 28 files in four areas, ANSI art in a
# description, a literal line and an included file, and a long name; written
# as a page (WORK_DIR/ART.HTML) and as a site (WORK_DIR/SITE).
# Usage: make_art_sample.sh TALVO_BINARY WORK_DIR
set -eu
talvo=$1
work=$2
rm -rf "$work"
mkdir -p "$work/ART" "$work/B" "$work/C" "$work/D" "$work/SITE"
cd "$work"
e=$(printf '\033')
printf '%s[1;36mIncluded art %s[1;37;44m on blue \r\ngap>%s[5C<gap still cyan%s[0m\r\n' "$e" "$e" "$e" "$e" > INCLUDE.ANS
{
  printf 'ART1.ZIP %s[1;31mDescription art%s[0m and plain words\r\n' "$e" "$e"
  printf '         | %s[32mgreen %s[7mreversed%s[0m\r\n' "$e" "$e" "$e"
  printf 'ART2.ZIP Plain description\r\nART3.ZIP Another plain one\r\n'
  printf '"A long file name of the catalogue, version 2.zip" Its name fits one line\r\n'
} > ART/FILES.BBS
touch ART/ART1.ZIP ART/ART2.ZIP ART/ART3.ZIP "ART/A long file name of the catalogue, version 2.zip"
for area in B C D; do
  : > "$area/FILES.BBS"
  for n in 1 2 3 4 5 6 7 8; do
    printf '%s%d.ZIP File %d of area %s\r\n' "$area" "$n" "$n" "$area" >> "$area/FILES.BBS"
    printf 'x' > "$area/$area$n.ZIP"
  done
done
touch -d '2001-02-03 12:00' ART/* B/* C/* D/*
{
  printf 'ART.TXT\r\n'
  printf '/"%s[1;33mLiteral art%s[0m\r\n' "$e" "$e"
  printf '/I INCLUDE.ANS\r\n'
  printf 'ART/FILES.BBS "ANSI art"\r\nB/FILES.BBS "Area B"\r\nC/FILES.BBS "Area C"\r\nD/FILES.BBS "Area D"\r\n'
} > art.cfg
"$talvo" --title 'Art sample' --html ART.HTML --html-dir SITE art.cfg
