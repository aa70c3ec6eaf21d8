// A whole run on fuzzed files in memory: the bytes are cut at each 0x1E into
// the configuration file, a FILES.BBS (A/FILES.BBS), an included file
// (INC.TXT) and an area file (AREA.DAT). The run must end, with exit code 0
// or 1 (memory writes never fail), whatever the configuration asks for.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "driver/run.h"
#include "support/memory_file_system.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(bytes), size);
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (parts.size() < 3) {
    std::size_t cut = input.find('\x1e', start);
    if (cut == std::string::npos) break;
    parts.push_back(input.substr(start, cut - start));
    start = cut + 1;
  }
  parts.push_back(input.substr(start));
  parts.resize(4);

  talvo::testing::MemoryConsole console;
  talvo::testing::MemoryFileSystem fs;
  fs.add("cfg", parts[0]);
  fs.add("A/FILES.BBS", parts[1]);
  fs.add("INC.TXT", parts[2]);
  fs.add("AREA.DAT", parts[3]);
  fs.add_sized("A/ONE.ZIP", 1234, 0);
  fs.add_sized("A/BIG.ZIP", 5000000000LL, 1700000000);
  fs.add_sized("A/OLD.ZIP", 10, -2208988800LL);  // 1900
  fs.add_sized("A/FAR.ZIP", 10, 7258118400LL);   // 2200

  talvo::driver::RunRequest request;
  request.config = "cfg";
  int code = talvo::driver::run(console, fs, request);
  // Any ending a run may have; what is looked for is a crash or undefined
  // behaviour on the way.
  if (code != talvo::driver::kExitOk && code != talvo::driver::kExitStartFailure &&
      code != talvo::driver::kExitWriteFailure) {
    std::abort();
  }
  return 0;
}
