#include "driver/run.h"
#include "host/ascii_case.h"
#include "text/utf8_judge.h"

namespace talvo::driver {

namespace {

// How the encoding of each text file is found.
text::Utf8Detection detection_of(const Options& options, const text::CodePage& codepage) {
  if (codepage.is_utf8()) return text::Utf8Detection::always;
  return options.no_utf8_detection ? text::Utf8Detection::mark_only : text::Utf8Detection::by_content;
}

// --title in UTF-8: judged as a file is, since it comes from the same
// operator's terminal or script.
std::string title_in_utf8(const std::string& title, const text::CodePage& codepage, text::Utf8Detection detection) {
  if (detection == text::Utf8Detection::by_content && text::reads_as_utf8(title)) return title;
  return codepage.to_utf8(title);
}

}  // namespace

RunRequest request_from(const Options& options, const text::CodePage& codepage, std::int64_t started,
                        const std::function<std::string(const std::string&)>& on_disk) {
  RunRequest request;
  request.config = options.config;
  request.started = started;
  request.outputs = options.outputs;
  for (const DriveArgument& drive : options.drive_arguments) request.mapped_drives.push_back(host::ascii_upper(drive.letter));
  if (options.since || options.days) {
    request.settings.selectnew = true;
    request.settings.since = options.since ? *options.since : host::days_before(started, *options.days);
  }
  // Counted as --days counts: files of that first day on are new.
  if (options.new_days > 0) request.new_from = host::days_before(started, options.new_days);
  request.detection = detection_of(options, codepage);
  request.title = title_in_utf8(options.title, codepage, request.detection);
  request.feed_url = options.feed_url;
  request.settings.full_descriptions = options.full_descriptions;
  request.settings.date_format = options.date_format;
  request.settings.utf8_text = options.utf8 || codepage.is_utf8();
  request.strict = options.strict;
  request.quiet = options.quiet;
  request.codepage = codepage;
  // DIR is compared with the files' paths as the run reaches them: drives
  // mapped, made absolute and letter case matched to the disk alike.
  for (const Options::UrlArgument& url : options.urls) {
    std::string dir = on_disk(url.dir);
    if (dir.empty() || dir.back() != '/') dir.push_back('/');
    request.settings.download_links.push_back({std::move(dir), url.url});
  }
  return request;
}

}  // namespace talvo::driver
