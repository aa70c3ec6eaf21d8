#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "text/code_page.h"
#include "host/file_system.h"
#include "listing/lookup_pool.h"
#include "listing/styles.h"
#include "text/line_reader.h"

namespace talvo::listing {

// One line of an area's FILES.BBS, as its source yields it.
struct AreaLine {
  std::string_view text;  // the line as read
  bool entry = false;     // a file entry: the line names a file
  // For an entry: the name as it is shown and looked up (after the name
  // style; a quoted name in full, without its quotes), its description, and
  // what the one lookup of it found.
  std::string_view name;
  std::string_view description;
  bool found = false;
  host::FileFacts facts;
  bool utf8 = false;  // the list is read as UTF-8 (see text::LineReader)
};

// The lines of one area's FILES.BBS, each read once, classified once, its
// name formatted once and looked up once, yielded strictly in the order of
// the list. Whether the lookups run on the pool's threads, ahead of their
// turn or on the caller's thread is the source's own business: what it
// yields is the same. The name style is fixed for the life of a source: it
// cannot change inside an area.
class AreaSource {
 public:
  // The list at path and the directory dir (host paths), for the area's turn;
  // null when the list cannot be read. lookups null: every name is looked up
  // on the caller's thread. detection: how the list's encoding is found.
  // find_slips: names that hold a tab and long names cut to a missing 8.3
  // name are noted (for --check; a run lists them as any other).
  static std::unique_ptr<AreaSource> open(host::FileSystem& fs, LookupPool* lookups, const std::string& path,
                                          const std::string& dir, NameStyle filestyle,
                                          text::Utf8Detection detection = text::Utf8Detection::by_content,
                                          bool find_slips = true);
  // The same area opened ahead of its turn, its first names handed to the
  // lookup threads at once, so that they are found while earlier areas are
  // written. Null where nothing is done ahead: no lookup threads, or a list
  // that is not a regular file that opens (it is opened in its turn).
  static std::unique_ptr<AreaSource> open_ahead(host::FileSystem& fs, LookupPool* lookups, const std::string& path,
                                                const std::string& dir, NameStyle filestyle,
                                                text::Utf8Detection detection = text::Utf8Detection::by_content,
                                                bool find_slips = true);

  // Waits for the lookups still in flight: they use the source's directory.
  ~AreaSource();
  AreaSource(const AreaSource&) = delete;
  AreaSource& operator=(const AreaSource&) = delete;

  // The next line; false at the end of the list. What line views stays
  // valid until the next call.
  bool next(AreaLine& line);
  // The errno of a read error that ended the list early; 0 when it was read
  // to its end.
  int read_error() const { return reader_.error(); }
  // What went wrong with the copy of a list that cannot seek, made to judge
  // its encoding.
  host::RecordTrouble trouble() const { return file_->trouble(); }
  // The list was read as UTF-8 (known for all of it once it is read), and
  // whether it began with the byte-order mark.
  bool utf8() const { return reader_.utf8(); }
  bool marked() const { return reader_.marked(); }
  // The area's directory as reached on the host (see AreaDirectory::host_path).
  const std::string& directory_path() const { return directory_path_; }
  // The lines (counted from 1) read so far that open a quoted name and do
  // not close it: other lines, which an operator will want to hear about.
  // Only the first kUnclosedQuotesKept are kept, and how many there are: a
  // list of nothing but quotes must not take memory by the line.
  static constexpr std::size_t kUnclosedQuotesKept = 100;
  const std::vector<std::uint64_t>& unclosed_quotes() const { return unclosed_quotes_; }
  // Entries (their lines, from 1) read so far whose name word holds a tab:
  // the name ends at a blank, so "TAB.ZIP<tab>Description" names no file
  // TAB.ZIP but one with the tab and the word in it, or with /F DOS is cut
  // to TAB.ZIP and loses the word.
  const std::vector<std::uint64_t>& names_with_tabs() const { return names_with_tabs_; }
  // Entries yielded so far under /F DOS whose 8.3 name is missing but whose
  // name as written is in the directory: what /F UNIX would list.
  struct LongName {
    std::uint64_t line = 0;
    std::string listed;  // the 8.3 name, missing
    std::string there;   // the name as written, found
  };
  const std::vector<LongName>& long_names_cut() const { return long_names_cut_; }
  std::uint64_t unclosed_quote_count() const { return unclosed_quote_count_; }

  // Lines read in one go, with the names of their file entries, which the
  // lookup threads look up while earlier lines are written.
  struct Chunk {
    std::vector<std::string> lines;
    // Per line: 0, or for a file entry 1 + where its description begins
    // (lines are at most 1,020 bytes).
    std::vector<std::uint16_t> entries;
    std::size_t count = 0;  // lines in use; the rest keep their buffers for the next use
    LookupChunk lookups;    // the entries' names, in order
    // The list is read as UTF-8. Settled before the first line above ASCII,
    // so lines before that, read as either, are taken as the file is.
    bool utf8 = false;
  };

 private:
  AreaSource(std::unique_ptr<host::ByteSource> file, std::unique_ptr<host::AreaDirectory> directory,
             LookupPool* lookups, NameStyle filestyle, text::Utf8Detection detection, bool find_slips);

  // Without a pool: reads, classifies and looks up one line.
  bool next_line_by_line(AreaLine& line);
  // Reads the first chunk, handing it to the pool when more follow.
  void start_chunks();
  // Makes the oldest chunk in flight the current one, once its lookups are
  // done; false when none is left.
  bool take_chunk();
  // Reads the next lines into chunk; false when the list has no more.
  bool fill(Chunk& chunk);
  // Reads the next chunk and hands it to the pool.
  void submit_chunk();
  void hand_over(std::unique_ptr<Chunk> chunk);
  // Hands chunks to the pool until enough are in flight.
  void submit_more();
  std::unique_ptr<Chunk> spare_chunk();

  std::unique_ptr<host::ByteSource> file_;
  text::LineReader reader_;
  std::unique_ptr<host::AreaDirectory> directory_;
  LookupPool* pool_;  // null: every lookup on the caller's thread
  NameStyle filestyle_;
  bool find_slips_;
  std::string directory_path_;  // the area's directory as reached on the host; empty where unknown
  std::unique_ptr<AreaLookups> area_lookups_;  // made with the first chunk handed to the pool

  std::uint64_t lines_read_ = 0;
  std::vector<std::uint64_t> unclosed_quotes_;
  std::vector<std::uint64_t> names_with_tabs_;
  std::vector<LongName> long_names_cut_;
  std::uint64_t lines_yielded_ = 0;
  // Looks the name as written up when its 8.3 form was not found.
  void note_long_name(const AreaLine& line);
  std::uint64_t unclosed_quote_count_ = 0;
  void note_unclosed_quote(std::uint64_t line) {
    if (unclosed_quote_count_++ < kUnclosedQuotesKept) unclosed_quotes_.push_back(line);
  }

  bool started_ = false;  // the first lines have been read: not before the area's turn or its opening ahead
  bool more_ = true;      // the list may have lines not yet read
  // Chunks handed to the pool, oldest first; the one being yielded; spares.
  std::deque<std::unique_ptr<Chunk>> in_flight_;
  std::unique_ptr<Chunk> current_;
  bool current_looked_up_ = false;  // false: its names are looked up as they are yielded
  std::size_t next_line_ = 0;
  std::size_t next_name_ = 0;
  std::vector<std::unique_ptr<Chunk>> spare_;
  // Without a pool: the name at hand (its line stays in the reader).
  std::string name_;
};

}  // namespace talvo::listing
