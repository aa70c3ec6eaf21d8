#include "host/file_system.h"

namespace talvo::host {

namespace {

// A site on a file system that knows no directory descriptors: each page is
// an output named by its directory and its name.
class NamedSite final : public SiteDirectory {
 public:
  NamedSite(FileSystem& fs, std::string dir) : fs_(fs), dir_(std::move(dir)) {}

  std::unique_ptr<Output> create_page(const std::string& leaf, const std::string&, bool last,
                                      OutputNotices& notices) override {
    const std::string name = dir_ + leaf;
    return last ? fs_.create_last(name, notices) : fs_.create(name, notices);
  }
  PageSpot spot_of(const std::string&) override { return PageSpot::free; }
  bool remove_stale_pages(const std::function<bool(std::string_view)>&, const std::string&,
                          OutputNotices&) override {
    return true;
  }

 private:
  FileSystem& fs_;
  std::string dir_;  // ending with a separator
};

}  // namespace

SiteOpening named_site(FileSystem& fs, const std::string& dir) {
  const bool ends_with_separator = !dir.empty() && (dir.back() == '/' || dir.back() == '\\');
  return {std::make_unique<NamedSite>(fs, ends_with_separator ? dir : dir + "/"), 0};
}

}  // namespace talvo::host
