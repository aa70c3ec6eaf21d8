#pragma once
#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <string>

#include "host/console.h"
#include "host/file_system.h"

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
// leading '/' are taken as written. Outputs land in written(); the name ""
// (the standard output) is one shared file.
class MemoryFileSystem : public host::FileSystem {
 public:
  struct File {
    std::string content;
    std::int64_t size = -1;  // -1: the content's length
    std::int64_t mtime = 0;
    bool regular = true;
    bool readable = true;
  };

  void add(const std::string& path, std::string content, std::int64_t mtime = 0);
  // A listed file of the given size and time (its content is not kept).
  void add_sized(const std::string& path, std::int64_t size, std::int64_t mtime);
  File& file(const std::string& path) { return files_[path]; }
  // Creating this name fails.
  void refuse_create(const std::string& name) { refused_[name] = true; }
  // Writes into this name fail.
  void fail_writes(const std::string& name) { failing_[name] = true; }

  // What was written into a created file.
  const std::string& written(const std::string& name) { return outputs_[name]; }
  bool was_created(const std::string& name) const { return outputs_.count(name) != 0; }

  std::unique_ptr<host::ByteSource> open_text(const std::string& name) override;
  std::unique_ptr<host::RecordFile> open_binary(const std::string& name) override;
  std::unique_ptr<host::Output> create(const std::string& name, host::Console& console) override;
  std::unique_ptr<host::AreaDirectory> open_directory(const std::string& dir) override;
  std::string host_name(const std::string& name) override { return name; }
  std::string full_path(const std::string& name) override { return name; }

 private:
  std::map<std::string, File> files_;
  std::map<std::string, std::string> outputs_;
  std::map<std::string, bool> refused_;
  std::map<std::string, bool> failing_;
};

}  // namespace talvo::testing
