#include "listing/process.h"

#include "host/local_date.h"

namespace talvo::listing {

namespace {

// What an area's listing remembers between two lines of its FILES.BBS.
struct AreaProgress {
  bool continuable = false;  // the line before was a file entry or a continuation
  std::size_t column = 0;    // where the description of that entry began; 0: it had none
  bool entry_shown = false;  // that entry is shown
};

// A line that goes on with the description of the entry above, as lists write
// them: blanks, then a '|' or '+' mark (and one blank after it); or blanks
// that reach at least the column where the entry's description began, then
// text. words is set to what the line adds to the description.
bool is_continuation(std::string_view line, std::size_t column, std::string_view& words) {
  std::size_t blanks = line.find_first_not_of(' ');
  if (blanks == 0 || blanks == std::string_view::npos) return false;
  if (line[blanks] == '|' || line[blanks] == '+') {
    words = line.substr(blanks + 1);
    if (!words.empty() && words.front() == ' ') words.remove_prefix(1);
    return true;
  }
  if (column == 0 || blanks < column) return false;
  words = line.substr(blanks);
  return true;
}

bool is_new(const Settings& settings, const host::DateTime& date) { return host::on_or_after(date, settings.since); }

class AreaListing {
 public:
  AreaListing(const Settings& settings, Outputs& outputs, InputText title, std::string_view path,
              std::string_view directory, host::LocalDates& dates)
      : settings_(settings), outputs_(outputs), title_(title), path_(path), directory_(directory), dates_(dates) {}

  void begin() {
    if (settings_.selectnew) {
      outputs_.emit(Audience::report_only, [&](CatalogueWriter& w) { w.area_begin(settings_, title_, path_); });
    } else {
      show();
    }
  }

  void line(const AreaLine& line) {
    if (!line.text.empty()) totals_.has_text = true;
    if (line.entry) {
      totals_.names_a_file = true;
      file_entry(line);
    } else {
      other_line(line.text, line.utf8);
    }
  }

  AreaTotals end() {
    // An area that shows no file is left out of every output but the report.
    Audience to = totals_.shown ? Audience::every : Audience::report_only;
    outputs_.emit(to, [&](CatalogueWriter& w) { w.area_end(settings_, totals_.files, totals_.bytes); });
    return totals_;
  }

 private:
  // The area reaches the outputs of what is shown: at once, or under a
  // new-files selection with its first shown file.
  void show() {
    totals_.shown = true;
    Audience to = settings_.selectnew ? Audience::shown : Audience::every;
    outputs_.emit(to, [&](CatalogueWriter& w) { w.area_begin(settings_, title_, path_); });
  }

  void file_entry(const AreaLine& line) {
    FileEntry entry;
    entry.name = line.name;
    entry.description = line.description;
    entry.utf8 = line.utf8;
    progress_.continuable = true;
    progress_.column = entry.description.empty() ? 0 : line.text.size() - entry.description.size();
    entry.found = line.found;

    if (!entry.found) {
      ++totals_.missing;
      if (totals_.directory_error == 0) totals_.directory_error = line.facts.directory_error;
      if (line.facts.lookup_error != 0 && totals_.unseen++ == 0) {
        totals_.first_unseen = line.name;
        totals_.unseen_error = line.facts.lookup_error;
      }
      if (line.facts.outside && totals_.outside++ == 0) totals_.first_outside = line.name;
      // A new-files listing shows no missing file; the report still takes it.
      progress_.entry_shown = !settings_.selectnew;
      if (settings_.selectnew) {
        outputs_.emit(Audience::report_only, [&](CatalogueWriter& w) { w.file_entry(settings_, entry); });
        return;
      }
      if (settings_.offline) ++totals_.offline;
      outputs_.emit(Audience::every, [&](CatalogueWriter& w) { w.file_entry(settings_, entry); });
      return;
    }
    entry.size = line.facts.size;
    entry.mtime = line.facts.mtime;
    entry.date = dates_.of(line.facts.mtime);
    progress_.entry_shown = !settings_.selectnew || is_new(settings_, entry.date);
    if (!progress_.entry_shown) return;
    url_.clear();
    if (!settings_.download_links.empty() &&
        append_download_url(url_, settings_.download_links, directory_,
                            line.facts.disk_name.empty() ? line.name : std::string_view(line.facts.disk_name))) {
      entry.url = url_;
    }
    if (!totals_.shown) show();
    totals_.bytes += entry.size;
    ++totals_.files;
    outputs_.emit(Audience::every, [&](CatalogueWriter& w) { w.file_entry(settings_, entry); });
  }

  // Any other line. Under a new-files selection the outputs of what is shown
  // take only the continuations of shown entries: the other lines of a list
  // speak of the whole list, not of its new files.
  void other_line(std::string_view text, bool utf8) {
    CatalogueLine line;
    line.text = text;
    line.utf8 = utf8;
    if (progress_.continuable && is_continuation(line.text, progress_.column, line.description)) {
      line.kind = LineKind::continuation;
    } else {
      progress_.continuable = false;
    }
    bool shown = !settings_.selectnew || (line.kind == LineKind::continuation && progress_.entry_shown);
    outputs_.emit(shown ? Audience::every : Audience::report_only,
                  [&](CatalogueWriter& w) { w.line(settings_, line); });
  }

  const Settings& settings_;
  Outputs& outputs_;
  InputText title_;
  std::string_view path_;
  std::string_view directory_;  // the area's directory on the host, for download links
  host::LocalDates& dates_;
  std::string url_;             // the entry's download link, reused from entry to entry
  AreaProgress progress_;
  AreaTotals totals_;
};

}  // namespace

AreaPaths host_paths(host::FileSystem& fs, const std::string& list, const std::string& dir) {
  AreaPaths paths{fs.host_name(list), fs.host_name(dir)};
  if (paths.dir.empty() || paths.dir.back() != '/') paths.dir.push_back('/');
  return paths;
}

AreaTotals process(const Settings& settings, Outputs& outputs, AreaSource& source, InputText title,
                   std::string_view path, host::LocalDates& dates) {
  AreaListing area(settings, outputs, title, path, source.directory_path(), dates);
  area.begin();
  AreaLine line;
  while (source.next(line)) area.line(line);
  return area.end();
}

}  // namespace talvo::listing
