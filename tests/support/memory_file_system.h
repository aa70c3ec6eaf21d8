#pragma once
#include <atomic>
#include <cstdint>
#include <ctime>
#include <map>
#include <optional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "host/console.h"
#include "host/file_system.h"
#include "host/output_notice.h"

namespace talvo::testing {

// Noon UTC of a day, in seconds since the epoch: a file's mtime for tests
// that run with TZ=UTC.
inline std::int64_t utc(int year, int month, int day) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = 12;
  return timegm(&tm);
}

// A console that keeps what it is told.
class MemoryConsole : public host::Console {
 public:
  void write(std::string_view text) override { text_.append(text); }
  const std::string& text() const { return text_; }
  void clear() { text_.clear(); }

 private:
  std::string text_;
};

// Files in memory, by exact path; no drive or case mapping. Names without a
// leading '/' are taken as written. An output is staged as it is written
// (staged()) and lands in written() only when a commit puts it in place, as
// the run's files are replaced only by a run that succeeded; the name ""
// (the standard output) is one shared file, written directly.
//
// Lookups may come from several threads at once, each through its own
// AreaDirectory::another(), as long as no file is added meanwhile.
class MemoryFileSystem : public host::FileSystem {
 public:
  struct File {
    std::string content;
    std::int64_t size = -1;  // -1: the content's length
    std::int64_t mtime = 0;
    bool regular = true;     // false: a FIFO or device, read only in its turn, never listed
    bool readable = true;
    // Not 0: a read past the content fails with this errno, as a disk that
    // gives up part way (the content is what was read before).
    int read_error = 0;
  };

  void add(const std::string& path, std::string content, std::int64_t mtime = 0);
  // A listed file of the given size and time (its content is not kept).
  void add_sized(const std::string& path, std::int64_t size, std::int64_t mtime);
  File& file(const std::string& path) { return files_[path]; }
  // Creating this name fails.
  void refuse_create(const std::string& name) { refused_[name] = true; }
  // Writes into this name fail.
  void fail_writes(const std::string& name) { failing_[name] = true; }
  // The commit cannot put this name in place (as a disk with no room for
  // it): it and every other output stay as they were. told is the notice it
  // gives, its name filled in.
  void fail_commit(const std::string& name,
                   host::OutputNotice told = {host::OutputNotice::Kind::not_replaced, {}, "No space left on device"}) {
    failing_commit_[name] = told;
  }
  // Whether directories may be looked in from several threads (the default).
  void set_parallel_lookups(bool on) { parallel_ = on; }

  // What a commit put in place under name (for "", all that was written).
  const std::string& written(const std::string& name) { return outputs_[name]; }
  // What the last output created under name has been given so far, put in
  // place or not.
  const std::string& staged(const std::string& name);
  bool was_created(const std::string& name) const { return created_.count(name) != 0; }

  // Handles made by AreaDirectory::another(), hints given to will_look_up(),
  // and list files opened ahead of their turn, so far.
  unsigned handles_made() const { return counters_.handles.load(); }
  unsigned lookup_hints() const { return counters_.hints.load(); }
  unsigned opened_ahead() const { return counters_.opened_ahead.load(); }
  unsigned plain_lookups() const { return counters_.plain_lookups.load(); }
  unsigned false_plain_lookups() const { return counters_.false_plain.load(); }

  std::unique_ptr<host::ByteSource> open_text(const std::string& name) override;
  std::unique_ptr<host::ByteSource> open_text_ahead(const std::string& name) override;
  std::unique_ptr<host::RecordFile> open_binary(const std::string& name) override;
  // Never refused as inputs: every file here is a plain file or a stream.
  host::InputRefusal input_refusal(const std::string&) override { return host::InputRefusal::none; }
  // Every output takes the bytes as they are written.
  std::unique_ptr<host::Output> create(const std::string& name, host::OutputNotices& notices) override;
  std::unique_ptr<host::Output> create_last(const std::string& name, host::OutputNotices& notices) override {
    return create(name, notices);
  }
  host::SiteOpening open_site(const std::string& dir, host::OutputNotices&) override {
    return host::named_site(*this, dir);
  }
  // No output is refused before it is made, so none is counted.
  std::optional<host::OutputRefusal> refusal_of(const std::string&) override { return std::nullopt; }
  int refusals() const override { return 0; }
  // No reason is kept for a failure.
  int last_error() const override { return 0; }
  // A directory is there when a file lies beneath it.
  std::string directory_problem(const std::string& path) override;
  bool commit_outputs() override;
  // In memory: nothing goes to a temporary file.
  std::unique_ptr<host::Spool> make_spool(host::OutputNotices& notices) override;
  std::unique_ptr<host::AreaDirectory> open_directory(const std::string& dir) override;
  bool parallel_lookups() const override { return parallel_; }
  std::string host_name(const std::string& name) override { return name; }
  std::string full_path(const std::string& name) override { return name; }

  // Counted from lookup threads too.
  struct Counters {
    std::atomic<unsigned> handles{0};
    std::atomic<unsigned> hints{0};
    std::atomic<unsigned> opened_ahead{0};
    std::atomic<unsigned> plain_lookups{0};  // names looked up as holding no '/', '\\' or NUL
    std::atomic<unsigned> false_plain{0};    // such names that did hold one
  };
  // An output of a named file, from its creation to its commit.
  struct Pending {
    std::string name;
    host::OutputNotices* notices = nullptr;  // where it tells why it is not put in place
    bool closed = false;
    bool failed = false;   // a write into it failed
    bool dropped = false;  // destroyed: no commit puts it in place any more
    bool placed = false;
  };

 private:
  std::map<std::string, File> files_;
  std::map<std::string, std::string> staged_;   // by name: the bytes of its last output
  std::map<std::string, std::string> outputs_;  // by name: the bytes put in place
  std::vector<std::shared_ptr<Pending>> started_;  // in the order created
  std::set<std::string> created_;
  std::map<std::string, bool> refused_;
  std::map<std::string, bool> failing_;
  std::map<std::string, host::OutputNotice> failing_commit_;
  bool parallel_ = true;
  Counters counters_;
};

}  // namespace talvo::testing
