#include "listing/process.h"

#include <algorithm>
#include <deque>
#include <tuple>

#include "driver/run_observer.h"
#include "host/local_date.h"
#include "listing/emit.h"
#include "listing/lookup_pool.h"
#include "text/helpers.h"
#include "text/line_reader.h"

namespace talvo::listing {

namespace {

// What an area's listing remembers between two lines of its FILES.BBS.
struct AreaProgress {
  bool shown = false;        // the area has been handed to the writers of what is shown
  bool continuable = false;  // the line before was a file entry or a continuation
  std::size_t column = 0;    // where the description of that entry began; 0: it had none
  bool entry_shown = false;  // that entry is shown
};

// The name a FILES.BBS wrote, in the form it is shown and looked up in.
void format_name(const driver::RunState& state, std::string_view word, std::string& shown) {
  if (state.filestyle != 0) {
    shown.assign(word);
    return;
  }
  std::size_t dot = word.find('.');
  std::string_view name = word.substr(0, std::min<std::size_t>(dot, 8));
  std::string_view ext = word.substr(dot, 4);
  shown.assign(name);
  shown.append(ext);
}

// The name is looked up inside the area's directory, whatever it holds: a
// backslash in it is a DOS separator, and a "C:" is just two characters of
// the joined path, not a drive of its own.
void lookup_name(std::string& name) { std::replace(name.begin(), name.end(), '\\', '/'); }

bool is_file_entry(std::string_view line) {
  return !line.empty() && text::is_legalfilechar(line.front()) &&
         text::strip(line).find('.') != std::string_view::npos;
}

// A line that goes on with the description of the entry above, as lists write
// them: blanks, then a '|' or '+' mark (and one blank after it); or blanks
// that reach at least the column where the entry's description began, then
// text. words is set to what the line adds to the description.
bool is_continuation(std::string_view line, std::size_t column, std::string_view& words) {
  std::size_t blanks = line.find_first_not_of(' ');
  if (blanks == 0 || blanks == std::string_view::npos) return false;
  if (line[blanks] == '|' || line[blanks] == '+') {
    words = line.substr(blanks + 1);
    if (!words.empty() && words.front() == ' ') words.remove_prefix(1);
    return true;
  }
  if (column == 0 || blanks < column) return false;
  words = line.substr(blanks);
  return true;
}

bool is_new(const driver::RunState& state, const host::DateTime& date) {
  return std::tie(date.Year, date.Month, date.Day) >= std::tie(state.since.Year, state.since.Month, state.since.Day);
}

// Under a new-files selection an area reaches the writers of what is shown
// with its first shown file; it is counted then.
void show_area(driver::RunState& state, AreaProgress& area, std::string_view title, std::string_view path) {
  if (area.shown) return;
  area.shown = true;
  ++state.areacount;
  emit(state, Audience::shown, [&](CatalogueWriter& w) { w.area_begin(state, title, path); });
}

// A file entry; ahead is the lookup of its name made ahead on a lookup
// thread, or null to look it up in dir now.
void file_entry(driver::RunState& state, host::AreaDirectory& dir, const LookupChunk::Result* ahead,
                AreaProgress& area, std::string_view title, std::string_view path) {
  std::string_view line = state.s1;
  format_name(state, text::strip(line), state.tempname);
  FileEntry entry;
  entry.name = state.tempname;
  entry.description = text::secondparam(line);
  area.continuable = true;
  area.column = entry.description.empty() ? 0 : line.size() - entry.description.size();

  host::FileFacts facts;
  if (ahead) {
    entry.found = ahead->found;
    facts = ahead->facts;
  } else if (state.tempname.find('\\') == std::string::npos) {
    entry.found = dir.lookup(state.tempname, facts);
  } else {
    std::string name = state.tempname;
    lookup_name(name);
    entry.found = dir.lookup(name, facts);
  }

  if (!entry.found) {
    ++state.missingfiles;
    // A new-files listing shows no missing file; the report still takes it.
    area.entry_shown = !state.selectnew;
    Audience to = state.selectnew ? Audience::report_only : Audience::every;
    emit(state, to, [&](CatalogueWriter& w) { w.file_entry(state, entry); });
    return;
  }
  entry.size = facts.size;
  entry.mtime = facts.mtime;
  entry.date = host::local_date(facts.mtime);
  area.entry_shown = !state.selectnew || is_new(state, entry.date);
  if (!area.entry_shown) return;
  if (state.selectnew) show_area(state, area, title, path);
  state.areasize += entry.size;
  state.totalsize += entry.size;
  ++state.areafiles;
  ++state.totalfiles;
  emit(state, Audience::every, [&](CatalogueWriter& w) { w.file_entry(state, entry); });
}

// Any other line. Under a new-files selection the writers of what is shown
// take only the continuations of shown entries: the other lines of a list
// speak of the whole list, not of its new files.
void other_line(driver::RunState& state, AreaProgress& area) {
  CatalogueLine line;
  line.text = state.s1;
  if (area.continuable && is_continuation(line.text, area.column, line.description)) {
    line.kind = LineKind::continuation;
  } else {
    area.continuable = false;
  }
  bool shown = !state.selectnew || (line.kind == LineKind::continuation && area.entry_shown);
  emit(state, shown ? Audience::every : Audience::report_only, [&](CatalogueWriter& w) { w.line(state, line); });
}

// One line of the area.
void area_line(driver::RunState& state, host::AreaDirectory& dir, const LookupChunk::Result* ahead,
               AreaProgress& area, std::string_view title, std::string_view path) {
  if (is_file_entry(state.s1)) {
    file_entry(state, dir, ahead, area, title, path);
  } else {
    other_line(state, area);
  }
}

// Lines of a FILES.BBS read ahead of the writer, with the names of their file
// entries, which the lookup threads look up meanwhile.
struct ReadAhead {
  std::vector<std::string> lines;
  std::size_t count = 0;  // lines in use; the rest keep their buffers for the next use
  LookupChunk lookups;
};

// Names per chunk: enough that handing a chunk over costs little beside its
// lookups. Lines per chunk are capped too, for lists of few entries and
// many other lines. Chunks in flight per area, so that memory and
// descriptors stay the same whatever the size of the area.
constexpr std::size_t kNamesPerChunk = 256;
constexpr std::size_t kLinesPerChunk = 1024;
constexpr std::size_t kChunksPerThread = 2;

// Reads the next lines into chunk and names its file entries; false when the
// list has no more lines. The name style cannot change inside an area, so
// the names looked up ahead are those that the writer will show.
bool read_ahead(const driver::RunState& state, text::LineReader& reader, ReadAhead& chunk) {
  chunk.count = 0;
  std::size_t names = 0;
  bool more = true;
  while (names < kNamesPerChunk && chunk.count < kLinesPerChunk) {
    if (chunk.count == chunk.lines.size()) chunk.lines.emplace_back();
    std::string& line = chunk.lines[chunk.count];
    if (!reader.next(line)) {
      more = false;
      break;
    }
    ++chunk.count;
    if (!is_file_entry(line)) continue;
    if (names == chunk.lookups.names.size()) chunk.lookups.names.emplace_back();
    std::string& name = chunk.lookups.names[names++];
    format_name(state, text::strip(line), name);
    lookup_name(name);
  }
  chunk.lookups.names.resize(names);
  return more;
}

// The lines of the list, their names looked up ahead on the pool's threads
// and taken strictly in the order of the lines; first is the first chunk,
// already handed to the pool, and more tells whether the list goes on.
void list_chunks(driver::RunState& state, LookupPool& pool, text::LineReader& reader,
                 host::AreaDirectory& directory, AreaLookups& lookups, std::unique_ptr<ReadAhead> first, bool more,
                 AreaProgress& area, std::string_view title, std::string_view path) {
  const std::size_t in_flight = std::max<std::size_t>(2, kChunksPerThread * pool.threads());
  std::deque<std::unique_ptr<ReadAhead>> chunks;  // submitted, oldest first
  std::vector<std::unique_ptr<ReadAhead>> spare;
  chunks.push_back(std::move(first));
  while (more || !chunks.empty()) {
    while (more && chunks.size() < in_flight) {
      std::unique_ptr<ReadAhead> chunk;
      if (spare.empty()) {
        chunk = std::make_unique<ReadAhead>();
      } else {
        chunk = std::move(spare.back());
        spare.pop_back();
      }
      more = read_ahead(state, reader, *chunk);
      chunk->lookups.area = &lookups;
      pool.submit(chunk->lookups);
      chunks.push_back(std::move(chunk));
    }
    std::unique_ptr<ReadAhead> chunk = std::move(chunks.front());
    chunks.pop_front();
    pool.wait(chunk->lookups);
    std::size_t next = 0;
    for (std::size_t i = 0; i < chunk->count; ++i) {
      state.s1.swap(chunk->lines[i]);
      const LookupChunk::Result* ahead = is_file_entry(state.s1) ? &chunk->lookups.results[next++] : nullptr;
      area_line(state, directory, ahead, area, title, path);
      state.s1.swap(chunk->lines[i]);
    }
    spare.push_back(std::move(chunk));
  }
}

void list_with_pool(driver::RunState& state, LookupPool& pool, text::LineReader& reader,
                    host::AreaDirectory& directory, AreaProgress& area, std::string_view title,
                    std::string_view path) {
  // An area of one chunk that was not opened ahead gains nothing from
  // handing it over: one thread would look it all up while this one waits.
  // It is listed here, as --jobs 1 lists it.
  auto first = std::make_unique<ReadAhead>();
  bool more = read_ahead(state, reader, *first);
  if (!more) {
    for (std::size_t i = 0; i < first->count; ++i) {
      state.s1.swap(first->lines[i]);
      area_line(state, directory, nullptr, area, title, path);
      state.s1.swap(first->lines[i]);
    }
    return;
  }
  AreaLookups lookups(directory, pool.threads());
  first->lookups.area = &lookups;
  pool.submit(first->lookups);
  list_chunks(state, pool, reader, directory, lookups, std::move(first), more, area, title, path);
}

// The host forms of an area's list and directory, as the console shows them.
void host_paths(driver::RunState& state, std::string& path, std::string& dir) {
  path = state.fs.host_name(path);
  dir = state.fs.host_name(dir);
  if (dir.empty() || dir.back() != '/') dir.push_back('/');
}

}  // namespace

class AreaAhead {
 public:
  explicit AreaAhead(LookupPool& pool) : pool(pool) {}
  ~AreaAhead() {
    // The lookup threads may still be at the first chunk: it, and the
    // directory they look in, stay until they are done with it.
    if (first) pool.wait(first->lookups);
  }
  AreaAhead(const AreaAhead&) = delete;
  AreaAhead& operator=(const AreaAhead&) = delete;

