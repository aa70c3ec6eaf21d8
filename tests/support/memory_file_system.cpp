/*
 * Keeps a test's files in memory: sources, record files and directory lookups read one map of
 * files, and each named output is written into a staged string. A shared Pending record ties such
 * an output to the commit: the output marks it failed, closed or dropped, and commit_outputs()
 * goes by those marks. An output must therefore be closed, and not yet destroyed, when the commit
 * comes. Sources and outputs point into the maps, which works because a std::map leaves its
 * elements in place as others are added.
 */
#include "support/memory_file_system.h"

#include "support/string_source.h"

#include <cerrno>
#include <cstring>

namespace talvo::testing {

namespace {

class StringRecordFile : public host::RecordFile {
 public:
  StringRecordFile(std::string data, int read_error) : data_(std::move(data)), read_error_(read_error) {}
  bool read_at(std::uint64_t offset, char* buffer, std::size_t n) override {
    // Testing the offset first keeps the subtraction from wrapping, as offset + n could. With 10
    // bytes, 4 at offset 6 just fit; 4 at offset 8 fail, since 10 - 8 is 2, and the buffer is left
    // untouched.
    if (offset > data_.size() || data_.size() - offset < n) {
      failed_ = read_error_ != 0;
      return false;
    }
    std::memcpy(buffer, data_.data() + offset, n);
    return true;
  }
  host::RecordTrouble trouble() const override { return {.read_error = failed_ ? read_error_ : 0}; }

 private:
  std::string data_;
  int read_error_;
  bool failed_ = false;
};

// Bytes written into a string: the staged contents of a named file, or the
// standard output itself (no pending then: nothing to put in place).
class StringOutput : public host::Output {
 public:
  StringOutput(std::string& target, std::shared_ptr<MemoryFileSystem::Pending> pending, bool fails, std::string name,
               host::OutputNotices& notices)
      : target_(target), pending_(std::move(pending)), fails_(fails), name_(std::move(name)), notices_(notices) {}
  // The file system holds the Pending record too, so the mark outlives this object and the commit
  // passes the output over.
  ~StringOutput() override {
    if (pending_) pending_->dropped = true;
  }
  StringOutput(const StringOutput&) = delete;
  StringOutput& operator=(const StringOutput&) = delete;

  void write_out(std::string_view bytes) override {
    // The first write with bytes in it gives the one notice; told_ keeps later ones quiet, and an
    // empty write is no failure.
    if (fails_ && !told_ && !bytes.empty()) {
      told_ = true;
      notices_.notice({host::OutputNotice::Kind::write_failed, name_, {}});
      if (pending_) pending_->failed = true;
    }
    if (!fails_) target_.append(bytes);
  }
  bool close() override {
    if (pending_) pending_->closed = true;
    // An output set to fail but never given a byte still closes well.
    return !fails_ || !told_;
  }

 private:
  std::string& target_;
  std::shared_ptr<MemoryFileSystem::Pending> pending_;
  bool fails_;
  bool told_ = false;
  std::string name_;
  host::OutputNotices& notices_;
};

// Reads the files' map only, so that handles on several threads may look up
// at once.
class MemoryDirectory : public host::AreaDirectory {
 public:
  MemoryDirectory(const std::map<std::string, MemoryFileSystem::File>& files, std::string dir,
                  MemoryFileSystem::Counters& counters)
      : files_(files), dir_(std::move(dir)), counters_(counters) {}
  bool lookup(const std::string& name, host::FileFacts& facts) override {
    // No separator is put in, so dir_ must bring its own: "A/" and "B.ZIP" look up "A/B.ZIP".
    auto it = files_.find(dir_ + name);
    if (it == files_.end() || !it->second.regular || !it->second.readable) return false;
    facts.size = it->second.size >= 0 ? it->second.size : static_cast<std::int64_t>(it->second.content.size());
    facts.mtime = it->second.mtime;
    return true;
  }
  bool lookup_plain(const std::string& name, host::FileFacts& facts) override {
    ++counters_.plain_lookups;
    // The length 3 is given because the set ends in a NUL, which a view made from the pointer
    // alone would leave out.
    if (name.find_first_of(std::string_view("/\\\0", 3)) != std::string::npos) ++counters_.false_plain;
    return lookup(name, facts);
  }
  std::unique_ptr<host::AreaDirectory> another() override {
    ++counters_.handles;
    // The new handle shares the map and the counters, so the counts of all threads add up in one
    // place.
    return std::make_unique<MemoryDirectory>(files_, dir_, counters_);
  }
  void will_look_up(const std::string&, unsigned) override { ++counters_.hints; }
  std::string host_path() const override { return {}; }

 private:
  const std::map<std::string, MemoryFileSystem::File>& files_;
  std::string dir_;
  MemoryFileSystem::Counters& counters_;
};

}  // namespace

// An entry already there keeps its other fields, so flags set through file() hold whether they are
// set before or after this call.
void MemoryFileSystem::add(const std::string& path, std::string content, std::int64_t mtime) {
  File& f = files_[path];
  f.content = std::move(content);
  f.mtime = mtime;
}

void MemoryFileSystem::add_sized(const std::string& path, std::int64_t size, std::int64_t mtime) {
  File& f = files_[path];
  f.size = size;
  f.mtime = mtime;
}

const std::string& MemoryFileSystem::staged(const std::string& name) {
  auto it = staged_.find(name);
  // The name "" has no staged string, its bytes going straight to outputs_. A name never created
  // gives an empty string.
  return it != staged_.end() ? it->second : outputs_[name];
}

// The content, then a read that fails with the file's read_error (if any).
class FailingSource : public host::ByteSource {
 public:
  FailingSource(std::string_view data, int read_error) : data_(data), read_error_(read_error) {}
  long read(char* buffer, std::size_t n) override {
    long got = data_.read(buffer, n);
    // The content is handed out before the failure: with "abc" and an error set, a large read
    // gives 3 and the next gives -1. With no error set, that next read gives 0, a plain end.
    if (got != 0 || read_error_ == 0) return got;
    failed_ = true;
    return -1;
  }
  int error() const override { return failed_ ? read_error_ : 0; }

