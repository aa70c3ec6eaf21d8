#!/usr/bin/env python3
"""Writes src/text/char_width_table.inc: the screen width of every character
that is not one column wide, from the Unicode data of the Python that runs it.

Run from the top of the tree:  python3 tools/make_width_table.py
The table names the Unicode version it was made from; the manual names it too.

  0 columns: combining marks (Mn, Me), format characters (Cf) but the soft
             hyphen, which terminals show, and the Hangul vowels and finals
             that join the syllable before them (U+1160 to U+11FF, U+D7B0 to
             U+D7FF).
  2 columns: East Asian Width W and F, and the planes that Unicode reserves
             for ideographs (U+20000 to U+3FFFD) and the ideograph blocks,
             assigned yet or not.
  1 column:  everything else.
"""
import sys
import unicodedata


RESERVED_WIDE = [(0x3400, 0x4DBF), (0x4E00, 0x9FFF), (0xF900, 0xFAFF),
                 (0x20000, 0x2FFFD), (0x30000, 0x3FFFD)]


def width(cp):
    c = chr(cp)
    cat = unicodedata.category(c)
    if cat == "Cn":
        # Python gives unassigned code points no East Asian Width of their
        # own; Unicode counts those in the ideograph blocks and planes wide.
        return 2 if any(a <= cp <= b for a, b in RESERVED_WIDE) else 1
    if cp != 0x00AD and cat in ("Mn", "Me", "Cf"):
        return 0
    if 0x1160 <= cp <= 0x11FF or 0xD7B0 <= cp <= 0xD7FF:
        return 0
    if unicodedata.east_asian_width(c) in ("W", "F"):
        return 2
    return 1


def ranges():
    start, current = None, None
    for cp in range(0x110000):
        if 0xD800 <= cp <= 0xDFFF:
            w = 1
        else:
            w = width(cp)
        if w != current:
            if current is not None and current != 1:
                yield start, cp - 1, current
            start, current = cp, w
    if current != 1:
        yield start, 0x10FFFF, current


def main():
    out = [
        "// Made by tools/make_width_table.py from Unicode "
        + unicodedata.unidata_version + "; do not edit.",
        "// The characters that are not one column wide: first, last, columns.",
        'constexpr std::string_view kUnicodeVersion = "'
        + unicodedata.unidata_version + '";',
        "constexpr WidthRange kWidthRanges[] = {",
    ]
    for first, last, w in ranges():
        out.append("    {0x%04X, 0x%04X, %d}," % (first, last, w))
    out.append("};")
    with open("src/text/char_width_table.inc", "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    sys.exit(main())