  LookupPool& pool;
  std::unique_ptr<host::ByteSource> file;
  std::unique_ptr<text::LineReader> reader;
  std::unique_ptr<host::AreaDirectory> directory;
  std::unique_ptr<AreaLookups> lookups;
  std::unique_ptr<ReadAhead> first;  // handed to the pool
  bool more = false;
};

void AreaAheadDone::operator()(AreaAhead* ahead) const { delete ahead; }

AreaAheadPtr look_ahead(driver::RunState& state, std::string path, std::string dir) {
  if (state.lookups == nullptr || !state.fs.parallel_lookups()) return nullptr;
  host_paths(state, path, dir);
  AreaAheadPtr ahead(new AreaAhead(*state.lookups));
  ahead->file = state.fs.open_text_ahead(path);
  if (!ahead->file) return nullptr;
  ahead->reader = std::make_unique<text::LineReader>(*ahead->file);
  ahead->directory = state.fs.open_directory(dir);
  ahead->lookups = std::make_unique<AreaLookups>(*ahead->directory, state.lookups->threads());
  auto first = std::make_unique<ReadAhead>();
  ahead->more = read_ahead(state, *ahead->reader, *first);
  first->lookups.area = ahead->lookups.get();
  state.lookups->submit(first->lookups);
  ahead->first = std::move(first);
  return ahead;
}

void process(driver::RunState& state, std::string path, std::string dir, std::string title,
             AreaAheadPtr ahead) {
  host_paths(state, path, dir);

  std::unique_ptr<host::ByteSource> feedfile = ahead ? nullptr : state.fs.open_text(path);
  if (!ahead && !feedfile) {
    ++state.failures;
    state.console.write("Unable to read ");
    state.console.write(path);
    state.console.write("\n");
    if (state.observer) state.observer->area_done(state, path, false, 0, 0);
    return;
  }
  state.console.write("Processing ");
  state.console.write(text::strip(path));
  state.console.write("\n");

  state.areafiles = 0;
  state.areasize = 0;
  const std::uint64_t missing_before = state.missingfiles;
  AreaProgress area;
  if (state.selectnew) {
    emit(state, Audience::report_only, [&](CatalogueWriter& w) { w.area_begin(state, title, path); });
  } else {
    area.shown = true;
    ++state.areacount;
    emit(state, Audience::every, [&](CatalogueWriter& w) { w.area_begin(state, title, path); });
  }

  if (ahead) {
    list_chunks(state, ahead->pool, *ahead->reader, *ahead->directory, *ahead->lookups, std::move(ahead->first),
                ahead->more, area, title, path);
  } else {
    std::unique_ptr<host::AreaDirectory> directory = state.fs.open_directory(dir);
    text::LineReader reader(*feedfile);
    if (state.lookups && state.fs.parallel_lookups()) {
      list_with_pool(state, *state.lookups, reader, *directory, area, title, path);
    } else {
      while (reader.next(state.s1)) area_line(state, *directory, nullptr, area, title, path);
    }
  }

  // An area that shows no file is left out of every output but the report.
  Audience to = area.shown ? Audience::every : Audience::report_only;
  emit(state, to, [&](CatalogueWriter& w) { w.area_end(state, state.areafiles, state.areasize); });
  if (state.observer) {
    state.observer->area_done(state, path, true, state.areafiles, state.missingfiles - missing_before);
  }
}

}  // namespace talvo::listing
