/*
 * Carries out one slash line of the configuration: the letter after the slash picks a handler,
 * which changes the shared RunState and tells the console what it did. Keywords that write into
 * the catalogue do nothing until the state has an output file name, while settings and the
 * exception report work at any time. What is not understood or cannot be opened raises
 * state.failures, and the handler returns normally, so the caller learns of it from that count.
 */
#include "driver/doparam.h"

#include <string>

#include "areas/listareas.h"
#include "listing/emit.h"
#include "listing/totals.h"
#include "text/helpers.h"
#include "text/line_reader.h"

namespace talvo::driver {

namespace {

// The first character upper-cased; '\0', which names nothing, for an empty word.
char first_letter(std::string_view word) { return word.empty() ? '\0' : text::uppers(word.substr(0, 1))[0]; }

void say(RunState& state, std::string_view text) { state.console.write(text); }
void say_line(RunState& state, std::string_view text) {
  state.console.write(text);
  state.console.write("\n");
}

// A literal or included line, for every writer.
void copied_line(RunState& state, listing::LineKind kind, std::string_view text) {
  listing::CatalogueLine line;
  line.kind = kind;
  line.text = text;
  listing::emit(state, listing::Audience::every, [&](listing::CatalogueWriter& w) { w.line(state, line); });
}

// The keyword flips its setting and does not read the words after it: a second /A undoes the
// first, and "/A OFF" flips as well.
void toggle(RunState& state, bool& setting, std::string_view label) {
  setting = !setting;
  say(state, label);
  say_line(state, text::booltext(setting));
}

// ptext still begins with the quote that named the keyword, so text::quoted sees the opening
// quote.
void literal(RunState& state, std::string_view ptext) {
  copied_line(state, listing::LineKind::literal, text::quoted(ptext));
}

// ptext must not be empty, since front() is read at once; doparam calls this only after finding
// '/' or 'I' there.
void include(RunState& state, std::string_view ptext) {
  // "//NAME" names the file right after the slashes; "/I NAME" in its argument.
  std::string_view name = ptext.front() == '/' ? text::strip(ptext.substr(1)) : text::strip(text::secondparam(ptext));
  // The name is copied into the state before the file is opened, and both messages below print
  // that copy.
  state.sfile.assign(name);
  std::unique_ptr<host::ByteSource> includefile = state.fs.open_text(state.sfile);
  if (!includefile) {
    ++state.failures;
    say(state, "Unable to include ");
    say_line(state, state.sfile);
    return;
  }
  say(state, "Including ");
  say_line(state, state.sfile);
  // Included lines are copied as text and not carried out: a line "/W 100" in the included file is
  // printed and leaves the width alone.
  text::LineReader reader(*includefile);
  while (reader.next(state.s1)) copied_line(state, listing::LineKind::included, state.s1);
}

// Only the first letter of the word counts, in either case: "/D wide" sets style 3.
void description_style(RunState& state, std::string_view ptext) {
  say(state, "Descriptions: ");
  char style = first_letter(text::secondparam(ptext));
  // A word that names no style leaves the console line open for the next message.
  switch (style) {
    case 'H': state.desc = 1; return say_line(state, "Hyphenated");
    case 'L': state.desc = 0; return say_line(state, "Long");
    case 'T': state.desc = 2; return say_line(state, "Truncated");
    case 'W': state.desc = 3; return say_line(state, "Wrapped");
    default: ++state.failures; return;
  }
}

void exception_report(RunState& state, std::string_view ptext) {
  state.except = !state.except;
  // Once the report is open, a further /E only switches it on or off; a file name after it is not
  // read.
  if (state.exceptopen) {
    say(state, "Exception report: ");
    say_line(state, text::booltext(state.except));
    return;
  }
  state.exceptfilename.assign(text::strip(text::secondparam(ptext)));
  state.exceptfile = state.fs.create(state.exceptfilename, state.console);
  if (!state.exceptfile) {
    ++state.failures;
    say(state, "Unable to create exception report ");
    say_line(state, state.exceptfilename);
    return;
  }
  say(state, "Creating exception report ");
  say_line(state, state.exceptfilename);
  // Set only after create succeeded, so an /E that failed does not keep a later one from trying
  // with its own name.
  state.exceptopen = true;
}

void filename_style(RunState& state, std::string_view ptext) {
  say(state, "Filename Styles: ");
  char style = first_letter(text::secondparam(ptext));
  if (style == 'D') {
    state.filestyle = 0;
    state.namesize = 12;
    say_line(state, "DOS 12 Character");
  } else if (style == 'U') {
    say(state, "UNIX ");
    state.filestyle = 1;
    std::int16_t size = text::nextval(ptext);
    // A size outside 5 to 65 becomes 12 and is not counted as a failure: 65 is kept, 66 gives 12.
    // The console shows the size in use, not the one asked for.
    state.namesize = (size >= 5 && size <= 65) ? size : 12;
    say(state, std::to_string(state.namesize));
    say_line(state, " Character");
  } else {
    // Any other word: both settings stay, and the console line stays open.
    ++state.failures;
  }
}

// A value outside 64 to 254 does not keep the earlier width but sets 80: after a width of 132, a
// value of 300 counts a failure and ends with "File width: 80".
void listing_width(RunState& state, std::string_view ptext) {
  std::int16_t value = text::nextval(ptext);
  if (value >= 64 && value <= 254) {
    state.width = value;
  } else {
    ++state.failures;
    say_line(state, "Width parameter not understood");
    state.width = 80;
  }
  say(state, "File width: ");
  say_line(state, std::to_string(state.width));
}

}  // namespace

bool lookups_may_pass(std::string_view line) {
  // The slash is skipped only when there is one: substr(1) on an empty view would throw. An empty
  // line gives the letter '\0'.
  char keyword = first_letter(line.substr(line.empty() ? 0 : 1));
  return keyword != 'B' && keyword != 'E' && keyword != 'F';
}

void doparam(RunState& state, std::string_view line) {
  std::string_view ptext = line.substr(line.empty() ? 0 : 1);
  // A line of the slash alone has no keyword: it is told like any word that
  // names none ("Parameter  not understood") and changes nothing.
  char keyword = first_letter(ptext);
  // An empty name means that no listing has been named yet. The quote, slash, I, S and B keywords
  // are then passed over without a message and without counting a failure.
  const bool listing_open = !state.outputfilename.empty();
  switch (keyword) {
    case '"':
      if (listing_open) literal(state, ptext);
      return;
    case '/':
    case 'I':
      if (listing_open) include(state, ptext);
      return;
    case 'S':
      if (listing_open) listing::sumitup(state);
      return;
    case 'B':
      if (listing_open) areas::listareas(state, std::string(ptext));
      return;
    case 'A': return toggle(state, state.allmode, "Include all lines: ");
    case 'C': return toggle(state, state.centertitles, "Center titles: ");
    case 'O': return toggle(state, state.offline, "Include offline files: ");
    case 'T': return toggle(state, state.totals, "File totals: ");
    case 'D': return description_style(state, ptext);
    case 'E': return exception_report(state, ptext);
    case 'F': return filename_style(state, ptext);
    case 'W': return listing_width(state, ptext);
    default:
      ++state.failures;
      say(state, "Parameter ");
      // The whole rest of the line is shown, not only the letter: "/XYZ 1" gives "Parameter XYZ 1
      // not understood".
      say(state, text::strip(ptext));
      say_line(state, " not understood");
  }
}

}  // namespace talvo::driver
