#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "driver/outcome.h"
#include "host/file_system.h"
#include "host/output.h"
#include "host/output_notice.h"
#include "host/output/outputs.h"
#include "text/code_page.h"
#include "text/utf8_output.h"

namespace talvo::driver {

// Makes a run's outputs. A run creates them through the file system;
// --check judges each one instead and writes nowhere.
class OutputOpener {
 public:
  virtual ~OutputOpener() = default;
  // The new output of that kind and name, made by configuration line line
  // (its text line_text), telling notices what befalls it; null when it
  // cannot be made.
  virtual std::unique_ptr<host::Output> open(OutputKind kind, const std::string& name, std::uint64_t line,
                                             std::string_view line_text, host::OutputNotices& notices) = 0;
  // The directory of the site (--html-dir); null when it cannot be used,
  // with the system's reason in error (0: a refusal told to notices).
  virtual std::unique_ptr<host::SiteDirectory> open_site(const std::string& dir, int& error,
                                                         host::OutputNotices& notices) = 0;
  // The page leaf of that kind in site, named name on the console; null
  // when it cannot be made.
  virtual std::unique_ptr<host::Output> open_page(host::SiteDirectory& site, OutputKind kind, const std::string& leaf,
                                                  const std::string& name, host::OutputNotices& notices) = 0;
  // False for --check, which creates nothing and so goes on past what
  // stops a run before its outputs, to find the rest.
  virtual bool creates() const { return true; }
};

// A run's own: the listing and the report in the listing's encoding (in
// UTF-8, converted from utf8_from, when that is given), the feed and the
// page byte for byte. No output is ever named FILES.BBS or
// AREA.DAT: a configuration that lost its listing-file line names an
// area's list as the listing, and such a file is refused (told to notices,
// null), whether it is there or not.
class CreatingOpener final : public OutputOpener {
 public:
  explicit CreatingOpener(host::FileSystem& fs, std::optional<text::CodePage> utf8_from = std::nullopt)
      : fs_(fs), utf8_from_(std::move(utf8_from)) {}
  std::unique_ptr<host::Output> open(OutputKind kind, const std::string& name, std::uint64_t, std::string_view,
                                     host::OutputNotices& notices) override {
    if (!name.empty() && host::named_like_an_input(fs_.host_name(name))) {
      using Kind = host::OutputNotice::Kind;
      notices.notice({there(name) ? Kind::refused_list : Kind::refused_new_list, name, {}});
      return nullptr;
    }
    switch (output_row(kind).creation) {
      case Creation::text: return in_utf8(fs_.create(name, notices));
      case Creation::raw_last: return fs_.create_last(name, notices);
      case Creation::raw: break;
    }
    return fs_.create(name, notices);
  }
  std::unique_ptr<host::SiteDirectory> open_site(const std::string& dir, int& error,
                                                 host::OutputNotices& notices) override {
    host::SiteOpening opening = fs_.open_site(dir, notices);
    error = opening.error;
    return std::move(opening.site);
  }
  // The site's index links to its pages: it goes in place after them.
  std::unique_ptr<host::Output> open_page(host::SiteDirectory& site, OutputKind kind, const std::string& leaf,
                                          const std::string& name, host::OutputNotices& notices) override {
    return site.create_page(leaf, name, output_row(kind).creation == Creation::raw_last, notices);
  }

 private:
  // True when name is a file already, in whatever letter case it is there.
  bool there(const std::string& name) {
    const std::string path = fs_.full_path(name);
    const std::size_t slash = path.rfind('/');
    host::FileFacts facts;
    return fs_.open_directory(path.substr(0, slash + 1))->lookup(path.substr(slash + 1), facts);
  }

  std::unique_ptr<host::Output> in_utf8(std::unique_ptr<host::Output> file) const {
    if (utf8_from_ && file) return std::make_unique<text::Utf8Output>(std::move(file), *utf8_from_);
    return file;
  }

  host::FileSystem& fs_;
  std::optional<text::CodePage> utf8_from_;
};

}  // namespace talvo::driver
