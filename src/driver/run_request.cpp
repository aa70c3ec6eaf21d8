#include "driver/run.h"

namespace talvo::driver {

RunRequest request_from(const Options& options, const host::CodePage& codepage, std::int64_t started,
                        const std::function<std::string(const std::string&)>& on_disk) {
  RunRequest request;
  request.config = options.config;
  request.started = started;
  request.outputs = options.outputs;
  for (const DriveArgument& drive : options.drive_arguments) request.mapped_drives.push_back(host::fold(drive.letter));
  if (options.since || options.days) {
    request.settings.selectnew = true;
    request.settings.since = options.since ? *options.since : host::days_before(started, *options.days);
  }
  // Counted as --days counts: files of that first day on are new.
  if (options.new_days > 0) request.new_from = host::days_before(started, options.new_days);
  request.title = options.title;
  request.feed_url = options.feed_url;
  request.settings.full_descriptions = options.full_descriptions;
  request.settings.date_format = options.date_format;
  request.settings.utf8_text = codepage.is_utf8();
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
