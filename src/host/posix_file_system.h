#pragma once
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "host/dir_index.h"
#include "host/dos_names.h"
#include "host/file_id.h"
#include "host/file_system.h"
#include "host/output/outputs.h"
#include "host/input_files.h"
#include "host/output_notice.h"
#include "host/stream_spool.h"

namespace talvo::host {

// The file system of a POSIX host. DOS names are mapped to host paths; a path
// that does not exist as written is matched component by component without
// regard to case, reading each directory's entries once while it is cached.
// One serves one run: the standard output, once opened as an output, keeps
// telling the notices it was first opened with.
class PosixFileSystem : public FileSystem {
 public:
  explicit PosixFileSystem(DriveMap drives);
  ~PosixFileSystem() override;

  std::unique_ptr<ByteSource> open_text(const std::string& name) override;
  std::unique_ptr<ByteSource> open_text_ahead(const std::string& name) override;
  std::unique_ptr<RecordFile> open_binary(const std::string& name) override;
  InputRefusal input_refusal(const std::string& name) override;
  std::unique_ptr<Output> create(const std::string& name, OutputNotices& notices) override;
  std::unique_ptr<Output> create_last(const std::string& name, OutputNotices& notices) override;
  SiteOpening open_site(const std::string& dir, OutputNotices& notices) override;
  std::unique_ptr<AreaDirectory> open_directory(const std::string& dir) override;
  bool parallel_lookups() const override { return true; }
  std::string host_name(const std::string& name) override;
  std::string full_path(const std::string& name) override;
  std::string directory_problem(const std::string& path) override;
  int refusals() const override { return refusals_; }
  int last_error() const override { return last_error_; }
  std::optional<OutputRefusal> refusal_of(const std::string& name) override;
  bool commit_outputs() override;
  // Under TMPDIR, as SpoolFile makes them.
  std::unique_ptr<Spool> make_spool(OutputNotices& notices) override;

  // The host path that a mapped path names on disk: as written when that
  // exists, else with each missing component matched without regard to case.
  // A directory on the way that had to be read and could not be gives the
  // path as written, and its errno in error when given.
  std::string resolve(const std::string& path, int* error = nullptr);
  // The index of a directory's entries, from the cache or read now; null when
  // the directory cannot be read, with the errno of that in error if given.
  // Safe to call from several threads at once, as are resolve and lookups in
  // the directories that open_directory gives.
  std::shared_ptr<const DirIndex> index_of(const std::string& dir_path, int dirfd, int* error = nullptr);

 private:
  // A descriptor for reading the named file (a DOS name, mapped), or -1. A
  // directory is refused.
  int open_for_reading(const std::string& name, bool regular_only = false);
  // create_file, with the system's reason for a failure kept for last_error().
  std::unique_ptr<Output> create_telling(const std::string& name, OutputNotices& notices);
  // The output at name, its bytes as written.
  std::unique_ptr<Output> create_file(const std::string& name, OutputNotices& notices);
  // An output that names a descriptor: written to it as a stream.
  std::unique_ptr<Output> create_stream(const std::string& path, const std::string& name, OutputNotices& notices);
  // The way to the output at path, walked as the file system walks it.
  OutputPlace place_of(const std::string& path);
  // Why the output at path (walked to place, unless it names a descriptor)
  // is refused before anything else is asked of it.
  std::optional<OutputRefusal> refusal_at(const std::string& path, const OutputPlace* place);
  // Tells why name is not created and counts it.
  void refuse(const std::string& name, const OutputRefusal& why, OutputNotices& notices);
  // A page of the site in the directory dirfd, by that name exactly.
  std::unique_ptr<Output> create_page(int dirfd, const std::string& leaf, const std::string& name, bool last,
                                      OutputNotices& notices);
  // True when st is a file this run read, or one that its outputs wrote.
  bool read_or_written(const struct stat& st) const;
  friend class PosixSite;

  DriveMap drives_;
  std::string cwd_;
  DirIndexCache cache_;
  std::shared_ptr<FdWriter> stdout_writer_;
  InputFiles inputs_;
  // The files that this run's outputs replace or make, by device and inode
  // when they exist and by their directory's and their own name when they do
  // not yet.
  std::set<std::string> outputs_;
  // The descriptors that named outputs write as streams, and the regular
  // files they reach.
  std::set<int> streams_;
  // The files (regular ones and FIFOs) that outputs write as streams, by
  // device and inode: the run never reads one of them.
  std::set<FileId> stream_files_;
  // Notes the file that a stream output writes through fd.
  void record_stream_file(int fd);
  // Why the file st is not to be read, if it is not.
  InputRefusal refusal_to_read(const struct stat& st) const;
  int refusals_ = 0;
  int last_error_ = 0;  // last_error()
  // The outputs that replace regular files, in the order they were created:
  // what commit_outputs() puts in place.
  Replacements replacements_;
  // The copies of the streams read as area files, by device and inode, kept
  // for the run.
  std::map<FileId, std::shared_ptr<StreamSpool>> spools_;
};

}  // namespace talvo::host
