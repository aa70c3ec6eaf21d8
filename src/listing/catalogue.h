#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "host/local_date.h"
#include "listing/settings.h"
#include "listing/totals.h"

// The catalogue that a run produces, as a stream of events in the order of the
// configuration. Every output of the run (the text listing with its exception
// report, the web page, the JSON feed) is a writer of these events; each file
// is looked up once, whatever the number of writers. Nothing here holds more
// than the event at hand: events flow through.
namespace talvo::listing {

// Text as an input file holds it: UTF-8 where that file was read as UTF-8,
// else in the run's code page. It keeps that encoding until the output that
// writes it.
struct InputText {
  InputText() = default;
  // Implicit: most text is in the code page.
  InputText(std::string_view bytes, bool is_utf8 = false) : text(bytes), utf8(is_utf8) {}  // NOLINT
  InputText(const std::string& bytes, bool is_utf8 = false) : text(bytes), utf8(is_utf8) {}  // NOLINT
  InputText(const char* bytes) : text(bytes) {}  // NOLINT
  std::string_view text;
  bool utf8 = false;
};

// One file entry of a FILES.BBS: the result of the one lookup of the file.
struct FileEntry {
  std::string_view name;         // as shown and looked up (after the name style)
  std::string_view description;  // the text after the name, as the list wrote it
  bool found = false;            // false: missing, and size, mtime and date mean nothing
  std::int64_t size = 0;
  std::int64_t mtime = 0;  // last write, seconds since the epoch
  host::DateTime date;     // mtime as a local date
  std::string_view url;    // where a found file can be downloaded (--url); empty: nowhere
  bool utf8 = false;       // name and description are UTF-8, else in the run's code page
};

// Where a line that is no file entry comes from.
enum class LineKind {
  other,         // a FILES.BBS line that names no file
  continuation,  // a FILES.BBS line that continues the description of the entry above
  literal,       // a /" line of the configuration
  included,      // a line of an included file
};

struct CatalogueLine {
  LineKind kind = LineKind::other;
  std::string_view text;  // the line as read: what the text listing copies
  // For a continuation: the words it adds to the entry's description, without
  // the leading blanks and a leading '|' or '+' mark (and one blank after it).
  std::string_view description;
  bool utf8 = false;  // text is UTF-8, else in the run's code page
  // For an included line: the first of its file (ANSI art's colours start
  // afresh with each file).
  bool opens_file = false;
};

// A consumer of the run's events. settings are the settings in force when the
// event happens (layout, offline, totals, report state).
class CatalogueWriter {
 public:
  virtual ~CatalogueWriter() = default;
  // An area whose FILES.BBS opened: its title (may be empty) and the FILES.BBS
  // host path.
  virtual void area_begin(const Settings& settings, InputText title, std::string_view filesbbs) = 0;
  virtual void file_entry(const Settings& settings, const FileEntry& entry) = 0;
  virtual void line(const Settings& settings, const CatalogueLine& line) = 0;
  // The area is done: the files and bytes it counted.
  virtual void area_end(const Settings& settings, std::uint64_t files, text::ByteTotal bytes) = 0;
  // A grand total, at a /S line or at the end of the run.
  virtual void grand_total(const Settings& settings, std::uint64_t files, text::ByteTotal bytes) = 0;
  // The run is over, with these totals. Nothing follows but close().
  virtual void run_end(const Settings& settings, const RunTotals& totals) = 0;
  // Writes out and ends the writer's file(s); false when any write failed.
  virtual bool close() = 0;
};

}  // namespace talvo::listing
