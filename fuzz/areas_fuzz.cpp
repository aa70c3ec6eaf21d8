// The area file reader and the area selection on any AREA.DAT bytes. The
// input's first line is the area-file parameter line without its slash (for
// example "B AREA.DAT * * SYSOP"); the rest is the area file. Every scan must
// end, every text must stay within its field, and the selection must list
// only what the reader reads.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "areas/listareas.h"
#include "areas/maxarea.h"
#include "driver/run_state.h"
#include "support/memory_file_system.h"
#include "support/string_output.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

// Reads every record the way the selection does; gives the count.
unsigned scan(talvo::host::FileSystem& fs) {
  using namespace talvo::areas;
  maxarea reader;
  reader.areafilename = "AREA.DAT";
  check(openmaxareas(reader, fs));
  areabuftype buffer;
  areatype area;
  unsigned count = 0;
  while (getmaxarea(reader, static_cast<std::uint16_t>(count + 1), buffer)) {
    ++count;
    check(count <= 65535);
    convertmaxarea(buffer, area);
    check(area.name.size() <= 40 && area.farea.filepath.size() <= 80 && area.farea.filesbbs.size() <= 80 &&
          area.farea.fileinfo.size() <= 80 && area.marea.origin.size() <= 62 && area.msgmenuname.size() <= 13 &&
          area.filemenuname.size() <= 13);
    check(area.filekeys.size() == 32 && area.msgkeys.size() == 32);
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

  talvo::testing::MemoryConsole console;
  talvo::testing::MemoryFileSystem fs;
  fs.add("AREA.DAT", area_file);
  fs.add("A/FILES.BBS", "ONE.ZIP one\r\nGONE.ZIP gone\r\n");
  fs.add_sized("A/ONE.ZIP", 1, 0);
  const unsigned records = scan(fs);

  talvo::driver::RunState state(console, fs);
  auto listing = std::make_unique<talvo::testing::StringOutput>();
  talvo::testing::StringOutput& out = *listing;
  state.outputfilename = "OUT.TXT";
  state.outputfile = std::move(listing);
  talvo::areas::listareas(state, line);
  check(state.areafile.numareas <= records || state.areafile.areafilename != "AREA.DAT");
  check(state.areacount <= state.areafile.numareas);
  check(!state.areafile.areafile);
  (void)out;
  return 0;
}
