#include "support/memory_file_system.h"

#include "support/string_source.h"

#include <cstring>

namespace talvo::testing {

namespace {

class StringRecordFile : public host::RecordFile {
 public:
  explicit StringRecordFile(std::string data) : data_(std::move(data)) {}
  bool read_at(std::uint64_t offset, char* buffer, std::size_t n) override {
    if (offset > data_.size() || data_.size() - offset < n) return false;
    std::memcpy(buffer, data_.data() + offset, n);
    return true;
  }

 private:
  std::string data_;
};

class StringOutput : public host::Output {
 public:
  StringOutput(std::string& target, bool fails, std::string name, host::Console& console)
      : target_(target), fails_(fails), name_(std::move(name)), console_(console) {}
  void write(std::string_view bytes) override {
    if (fails_ && !told_ && !bytes.empty()) {
      told_ = true;
      console_.write("Unable to write " + name_ + "\n");
    }
    if (!fails_) target_.append(bytes);
  }
  bool close() override { return !fails_ || !told_; }

 private:
  std::string& target_;
  bool fails_;
  bool told_ = false;
  std::string name_;
  host::Console& console_;
};

class MemoryDirectory : public host::AreaDirectory {
 public:
  MemoryDirectory(std::map<std::string, MemoryFileSystem::File>& files, std::string dir)
      : files_(files), dir_(std::move(dir)) {}
  bool lookup(const std::string& name, host::FileFacts& facts) override {
    auto it = files_.find(dir_ + name);
    if (it == files_.end() || !it->second.regular || !it->second.readable) return false;
    facts.size = it->second.size >= 0 ? it->second.size : static_cast<std::int64_t>(it->second.content.size());
    facts.mtime = it->second.mtime;
    return true;
  }

 private:
  std::map<std::string, MemoryFileSystem::File>& files_;
  std::string dir_;
};

}  // namespace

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

std::unique_ptr<host::ByteSource> MemoryFileSystem::open_text(const std::string& name) {
  auto it = files_.find(name);
  if (it == files_.end() || !it->second.regular || !it->second.readable) return nullptr;
  return std::make_unique<StringSource>(it->second.content);
}

std::unique_ptr<host::RecordFile> MemoryFileSystem::open_binary(const std::string& name) {
  auto it = files_.find(name);
  if (it == files_.end() || !it->second.readable) return nullptr;
  return std::make_unique<StringRecordFile>(it->second.content);
}

std::unique_ptr<host::Output> MemoryFileSystem::create(const std::string& name, host::Console& console) {
  if (refused_.count(name)) return nullptr;
  std::string& target = outputs_[name];
  if (!name.empty()) target.clear();
  return std::make_unique<StringOutput>(target, failing_.count(name) != 0, name, console);
}

std::unique_ptr<host::AreaDirectory> MemoryFileSystem::open_directory(const std::string& dir) {
  return std::make_unique<MemoryDirectory>(files_, dir);
}

}  // namespace talvo::testing
