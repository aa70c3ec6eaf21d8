#include "listing/area_source.h"

#include <algorithm>
#include <cstring>

#include "text/byte_blocks.h"
#include "text/columns.h"
#include "text/helpers.h"

namespace talvo::listing {

namespace {

// Names per chunk: enough that handing a chunk over costs little beside its
// lookups. Lines per chunk are capped too, for lists of few entries and
// many other lines. Chunks in flight per area, so that memory and
// descriptors stay the same whatever the size of the area.
constexpr std::size_t kNamesPerChunk = 256;
constexpr std::size_t kLinesPerChunk = 1024;
constexpr std::size_t kChunksPerThread = 2;

enum class LineKind { other, entry, quoted_entry, unclosed_quote };

// A FILES.BBS line, split once: what it is and, for an entry, the name it
// writes (the first '.' in it at dot) and where its description begins
// (line.size() when it has none).
struct SplitLine {
  LineKind kind = LineKind::other;
  std::string_view word;
  std::size_t dot = std::string_view::npos;
  std::size_t description_at = 0;
  bool plain = false;  // the word holds no '\\', '/' or NUL: it is looked up as it stands
};

bool is_entry(LineKind kind) { return kind == LineKind::entry || kind == LineKind::quoted_entry; }

// A line that begins with '"' names the file up to the next '"': a long name
// that may hold blanks, with no dot needed. A name that could leave the
// area's directory, or names none, makes no entry. Its description follows
// the closing quote and the blanks after it, none when a ';' comes first.
SplitLine split_quoted(std::string_view line) {
  SplitLine split;
  const std::size_t close = line.find('"', 1);
  if (close == std::string_view::npos) {
    split.kind = LineKind::unclosed_quote;
    return split;
  }
  split.word = line.substr(1, close - 1);
  if (split.word.empty() || split.word == "." || split.word == ".." ||
      split.word.find_first_of("/\\") != std::string_view::npos) {
    return split;
  }
  split.kind = LineKind::quoted_entry;
  std::size_t at = close + 1;
  while (at < line.size() && line[at] == ' ') ++at;
  split.description_at = at < line.size() && line[at] == ';' ? line.size() : at;
  return split;
}

// Where the first word of line ends (at a blank, a ';' or the end), with the
// first '.' in it at dot (npos when none), and whether it is plain. The end
// is looked for a block at a time: most names end in the first. The same
// walk stops at a '\\', '/' or NUL, which a name seldom holds: the lookup
// of a name without them need not look for them again.
std::size_t first_word_end(std::string_view line, std::size_t& dot, bool& plain) {
  using text::block_of;
  auto stops = [](text::ByteBlock b) {
    return (b == block_of(' ')) | (b == block_of(';')) | (b == block_of('\\')) | (b == block_of('/')) |
           (b == block_of(0));
  };
  auto word_ends = [](text::ByteBlock b) { return (b == block_of(' ')) | (b == block_of(';')); };
  const char* const begin = line.data();
  const char* const end_of_line = begin + line.size();
  const char* at = text::find_flagged(begin, begin, end_of_line, stops, 'a');
  plain = at == end_of_line || *at == ' ' || *at == ';';
  if (!plain) at = text::find_flagged(begin, at + 1, end_of_line, word_ends, 'a');
  const auto end = static_cast<std::size_t>(at - begin);
  dot = line.substr(0, end).find('.');
  return end;
}

// What a FILES.BBS line is. The quoted form is looked at only for a line that
// begins with '"', and an ordinary line is walked once: its first word (up to
// a blank or ';') is the name, an entry when it holds a dot; the description
// is what follows the blanks after it, nothing when a ';' comes first.
SplitLine split(std::string_view line, bool utf8) {
  if (line.empty()) return {};
  if (line.front() == '"') return split_quoted(line);
  if (!text::may_begin_name(line, utf8)) return {};
  SplitLine split;
  const std::size_t end = first_word_end(line, split.dot, split.plain);
  if (split.dot == std::string_view::npos) return split;
  split.kind = LineKind::entry;
  split.word = line.substr(0, end);
  std::size_t at = end;
  if (at < line.size() && line[at] != ';') {
    while (at < line.size() && line[at] == ' ') ++at;
  }
  split.description_at = at < line.size() && line[at] != ';' ? at : line.size();
  return split;
}

// An entry whose name word holds a tab: an editor's tab meant as the blank
// that ends the name. A quoted name may hold one as written.
bool holds_tab(const SplitLine& line) {
  return line.kind == LineKind::entry && line.word.find('\t') != std::string_view::npos;
}

// The name a FILES.BBS wrote, in the form it is shown and looked up in: a
// quoted name always in full, as a long name. The 8 and 3 of a DOS name are
// characters, so that a UTF-8 name is never cut inside one.
void format_name(NameStyle filestyle, bool utf8, const SplitLine& line, std::string& shown) {
  const std::string_view word = line.word;
  const std::size_t dot = line.dot;
  // Long names, and the DOS names that already fit 8.3, as written.
  if (filestyle == NameStyle::as_written || line.kind == LineKind::quoted_entry ||
      (!utf8 && dot <= 8 && word.size() - dot <= 4)) {
    // Sized, then copied: cheaper than a general assignment, as it is
    // done for every name.
    shown.resize(word.size());
    std::memcpy(shown.data(), word.data(), word.size());
    return;
  }
  std::string_view name = word.substr(0, std::min<std::size_t>(dot, 8));
  std::string_view ext = word.substr(dot, 4);
  if (utf8) {
    name = word.substr(0, text::utf8_characters(word.substr(0, dot), 8));
    ext = word.substr(dot, 1 + text::utf8_characters(word.substr(dot + 1), 3));
  }
  shown.assign(name);
  shown.append(ext);
}

}  // namespace

AreaSource::AreaSource(std::unique_ptr<host::ByteSource> file, std::unique_ptr<host::AreaDirectory> directory,
                       LookupPool* lookups, NameStyle filestyle, text::Utf8Detection detection,
                       bool find_slips)
    : file_(std::move(file)), reader_(*file_, detection), directory_(std::move(directory)), pool_(lookups),
      filestyle_(filestyle),
      find_slips_(find_slips),
      directory_path_(directory_ ? directory_->host_path() : std::string()) {}

std::unique_ptr<AreaSource> AreaSource::open(host::FileSystem& fs, LookupPool* lookups, const std::string& path,
                                             const std::string& dir, NameStyle filestyle,
                                             text::Utf8Detection detection, bool find_slips) {
  std::unique_ptr<host::ByteSource> file = fs.open_text(path);
  if (!file) return nullptr;
  if (!fs.parallel_lookups()) lookups = nullptr;
  return std::unique_ptr<AreaSource>(
      new AreaSource(std::move(file), fs.open_directory(dir), lookups, filestyle, detection, find_slips));
}

std::unique_ptr<AreaSource> AreaSource::open_ahead(host::FileSystem& fs, LookupPool* lookups,
                                                   const std::string& path, const std::string& dir,
                                                   NameStyle filestyle, text::Utf8Detection detection,
                                                   bool find_slips) {
  if (lookups == nullptr || !fs.parallel_lookups()) return nullptr;
  std::unique_ptr<host::ByteSource> file = fs.open_text_ahead(path);
  if (!file) return nullptr;
  std::unique_ptr<AreaSource> source(
      new AreaSource(std::move(file), fs.open_directory(dir), lookups, filestyle, detection, find_slips));
  // Only the first chunk: an area opened ahead holds no more than that until
  // its turn.
  source->started_ = true;
  source->submit_chunk();
  return source;
}

AreaSource::~AreaSource() {
  for (const std::unique_ptr<Chunk>& chunk : in_flight_) pool_->wait(chunk->lookups);
}

bool AreaSource::fill(Chunk& chunk) {
  chunk.count = 0;
  std::size_t names = 0;
  bool more = true;
  while (names < kNamesPerChunk && chunk.count < kLinesPerChunk) {
    if (chunk.count == chunk.lines.size()) {
      chunk.lines.emplace_back();
      chunk.entries.push_back(0);
    }
    std::string& line = chunk.lines[chunk.count];
    if (!reader_.next(line)) {
      more = false;
      break;
    }
    const bool utf8 = reader_.utf8();
    const SplitLine split_line = split(line, utf8);
    const bool entry = is_entry(split_line.kind);
    chunk.entries[chunk.count++] = entry ? static_cast<std::uint16_t>(1 + split_line.description_at) : 0;
    if (!entry) {
      if (split_line.kind == LineKind::unclosed_quote) note_unclosed_quote(lines_read_ + chunk.count);
      continue;
    }
    if (find_slips_ && holds_tab(split_line)) names_with_tabs_.push_back(lines_read_ + chunk.count);
    if (names == chunk.lookups.names.size()) {
      chunk.lookups.names.emplace_back();
      chunk.lookups.plain.push_back(0);
    }
    chunk.lookups.plain[names] = split_line.plain ? 1 : 0;
    format_name(filestyle_, utf8, split_line, chunk.lookups.names[names++]);
  }
  chunk.utf8 = reader_.utf8();
  chunk.lookups.names.resize(names);
  chunk.lookups.plain.resize(names);
  lines_read_ += chunk.count;
  return more;
}

std::unique_ptr<AreaSource::Chunk> AreaSource::spare_chunk() {
  if (spare_.empty()) return std::make_unique<Chunk>();
  std::unique_ptr<Chunk> chunk = std::move(spare_.back());
  spare_.pop_back();
  return chunk;
}

void AreaSource::submit_chunk() {
  std::unique_ptr<Chunk> chunk = spare_chunk();
  more_ = fill(*chunk);
  hand_over(std::move(chunk));
}

void AreaSource::hand_over(std::unique_ptr<Chunk> chunk) {
  if (!area_lookups_) area_lookups_ = std::make_unique<AreaLookups>(*directory_, pool_->threads());
  chunk->lookups.area = area_lookups_.get();
  pool_->submit(chunk->lookups);
  in_flight_.push_back(std::move(chunk));
}

void AreaSource::submit_more() {
  const std::size_t limit = std::max<std::size_t>(2, kChunksPerThread * pool_->threads());
  while (more_ && in_flight_.size() < limit) submit_chunk();
}

bool AreaSource::next(AreaLine& line) {
  if (pool_ == nullptr) return next_line_by_line(line);
  if (!started_) start_chunks();
  while (!current_ || next_line_ == current_->count) {
    if (!take_chunk()) return false;
  }
  const Chunk& chunk = *current_;
  line.text = chunk.lines[next_line_];
  line.utf8 = chunk.utf8;
  const std::uint16_t entry = chunk.entries[next_line_];
  line.entry = entry != 0;
  ++next_line_;
  ++lines_yielded_;
  if (line.entry) {
    const std::string& name = chunk.lookups.names[next_name_];
    line.name = name;
    line.description = line.text.substr(entry - 1u);
    if (current_looked_up_) {
      line.found = chunk.lookups.results[next_name_].found;
      line.facts = chunk.lookups.results[next_name_].facts;
    } else {
      line.found = look_up_listed(*directory_, name, chunk.lookups.plain[next_name_] != 0, line.facts);
    }
    ++next_name_;
    if (find_slips_ && !line.found && filestyle_ == NameStyle::dos) note_long_name(line);
  }
  return true;
}

void AreaSource::note_long_name(const AreaLine& line) {
  const SplitLine split_line = split(line.text, line.utf8);
  if (split_line.kind != LineKind::entry || split_line.word == line.name) return;
  host::FileFacts facts;
  if (!directory_->lookup(std::string(split_line.word), facts)) return;
  long_names_cut_.push_back({lines_yielded_, std::string(line.name), std::string(split_line.word)});
}

bool AreaSource::next_line_by_line(AreaLine& line) {
  if (!reader_.next(line.text)) return false;
  ++lines_read_;
  lines_yielded_ = lines_read_;
  line.utf8 = reader_.utf8();
  const SplitLine split_line = split(line.text, line.utf8);
  line.entry = is_entry(split_line.kind);
  if (split_line.kind == LineKind::unclosed_quote) note_unclosed_quote(lines_read_);
  if (line.entry) {
    if (find_slips_ && holds_tab(split_line)) names_with_tabs_.push_back(lines_read_);
    format_name(filestyle_, line.utf8, split_line, name_);
    line.name = name_;
    line.description = line.text.substr(split_line.description_at);
    line.found = look_up_listed(*directory_, name_, split_line.plain, line.facts);
    if (find_slips_ && !line.found && filestyle_ == NameStyle::dos) note_long_name(line);
  }
  return true;
}

void AreaSource::start_chunks() {
  started_ = true;
  // An area of one chunk gains nothing from handing it over: one thread
  // would look it all up while this one waits. Its names are looked up
  // here, as they are yielded.
  current_ = spare_chunk();
  more_ = fill(*current_);
  current_looked_up_ = false;
  if (more_) hand_over(std::move(current_));
}

bool AreaSource::take_chunk() {
  if (current_) spare_.push_back(std::move(current_));
  if (in_flight_.empty() && !more_) return false;
  submit_more();
  current_ = std::move(in_flight_.front());
  in_flight_.pop_front();
  pool_->wait(current_->lookups);
  current_looked_up_ = true;
  next_line_ = 0;
  next_name_ = 0;
  return true;
}

}  // namespace talvo::listing
