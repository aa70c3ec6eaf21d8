#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// ANSI art in the lists' text: the escape sequences that BBS drawing tools
// write (ESC '[' ... final byte). The page shows their colours (SGR); the
// feeds, which scripts read, get the text without them. The listing and the
// report copy the bytes as they are and never come here.
namespace talvo::listing::ansi {

inline constexpr char kEscape = '\x1B';

// True when text holds an escape byte: it goes through this file.
inline bool has_escape(std::string_view text) { return text.find(kEscape) != std::string_view::npos; }

// The colour state that SGR sequences set. It carries from line to line
// within one piece of art (an included file, an entry's description).
struct SgrState {
  int foreground = -1;  // 0-7 (30-37), 8-15 (90-97); -1: the default
  int background = -1;  // 0-7 (40-47); -1: the default
  bool bold = false;    // brightens a foreground of 0-7
  bool reverse = false;

  bool is_default() const { return foreground < 0 && background < 0 && !bold && !reverse; }
};

// The colours a state shows, as indices of the 16 colours (the art's
// default: 7 on 0). On the art's black, the foreground comes from a palette
// brightened to be read there; classic: from the classic palette, as an
// uploader's own pair of colours (a background other than black, or
// reverse video) is shown as asked.
struct ShownColours {
  int foreground = 7;
  int background = 0;
  bool classic = false;
};
ShownColours shown_colours(const SgrState& state);

// The page's classes for a state's colours (its stylesheet holds them):
// "fN" (foreground N of 0-15, the palette for black) or "cN" (foreground N
// of the classic palette), then "bN" (background N).
void append_classes(std::string& out, const SgrState& state);

// Appends the line as the page shows it: each run in colour as a span of
// its classes, cursor-forward as blanks, the text through append_text
// (which converts and escapes it). True when any of it, or the state left
// for the next line, shows colour.
bool append_html(std::string& out, std::string_view line, SgrState& state,
                 const std::function<void(std::string&, std::string_view)>& append_text);

// A piece of a line: text as written, or blanks that a cursor-forward
// sequence stands for, with the state in force.
struct ArtRun {
  std::string_view text;
  std::size_t blanks = 0;  // text is empty when these are set
  SgrState state;
};

// The line's runs, its sequences applied to state, which then holds the
// state at the line's end. ESC[nC gives n blanks (at most
// kMaxCursorForward); SGR (ESC[...m) changes state; every other sequence,
// and one that the line's end cuts, is dropped.
std::vector<ArtRun> split_art(std::string_view line, SgrState& state);

// The most blanks that one cursor-forward sequence gives: a long line's.
inline constexpr std::size_t kMaxCursorForward = 255;

// The line's text without its sequences: ESC[nC as n blanks, every other
// sequence dropped.
std::string without_escapes(std::string_view line);

}  // namespace talvo::listing::ansi
