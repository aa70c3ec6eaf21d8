// The area file reader and the area selection on any AREA.DAT bytes. The
// input's first line is the area-file parameter line without its slash (for
// example "B AREA.DAT * * SYSOP"); the rest is the area file. Every scan must
// end, every text must stay within its field, and the selection must list
// only what the reader reads.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "areas/area_scan.h"
#include "areas/area_file.h"
#include "driver/parameter_lines.h"
#include "support/area_run.h"
#include "support/memory_file_system.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

// Reads every record the way the selection does; gives the count.
unsigned scan(talvo::host::FileSystem& fs) {
  using namespace talvo::areas;
  AreaFileReader reader;
  reader.areafilename = "AREA.DAT";
  check(open_area_file(reader, fs));
  RawAreaRecord buffer;
  AreaRecord area;
  unsigned count = 0;
  while (read_area_record(reader, static_cast<std::uint16_t>(count + 1), buffer)) {
    ++count;
    check(count <= 65535);
    decode_area_record(buffer, area);
    check(area.name.size() <= 40 && area.farea.filepath.size() <= 80 && area.farea.filesbbs.size() <= 80 &&
          area.farea.fileinfo.size() <= 80);
    check(area.filekeys.size() == 32);
  }
  check(!reader.areafile);  // a scan that ended holds no file open
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(bytes), size);
  std::size_t cut = input.find('\n');
  std::string line = cut == std::string::npos ? input : input.substr(0, cut);
  if (line.size() > 255) line.resize(255);
  std::string area_file = cut == std::string::npos ? std::string() : input.substr(cut + 1);

  talvo::testing::AreaRun r;
  talvo::testing::MemoryFileSystem& fs = r.fs;
  fs.add("AREA.DAT", area_file);
  fs.add("A/FILES.BBS", "ONE.ZIP one\r\nGONE.ZIP gone\r\n");
  fs.add_sized("A/ONE.ZIP", 1, 0);
  const unsigned records = scan(fs);
  r.open_listing("OUT.TXT");
  talvo::driver::list_area_file(r.run, line);

  // The scan that line makes, on its own: it selects no more areas than the
  // reader reads, and holds no file at its end.
  using namespace talvo::areas;
  const Selection choice = read_selection(line);
  AreaFileScan scan(choice);
  unsigned selected = 0;
  if (choice.level_known() && scan.open(fs)) {
    SelectedArea area;
    for (ScanStep step; (step = scan.next(area)) != ScanStep::end;) selected += step == ScanStep::area;
    check(!scan.is_open());
  }
  check(selected <= records || choice.path != "AREA.DAT");
  check(r.totals.areas <= selected);
  return 0;
}
