// The outputs of a POSIX host: where each may go, and how it is made,
// written as a stream or aside to replace its file, and committed.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/output/outputs.h"
#include "host/output_kind.h"
#include "host/output_notice.h"
#include "host/paths.h"
#include "host/posix_file_system.h"
#include "host/posix_file_system_parts.h"

namespace talvo::host {

namespace {

class FdOutput : public Output {
 public:
  FdOutput(std::shared_ptr<FdWriter> writer, bool owned) : writer_(std::move(writer)), owned_(owned) {}
  ~FdOutput() override { close(); }
  void write_out(std::string_view bytes) override { writer_->write(bytes); }
  bool close() override {
    if (closed_) return !writer_->failed();
    closed_ = true;
    bool ok = writer_->flush();
    if (!owned_) return ok;  // the standard output stays open for the other user
    if (owned_ && ::close(writer_->fd()) != 0 && ok) writer_->fail();
    return !writer_->failed();
  }

 private:
  std::shared_ptr<FdWriter> writer_;
  bool owned_;
  bool closed_ = false;
};

}  // namespace

std::unique_ptr<Output> PosixFileSystem::create_telling(const std::string& name, OutputNotices& notices) {
  const int refused_before = refusals_;
  errno = 0;
  std::unique_ptr<Output> file = create_file(name, notices);
  const int error_after = errno;
  last_error_ = 0;
  if (file || refusals_ != refused_before) return file;
  // The way to the name tells why when it cannot be walked (no such
  // directory, no search permission, no descriptor left); else the call
  // that failed last said it.
  const std::string path = host_name(name);
  if (name.empty() || has_nul(path) || named_descriptor(path)) return file;
  const OutputPlace place = place_of(path);
  last_error_ = place.result == OutputPlace::Result::failed ? place.error : error_after;
  return file;
}

std::unique_ptr<Output> PosixFileSystem::create(const std::string& name, OutputNotices& notices) {
  return create_telling(name, notices);
}

std::unique_ptr<Output> PosixFileSystem::create_last(const std::string& name, OutputNotices& notices) {
  std::unique_ptr<Output> file = create_telling(name, notices);
  if (file) put_last(*file);
  return file;
}

bool PosixFileSystem::read_or_written(const struct stat& st) const {
  const FileId id = file_id(st);
  return inputs_.holds(st) || replacements_.placed.count(id) != 0 || stream_files_.count(id) != 0;
}

OutputPlace PosixFileSystem::place_of(const std::string& path) {
  return open_output_place(path, [this](const std::string& key, int dirfd) { return index_of(key, dirfd); });
}

std::optional<OutputRefusal> PosixFileSystem::refusal_at(const std::string& path, const OutputPlace* place) {
  if (std::optional<int> fd = named_descriptor(path)) {
    if (*fd == STDERR_FILENO) return OutputRefusal{OutputNotice::Kind::refused_console, {}, 0};
    if (!open_at_start(*fd)) {
      return OutputRefusal{OutputNotice::Kind::refused_descriptor, {}, static_cast<std::uint64_t>(*fd)};
    }
    // Whoever started the run opened it, so whatever it is may be written;
    // but not the run's own input (talvo --json /dev/stdout >> its config).
    struct stat st;
    if (fstat(*fd, &st) == 0 && inputs_.holds(st)) return OutputRefusal{OutputNotice::Kind::refused_read_stream, {}, 0};
    return std::nullopt;
  }
  if (place == nullptr) return std::nullopt;
  if (place->result == OutputPlace::Result::refused_link) {
    return OutputRefusal{OutputNotice::Kind::refused_link, user_name(place->link_owner), 0};
  }
  if (place->result == OutputPlace::Result::found) {
    const struct stat* entry = place->exists ? &place->st : nullptr;
    if (std::optional<OutputRefusal> refusal = kind_refusal(place->dir.fd, place->leaf, entry)) return refusal;
    // A link that leads to a list is refused as a name of a list is.
    if (named_like_an_input(place->leaf) && !named_like_an_input(path)) {
      return OutputRefusal{place->exists ? OutputNotice::Kind::refused_list : OutputNotice::Kind::refused_new_list,
                           {}, 0};
    }
  }
  if (place->result == OutputPlace::Result::found && place->exists) {
    std::string writers = in_place_link_writers(place->dir.fd, place->st);
    if (!writers.empty()) {
      return OutputRefusal{OutputNotice::Kind::refused_hard_link, writers,
                           static_cast<std::uint64_t>(place->st.st_nlink)};
    }
  }
  return std::nullopt;
}

std::optional<OutputRefusal> PosixFileSystem::refusal_of(const std::string& name) {
  if (name.empty()) return std::nullopt;
  std::string path = host_name(name);
  if (has_nul(path)) return std::nullopt;
  if (named_descriptor(path)) return refusal_at(path, nullptr);
  OutputPlace place = place_of(path);
  return refusal_at(path, &place);
}

std::unique_ptr<Output> PosixFileSystem::create_file(const std::string& name, OutputNotices& notices) {
  if (name.empty()) {
    // The standard output stays shared by every output that names it so, but
    // not with one that names its descriptor.
    if (streams_.count(STDOUT_FILENO) != 0) {
      refuse(name, {OutputNotice::Kind::refused_shared, {}, 0}, notices);
      return nullptr;
    }
    struct stat st;
    if (!stdout_writer_ && fstat(STDOUT_FILENO, &st) == 0 && inputs_.holds(st)) {
      refuse(name, {OutputNotice::Kind::refused_read_stream, {}, 0}, notices);
      return nullptr;
    }
    if (!stdout_writer_) {
      stdout_writer_ = std::make_shared<FdWriter>(STDOUT_FILENO, name, notices);
      record_stream_file(STDOUT_FILENO);
    }
    return std::make_unique<FdOutput>(stdout_writer_, false);
  }
  std::string path = host_name(name);
  if (has_nul(path)) return nullptr;
  if (named_descriptor(path)) return create_stream(path, name, notices);
  // The directory is matched like any path; an entry that matches the new
  // name without regard to case is the one replaced.
  OutputPlace place = place_of(path);
  if (std::optional<OutputRefusal> refusal = refusal_at(path, &place)) {
    refuse(name, *refusal, notices);
    return nullptr;
  }
  if (place.result != OutputPlace::Result::found) return nullptr;
  struct stat dir;
  if (fstat(place.dir.fd, &dir) != 0) return nullptr;
  const bool regular = place.exists && S_ISREG(place.st.st_mode);
  if (regular) {
    if (inputs_.holds(place.st)) {
      refuse(name, {OutputNotice::Kind::refused_input, {}, 0}, notices);
      return nullptr;
    }
    if (named_like_an_input(path) || named_like_an_input(place.leaf)) {
      refuse(name, {OutputNotice::Kind::refused_list, {}, 0}, notices);
      return nullptr;
    }
  }
  // Two outputs of one run in one file: the one put in place last would
  // silently take the place of the other. A new file is known by its
  // directory and name, wherever the links that led there stand.
  if (regular || !place.exists) {
    std::string key = regular ? text_key(place.st) : text_key(dir) + "/" + place.leaf;
    if (!outputs_.insert(key).second) {
      refuse(name, {OutputNotice::Kind::refused_shared, {}, 0}, notices);
      return nullptr;
    }
    // A regular file, or none yet, is replaced only by a run that succeeds.
    return start_replacement(replacements_, place.dir.release(), place.leaf, name, notices, &inputs_);
  }
  // Devices and FIFOs are written directly. Non-blocking, so that a FIFO
  // without a reader fails instead of hanging; never created nor truncated,
  // and never through a link swapped in since it was looked at.
  int fd = openat(place.dir.fd, place.leaf.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
  struct stat st;
  if (fd < 0) return nullptr;
  if (fstat(fd, &st) != 0 || S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) {
    close(fd);
    return nullptr;
  }
  if (std::optional<OutputRefusal> refusal = opened_kind_refusal(fd)) {
    close(fd);
    refuse(name, *refusal, notices);
    return nullptr;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  record_stream_file(fd);
  return std::make_unique<FdOutput>(std::make_shared<FdWriter>(fd, name, notices), true);
}

std::unique_ptr<Output> PosixFileSystem::create_stream(const std::string& path, const std::string& name,
                                                       OutputNotices& notices) {
  if (std::optional<OutputRefusal> refusal = refusal_at(path, nullptr)) {
    refuse(name, *refusal, notices);
    return nullptr;
  }
  const int fd = *named_descriptor(path);
  // Written where the descriptor stands (appended where it was opened to
  // append), never renamed over: what it reaches keeps what it held. One
  // output to a descriptor, and none into a file that another output replaces.
  struct stat st;
  bool taken = streams_.count(fd) != 0 || (fd == STDOUT_FILENO && stdout_writer_ != nullptr);
  if (!taken && fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    taken = !outputs_.insert(text_key(st)).second;
  }
  if (taken) {
    refuse(name, {OutputNotice::Kind::refused_shared, {}, 0}, notices);
    return nullptr;
  }
  streams_.insert(fd);
  record_stream_file(fd);
  return std::make_unique<FdOutput>(std::make_shared<FdWriter>(fd, name, notices), false);
}

std::unique_ptr<Spool> PosixFileSystem::make_spool(OutputNotices& notices) { return SpoolFile::create(notices); }

bool PosixFileSystem::commit_outputs() { return commit_replacements(replacements_); }

void PosixFileSystem::refuse(const std::string& name, const OutputRefusal& why, OutputNotices& notices) {
  ++refusals_;
  notices.notice({.kind = why.kind, .name = name, .reason = why.reason, .count = why.count});
}

}  // namespace talvo::host
