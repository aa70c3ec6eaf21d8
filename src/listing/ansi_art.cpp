#include "listing/ansi_art.h"

#include <algorithm>
#include <utility>

#include "host/decimal_digits.h"

namespace talvo::listing::ansi {

namespace {

// One escape sequence at the front of text (which begins with ESC).
struct Sequence {
  std::size_t length = 0;  // bytes it takes, ESC included
  char final = 0;          // its final byte; 0: cut by the line's end, or not a CSI sequence
  std::string_view parameters;
};

Sequence read_sequence(std::string_view text) {
  Sequence sequence;
  if (text.size() < 2) {
    sequence.length = text.size();
    return sequence;
  }
  if (text[1] != '[') {
    // A two-byte escape (ESC and one byte): nothing the page shows.
    sequence.length = 2;
    return sequence;
  }
  std::size_t at = 2;
  while (at < text.size() && text[at] >= 0x30 && text[at] <= 0x3F) ++at;
  sequence.parameters = text.substr(2, at - 2);
  while (at < text.size() && text[at] >= 0x20 && text[at] <= 0x2F) ++at;
  if (at < text.size() && text[at] >= 0x40 && text[at] <= 0x7E) {
    sequence.final = text[at];
    sequence.length = at + 1;
  } else {
    // Cut by the line's end, or broken by a byte that no sequence holds:
    // dropped up to there.
    sequence.length = at;
  }
  return sequence;
}

// The parameters' numbers, in order; an empty one is 0. Numbers past any
// meaning are kept large, not wrapped.
template <typename Each>
void for_each_number(std::string_view parameters, Each each) {
  while (true) {
    std::size_t end = parameters.find(';');
    std::string_view field = parameters.substr(0, end);
    each(static_cast<unsigned long>(host::read_decimal(field, 100000, host::OtherByte::is_skipped).value));
    if (end == std::string_view::npos) return;
    parameters.remove_prefix(end + 1);
  }
}

void apply_sgr(std::string_view parameters, SgrState& state) {
  for_each_number(parameters, [&state](unsigned long n) {
    if (n == 0) {
      state = SgrState{};
    } else if (n == 1) {
      state.bold = true;
    } else if (n == 22) {
      state.bold = false;
    } else if (n == 7) {
      state.reverse = true;
    } else if (n == 39) {
      state.foreground = -1;
    } else if (n == 49) {
      state.background = -1;
    } else if (n >= 30 && n <= 37) {
      state.foreground = static_cast<int>(n - 30);
    } else if (n >= 90 && n <= 97) {
      state.foreground = static_cast<int>(n - 90 + 8);
    } else if (n >= 40 && n <= 47) {
      state.background = static_cast<int>(n - 40);
    }
    // 5 (blink) and anything else: no change.
  });
}

std::size_t cursor_forward(std::string_view parameters) {
  std::size_t n = 0;
  for_each_number(parameters.substr(0, parameters.find(';')), [&n](unsigned long value) { n = value; });
  return std::clamp<std::size_t>(n, 1, kMaxCursorForward);
}

bool is_blank(const ArtRun& run) { return run.text.find_first_not_of(' ') == std::string_view::npos; }

}  // namespace

ShownColours shown_colours(const SgrState& state) {
  ShownColours shown;
  int foreground = state.foreground < 0 ? 7 : state.foreground;
  if (state.bold && foreground < 8) foreground += 8;
  int background = state.background < 0 ? 0 : state.background;
  if (state.reverse) std::swap(foreground, background);
  shown.foreground = foreground;
  shown.background = background;
  shown.classic = background != 0;
  return shown;
}

void append_classes(std::string& out, const SgrState& state) {
  const ShownColours shown = shown_colours(state);
  out.push_back(shown.classic ? 'c' : 'f');
  out.append(std::to_string(shown.foreground));
  out.append(" b");
  out.append(std::to_string(shown.background));
}

bool append_html(std::string& out, std::string_view line, SgrState& state,
                 const std::function<void(std::string&, std::string_view)>& append_text) {
  bool coloured_line = false;
  const std::vector<ArtRun> runs = split_art(line, state);
  std::string open_classes;  // of the span that is open; empty: none
  std::string classes;
  for (const ArtRun& run : runs) {
    classes.clear();
    if (!run.state.is_default()) {
      coloured_line = true;
      // Blanks on the art's black show no colour: they need no span of
      // their own, and go in whichever is open.
      if (shown_colours(run.state).background == 0 && is_blank(run)) {
        classes = open_classes;
      } else {
        append_classes(classes, run.state);
      }
    }
    // Runs of the same colours (split by a sequence that changed nothing
    // shown) share one span.
    if (classes != open_classes) {
      if (!open_classes.empty()) out.append("</span>");
      if (!classes.empty()) out.append("<span class=\"" + classes + "\">");
      open_classes = classes;
    }
    if (run.blanks > 0) {
      out.append(run.blanks, ' ');
    } else {
      append_text(out, run.text);
    }
  }
  if (!open_classes.empty()) out.append("</span>");
  return coloured_line || !state.is_default();
}

std::vector<ArtRun> split_art(std::string_view line, SgrState& state) {
  std::vector<ArtRun> runs;
  while (!line.empty()) {
    std::size_t escape = line.find(kEscape);
    if (escape != 0) {
      runs.push_back({line.substr(0, escape), 0, state});
      if (escape == std::string_view::npos) break;
      line.remove_prefix(escape);
    }
    Sequence sequence = read_sequence(line);
    if (sequence.final == 'm') {
      apply_sgr(sequence.parameters, state);
    } else if (sequence.final == 'C') {
      runs.push_back({{}, cursor_forward(sequence.parameters), state});
    }
    line.remove_prefix(sequence.length);
  }
  return runs;
}

std::string without_escapes(std::string_view line) {
  std::string text;
  SgrState ignored;
  for (const ArtRun& run : split_art(line, ignored)) {
    text.append(run.text);
    text.append(run.blanks, ' ');
  }
  return text;
}

}  // namespace talvo::listing::ansi