 private:
  StringSource data_;
  int read_error_;
  bool failed_ = false;
};

std::unique_ptr<host::ByteSource> MemoryFileSystem::open_text(const std::string& name) {
  auto it = files_.find(name);
  if (it == files_.end() || !it->second.readable) return nullptr;
  // The source views the content without copying it, so the file must not be changed while the
  // source is in use.
  return std::make_unique<FailingSource>(it->second.content, it->second.read_error);
}

namespace {

class MemorySpool final : public host::Spool {
 public:
  void write(std::string_view bytes) override { bytes_.append(bytes); }
  bool copy_to(host::Output& out) override {
    out.write(bytes_);
    return true;
  }

 private:
  std::string bytes_;
};

}  // namespace

std::unique_ptr<host::Spool> MemoryFileSystem::make_spool(host::OutputNotices&) {
  return std::make_unique<MemorySpool>();
}

std::string MemoryFileSystem::directory_problem(const std::string& path) {
  // The closing slash keeps "A" from being found through a file such as "AB/X".
  const std::string dir = !path.empty() && path.back() == '/' ? path : path + "/";
  // Names that begin with dir sort together from this point on, so looking at one entry is enough.
  auto beneath = files_.lower_bound(dir);
  if (beneath != files_.end() && beneath->first.compare(0, dir.size(), dir) == 0) return {};
  return std::strerror(files_.count(path) != 0 ? ENOTDIR : ENOENT);
}

std::unique_ptr<host::ByteSource> MemoryFileSystem::open_text_ahead(const std::string& name) {
  auto it = files_.find(name);
  // Stricter than open_text(): the empty name and files that are not regular are turned down, and
  // a refusal is not counted.
  if (name.empty() || it == files_.end() || !it->second.regular || !it->second.readable) return nullptr;
  ++counters_.opened_ahead;
  return std::make_unique<FailingSource>(it->second.content, it->second.read_error);
}

std::unique_ptr<host::RecordFile> MemoryFileSystem::open_binary(const std::string& name) {
  auto it = files_.find(name);
  if (it == files_.end() || !it->second.readable) return nullptr;
  return std::make_unique<StringRecordFile>(it->second.content, it->second.read_error);
}

std::unique_ptr<host::Output> MemoryFileSystem::create(const std::string& name, host::OutputNotices& notices) {
  // Comes before the name is recorded, so was_created() stays false for a refused name.
  if (refused_.count(name)) return nullptr;
  created_.insert(name);
  const bool fails = failing_.count(name) != 0;
  if (name.empty()) return std::make_unique<StringOutput>(outputs_[name], nullptr, fails, name, notices);
  std::string& target = staged_[name];
  // Creating a name again starts its staged bytes afresh; what an earlier commit put in place
  // stays in outputs_.
  target.clear();
  auto pending = std::make_shared<Pending>();
  pending->name = name;
  pending->notices = &notices;
  started_.push_back(pending);
  return std::make_unique<StringOutput>(target, std::move(pending), fails, name, notices);
}

// As the host's commit: every output checked first, and one that fails
// leaves them all as they were; a notice says why for each.
bool MemoryFileSystem::commit_outputs() {
  std::vector<Pending*> ready;
  for (const std::shared_ptr<Pending>& pending : started_) {
    // Outputs still open, destroyed or already placed take no part, and do not hold back the
    // others.
    if (pending->closed && !pending->dropped && !pending->placed) ready.push_back(pending.get());
  }
  bool ok = true;
  std::vector<bool> told(ready.size(), false);
  for (std::size_t i = 0; i < ready.size(); ++i) {
    if (ready[i]->failed) {
      told[i] = true;  // told as it happened
    } else if (auto failing = failing_commit_.find(ready[i]->name); failing != failing_commit_.end()) {
      host::OutputNotice notice = failing->second;
      notice.name = ready[i]->name;
      ready[i]->notices->notice(notice);
      told[i] = true;
    }
    // The loop goes on after a failure, so that each output that cannot be placed gets its own
    // notice.
    ok = ok && !told[i];
  }
  // Nothing is placed until all are checked. If A is fine and B is set to fail its commit, B has
  // had its notice above, A is told left_alone here, and neither reaches outputs_.
  for (std::size_t i = 0; i < ready.size(); ++i) {
    Pending& pending = *ready[i];
    if (ok) {
      // Copied, not moved, so staged() still gives the bytes after the commit.
      outputs_[pending.name] = staged_[pending.name];
      pending.placed = true;
    } else if (!told[i]) {
      pending.notices->notice({host::OutputNotice::Kind::left_alone, pending.name, {}});
    }
  }
  return ok;
}

std::unique_ptr<host::AreaDirectory> MemoryFileSystem::open_directory(const std::string& dir) {
  // A directory with no files gets a handle as well; its lookups just find nothing.
  return std::make_unique<MemoryDirectory>(files_, dir, counters_);
}

}  // namespace talvo::testing
