#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "host/byte_source.h"
#include "host/output.h"
#include "host/output_notice.h"
#include "host/spool.h"

namespace talvo::host {

class OutputNotices;

// What the listing needs to know of a listed file.
struct FileFacts {
  std::int64_t size = 0;
  std::int64_t mtime = 0;  // last write, seconds since the epoch
  // Set by a lookup that did not find the name as written and could not read
  // the directory to match it without regard to case: the errno of that
  // failure. The file may well be there, so the run must say so.
  int directory_error = 0;
  // Set by a lookup that could not see whether the name is there (a
  // directory that may not be searched, a loop of links, ...): its errno.
  // Not set for a name that simply is not there (ENOENT, ENOTDIR).
  int lookup_error = 0;
  // Set by a lookup of a name that would lead out of the directory, by ".."
  // or through a symbolic link: it was not looked up.
  bool outside = false;
  // The name as it is on disk where the lookup found it in another letter
  // case (with '/' between the steps of a name with a directory part);
  // empty when it was found as written.
  std::string disk_name;
};

// The directory of one area, open while its FILES.BBS is listed. A handle is
// used by one thread at a time, but for another(); handles on the same
// directory may look up on several threads at once where the file system
// says so (FileSystem::parallel_lookups).
class AreaDirectory {
 public:
  virtual ~AreaDirectory() = default;
  // Looks a listed name up in the directory. True when it names a regular file
  // that may be opened for reading; facts are filled in then. False with
  // facts.directory_error set when the directory had to be read and could not,
  // facts.lookup_error when the name could not be looked at, facts.outside
  // when it leads out of the directory.
  virtual bool lookup(const std::string& name, FileFacts& facts) = 0;
  // lookup() of a name that the caller knows to hold no '/' and no NUL: the
  // same answer, without looking through the name again.
  virtual bool lookup_plain(const std::string& name, FileFacts& facts) = 0;
  // Another handle on the same directory, with a descriptor of its own, for a
  // lookup thread; null where lookups cannot run on several threads. Called
  // on that lookup thread while the writer's thread may be looking up
  // through this handle: it reads only what no lookup changes.
  virtual std::unique_ptr<AreaDirectory> another() = 0;
  // A hint: name will be looked up after distance (1 to 3) other lookups,
  // so what that lookup reads can be brought into the cache meanwhile.
  virtual void will_look_up(const std::string& name, unsigned distance) = 0;
  // The directory as TALVO reached it: an absolute host path, letter case
  // matched to the disk, "." and ".." resolved by text, links not resolved,
  // ending with '/'; empty where it is not known.
  virtual std::string host_path() const = 0;
};

// What stands where a page of a site goes.
enum class PageSpot {
  free,        // nothing: the page is a new file
  file,        // a regular file, which the page replaces
  link,        // a symbolic link, which the page replaces, never written through
  twin,        // a file of another letter case that this file system takes for the same entry
  not_a_file,  // a directory or another kind of entry, which no page replaces
};

// The directory of a site of pages (--html-dir), opened once for the whole
// run: every page is made, replaced and removed in it, and nothing in it is
// reached through a link. Its pages' names are TALVO's own, matched exactly.
class SiteDirectory {
 public:
  virtual ~SiteDirectory() = default;
  // The page leaf ("index.html", "area-3.html"), told to notices under name;
  // last: it goes in place after every other output. Null when it cannot be
  // made (a refusal told to notices).
  virtual std::unique_ptr<Output> create_page(const std::string& leaf, const std::string& name, bool last,
                                              OutputNotices& notices) = 0;
  // What stands where the page leaf goes, asked without making anything.
  virtual PageSpot spot_of(const std::string& leaf) = 0;
  // Once the run's outputs are in place: removes the regular files whose
  // names stale picks (pages that an earlier run wrote and this one did not),
  // but for one of several links, one that the run read or wrote, and, in a
  // sticky directory, one of a user other than the running one and the
  // directory's owner: each kept is told to notices (kept_page), each that
  // cannot be removed too (not_removed), both under shown_dir and its name.
  // False when one could not be removed.
  virtual bool remove_stale_pages(const std::function<bool(std::string_view)>& stale, const std::string& shown_dir,
                                  OutputNotices& notices) = 0;
};

// A site's directory, or why it cannot be used: error is the system's
// reason, 0 for a refusal already told to the notices.
struct SiteOpening {
  std::unique_ptr<SiteDirectory> site;
  int error = 0;
};

// Why a file was not opened for reading when the run would not read it.
enum class InputRefusal {
  none,
  device,   // a character or block device other than the null device: it may never end
  written,  // an output of the run writes it as a stream: the run would read its own bytes
};

// Everything TALVO asks of the file system, its spools among it. Names come as the configuration
// file or AREA.DAT wrote them (DOS form); an empty name is the standard input
// for reading and the standard output for writing.
class FileSystem : public Spools {
 public:
  ~FileSystem() override = default;
  // A text file to read; null when it cannot be opened.
  virtual std::unique_ptr<ByteSource> open_text(const std::string& name) = 0;
  // A text file opened ahead of its turn: only a regular file, since a FIFO
  // or device read early could keep the run waiting or take bytes meant for
  // later; null otherwise, and where this file system does not read ahead.
  virtual std::unique_ptr<ByteSource> open_text_ahead(const std::string& name) = 0;
  // A binary file to read by position; null when it cannot be opened.
  virtual std::unique_ptr<RecordFile> open_binary(const std::string& name) = 0;
  // Why the open functions above gave null for name, when it is that the
  // run would not read it: asked after an open failed. A device other than
  // the null device, or a file that an output of the run writes as a
  // stream, is never opened; an empty name (the standard input) always is.
  virtual InputRefusal input_refusal(const std::string& name) = 0;
  // A new, empty text file replacing one of that name; null when it cannot be
  // created. Write failures are told to notices under the name as given.
  // A file that the run must keep (one it reads, a FILES.BBS or AREA.DAT, one
  // reached through a planted link) is refused: told to notices, counted in
  // refusals(), null.
  virtual std::unique_ptr<Output> create(const std::string& name, OutputNotices& notices) = 0;
  // Like create, but commit_outputs puts it in place after every other
  // output, new or not.
  virtual std::unique_ptr<Output> create_last(const std::string& name, OutputNotices& notices) = 0;
  // The directory dir (a name as create takes it, reached by the rules of
  // every output) for a site of pages, which this user must be able to
  // search and write. A refusal is told to notices.
  // A file system that knows no directory descriptors gives named_site().
  virtual SiteOpening open_site(const std::string& dir, OutputNotices& notices) = 0;
  // Why create(name) would refuse the output (a link or a hard link not to be
  // followed, a descriptor that is no output), asked without making anything;
  // nothing when it would not, as far as can be told alone.
  virtual std::optional<OutputRefusal> refusal_of(const std::string& name) = 0;
  // Outputs refused so far because they would have replaced a file the run
  // must keep.
  virtual int refusals() const = 0;
  // Puts the outputs created and closed so far in place of the files they
  // replace, in the order they were created: first every one is checked, and
  // a failure there leaves every old file as it was; then each goes in place,
  // and when one fails the ones after it stay as they were. Every output not
  // put in place is told to the notices it was created with. False when any
  // was not. An output destroyed before this is dropped, its old file kept.
  // A file system that writes its outputs directly has nothing to put in
  // place.
  virtual bool commit_outputs() = 0;
  // The directory of an area (a host path ending in '/'); never null: a missing
  // directory simply finds no file.
  virtual std::unique_ptr<AreaDirectory> open_directory(const std::string& dir) = 0;
  // True when the directories it opens may be looked in from several threads
  // at once, each through its own AreaDirectory::another().
  virtual bool parallel_lookups() const = 0;
  // Why the latest open_text, open_binary or create (of any kind) gave null,
  // as the system's errno; 0 when it did not, or when the system gave no
  // reason (a refusal, a name that holds a NUL). Read right after the call:
  // the next one sets it anew.
  virtual int last_error() const = 0;
  // The name in host form (drive letters and backslashes mapped).
  virtual std::string host_name(const std::string& name) = 0;
  // The name in host form, made absolute against the current directory with
  // "." and ".." steps resolved by text alone.
  virtual std::string full_path(const std::string& name) = 0;
  // Empty when the host path names a directory (links followed); otherwise
  // why not, as the C library words it ("No such file or directory", "Not a
  // directory", ...).
  virtual std::string directory_problem(const std::string& path) = 0;
};

// A site whose pages are outputs named by the directory and their name,
// made by fs's create and create_last: for a file system that knows
// no directory descriptors. Nothing stands in a page's way, and no stale page
// is removed.
SiteOpening named_site(FileSystem& fs, const std::string& dir);

}  // namespace talvo::host
