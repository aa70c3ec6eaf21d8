// The site's directory (--html-dir) on a POSIX host: its pages made,
// replaced and removed in it through one descriptor.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/ascii_case.h"
#include "host/output/outputs.h"
#include "host/output_kind.h"
#include "host/output_notice.h"
#include "host/paths.h"
#include "host/posix_file_system.h"
#include "host/posix_file_system_parts.h"

namespace talvo::host {

// A name in the site's directory: walked to, so that the directory itself is
// reached as every output's is.
constexpr std::string_view kSiteIndexLeaf = "index.html";

// The site's directory, open as an O_PATH descriptor for the whole run. The
// names it held when it was opened tell a page's own entry from one of
// another letter case that a case-insensitive file system gives for it.
class PosixSite final : public SiteDirectory {
 public:
  PosixSite(PosixFileSystem& fs, UniqueFd dir) : fs_(fs), dir_(std::move(dir)) {
    int fd = openat(dir_.fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* listing = fd >= 0 ? fdopendir(fd) : nullptr;
    if (listing == nullptr) {
      if (fd >= 0) close(fd);
      return;
    }
    names_known_ = true;
    while (const dirent* entry = readdir(listing)) names_.emplace(entry->d_name);
    closedir(listing);
  }

  std::unique_ptr<Output> create_page(const std::string& leaf, const std::string& name, bool last,
                                      OutputNotices& notices) override {
    const PageSpot spot = spot_of(leaf);
    if (spot == PageSpot::twin) {
      fs_.refuse(name, {OutputNotice::Kind::refused_case_twin, twin_of(leaf), 0}, notices);
      return nullptr;
    }
    if (spot == PageSpot::not_a_file) {
      notices.notice({.kind = OutputNotice::Kind::not_replaced, .name = name, .reason = std::strerror(EISDIR)});
      return nullptr;
    }
    return fs_.create_page(dir_.fd, leaf, name, last, notices);
  }

  PageSpot spot_of(const std::string& leaf) override {
    struct stat st;
    if (fstatat(dir_.fd, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return PageSpot::free;
    if (names_known_ && names_.count(leaf) == 0) return PageSpot::twin;
    if (S_ISLNK(st.st_mode)) return PageSpot::link;
    if (S_ISREG(st.st_mode)) return PageSpot::file;
    return PageSpot::not_a_file;
  }

  bool remove_stale_pages(const std::function<bool(std::string_view)>& stale, const std::string& shown_dir,
                          OutputNotices& notices) override {
    int fd = openat(dir_.fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* listing = fd >= 0 ? fdopendir(fd) : nullptr;
    if (listing == nullptr) {
      // Old pages may be there, unseen: told, never passed over in silence.
      const std::string unseen = shown_dir + "area-*.html";
      notices.notice({.kind = OutputNotice::Kind::not_removed, .name = unseen, .reason = std::strerror(errno)});
      if (fd >= 0) close(fd);
      return false;
    }
    std::vector<std::string> names;
    while (const dirent* entry = readdir(listing)) {
      if (stale(entry->d_name)) names.emplace_back(entry->d_name);
    }
    closedir(listing);
    std::sort(names.begin(), names.end());
    struct stat dir;
    if (fstat(dir_.fd, &dir) != 0) return false;
    const uid_t me = geteuid();
    bool removed = true;
    for (const std::string& name : names) {
      const std::string shown = shown_dir + name;
      struct stat st;
      if (fstatat(dir_.fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      std::string kept;
      if (!S_ISREG(st.st_mode)) {
        kept = "it is no regular file";
      } else if (st.st_nlink != 1) {
        kept = "it has " + std::to_string(st.st_nlink) + " links";
      } else if (fs_.read_or_written(st)) {
        kept = "this run reads or writes it";
      } else if ((dir.st_mode & S_ISVTX) != 0 && st.st_uid != me && st.st_uid != dir.st_uid) {
        kept = "it belongs to " + user_name(st.st_uid);
      }
      if (!kept.empty()) {
        notices.notice({.kind = OutputNotice::Kind::kept_page, .name = shown, .reason = kept});
        continue;
      }
      if (unlinkat(dir_.fd, name.c_str(), 0) != 0) {
        notices.notice({.kind = OutputNotice::Kind::not_removed, .name = shown, .reason = std::strerror(errno)});
        removed = false;
      }
    }
    return removed;
  }

 private:
  // The entry of the directory that the file system took leaf for.
  std::string twin_of(const std::string& leaf) const {
    for (const std::string& name : names_) {
      if (equal_folded(name, leaf)) return name;
    }
    return leaf;
  }

  PosixFileSystem& fs_;
  UniqueFd dir_;
  bool names_known_ = false;
  std::set<std::string> names_;
};

SiteOpening PosixFileSystem::open_site(const std::string& dir, OutputNotices& notices) {
  std::string path = host_name(dir);
  if (path.empty() || has_nul(path)) return {nullptr, path.empty() ? ENOENT : EINVAL};
  if (path.back() != '/') path.push_back('/');
  // Walked to a name in it, so that the directory is reached as every
  // output's is: through no link of another user.
  OutputPlace place = open_output_place(
      path + std::string(kSiteIndexLeaf), [this](const std::string& key, int dirfd) { return index_of(key, dirfd); },
      false);
  if (place.result == OutputPlace::Result::refused_link) {
    refuse(dir, {OutputNotice::Kind::refused_link, user_name(place.link_owner), 0}, notices);
    return {nullptr, 0};
  }
  if (place.result != OutputPlace::Result::found) return {nullptr, place.error};
  // A directory of the kernel's file systems takes no pages.
  if (std::optional<OutputRefusal> refusal = kind_refusal(place.dir.fd, std::string(kSiteIndexLeaf), nullptr)) {
    refuse(dir, *refusal, notices);
    return {nullptr, 0};
  }
  if (faccessat(place.dir.fd, ".", W_OK | X_OK, AT_EACCESS) != 0) return {nullptr, errno};
  return {std::make_unique<PosixSite>(*this, std::move(place.dir)), 0};
}

std::unique_ptr<Output> PosixFileSystem::create_page(int dirfd, const std::string& leaf, const std::string& name,
                                                     bool last, OutputNotices& notices) {
  struct stat dir;
  if (fstat(dirfd, &dir) != 0) return nullptr;
  struct stat st;
  const bool regular = fstatat(dirfd, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
  if (regular && inputs_.holds(st)) {
    refuse(name, {OutputNotice::Kind::refused_input, {}, 0}, notices);
    return nullptr;
  }
  const std::string key = regular ? text_key(st) : text_key(dir) + "/" + leaf;
  if (!outputs_.insert(key).second) {
    refuse(name, {OutputNotice::Kind::refused_shared, {}, 0}, notices);
    return nullptr;
  }
  int own = fcntl(dirfd, F_DUPFD_CLOEXEC, 0);
  if (own < 0) return nullptr;
  std::unique_ptr<Output> page =
      start_replacement(replacements_, own, leaf, name, notices, &inputs_, LinkAtTarget::replace);
  if (page && last) put_last(*page);
  return page;
}

}  // namespace talvo::host
