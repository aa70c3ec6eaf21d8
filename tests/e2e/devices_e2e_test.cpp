// Runs the built talvo binary with devices and kernel files where it reads
// and writes: a device is no list (it may never end), and an output never
// goes into the kernel's file systems or onto a device other than a
// terminal or the null device. The null device, the standard input and the
// descriptors the caller opened stay usable.
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/e2e.h"
#include "text/join.h"

namespace talvo::testing {
namespace {

void make_tree(const TempDir& dir) {
  dir.write("A/FILES.BBS", crlf("ONE.ZIP One\n"));
  dir.make_file("A/ONE.ZIP", 1, "2001-01-01 00:00");
}

// A device node of a driver that no kernel has (major 240 is kept for
// local use): opened by mistake, it would only fail.
bool make_device(const TempDir& dir, const std::string& name, mode_t kind) {
  return mknod((dir / name).c_str(), kind | 0666, makedev(240, 0)) == 0;
}

TEST(Devices, ADeviceOtherThanTheNullDeviceIsNoInput) {
  struct Case {
    const char* what;
    std::string config;  // the configuration's text; empty: the configuration is /dev/zero
    std::string told;    // the quiet line after the configuration's name; empty: nothing told
    int exit_code;       // with --strict
    bool block_device;   // needs a block device node BLK (root only)
  };
  const std::vector<Case> cases = {
      {"the configuration", "", ": Refusing to read /dev/zero: it is a device", 1, false},
      {"an include", "OUT.TXT\nA/FILES.BBS\n/I /dev/zero\n", ":3: Refusing to read /dev/zero: it is a device", 3,
       false},
      {"a list", "OUT.TXT\nC:\\dev\\zero \"Zero\"\nA/FILES.BBS\n",
       ":2: Refusing to read /dev/zero: it is a device", 3, false},
      {"an area file", "OUT.TXT\n/B /dev/zero\nA/FILES.BBS\n", ":2: Refusing to read /dev/zero: it is a device", 3,
       false},
      {"a block device", "OUT.TXT\nA/FILES.BBS\n/I BLK\n", ":3: Refusing to read BLK: it is a device", 3, true},
      {"the null device", "OUT.TXT\n/I /dev/null\nA/FILES.BBS\n", "", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    make_tree(dir);
    if (c.block_device && !(running_as_root() && make_device(dir, "BLK", S_IFBLK))) {
      std::cout << "skipped (needs root: makes a device node): " << c.what << "\n";
      continue;
    }
    const std::string config = c.config.empty() ? "/dev/zero" : "cfg";
    if (!c.config.empty()) dir.write("cfg", crlf(c.config));
    // Bounded: before devices were refused, reading /dev/zero never ended.
    RunResult quiet = run_shell("timeout 20 \"$TALVO\" --quiet --strict " + config, dir.path());
    EXPECT_EQ(quiet.exit_code, c.exit_code) << quiet.err;
    EXPECT_EQ(quiet.err, c.told.empty() ? std::string() : config + c.told + "\n");
    RunResult check = run_shell("timeout 20 \"$TALVO\" --check " + config, dir.path());
    const std::string findings = check.out + check.err;
    if (c.told.empty()) {
      EXPECT_EQ(check.exit_code, 0) << findings;
      EXPECT_NE(dir.read("OUT.TXT").find("ONE.ZIP"), std::string::npos);
    } else {
      const std::size_t colon = c.told.find(": ");
      EXPECT_NE(findings.find(config + c.told.substr(0, colon) + ": warning: " + c.told.substr(colon + 2) + "\n"),
                std::string::npos)
          << findings;
    }
  }
}

TEST(Devices, TheStandardInputNamedByNoNameIsIncluded) {
  TempDir dir;
  make_tree(dir);
  dir.write("cfg", crlf("OUT.TXT\nA/FILES.BBS\n/I\n/I /dev/null\n"));
  RunResult r = run_talvo({"--strict", "cfg"}, dir.path(), "UTC", "Included line\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(dir.read("OUT.TXT").find("Included line\r\n"), std::string::npos) << dir.read("OUT.TXT");
}

TEST(Devices, OutputsStayOutOfTheKernelAndOffTheDisks) {
  struct Case {
    const char* what;
    std::string output;  // --json's argument; BLK and CHR are device nodes made for the test
    std::string told;    // after "Refusing to write OUTPUT: "; empty: written
  };
  const std::string device = "it is a device, neither a terminal nor the null device";
  const std::vector<Case> cases = {
      {"a file of procfs", "/proc/self/comm", "it is on procfs, a file system of the kernel"},
      {"a new file on sysfs", "/sys/kernel/talvo.json", "it is on sysfs, a file system of the kernel"},
      {"a block device", "BLK", device},
      {"a character device", "CHR", device},
      {"the null device", "/dev/null", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    make_tree(dir);
    dir.write("cfg", crlf("OUT.TXT\nA/FILES.BBS\n"));
    const bool node = c.output == "BLK" || c.output == "CHR";
    if (node && !(running_as_root() && make_device(dir, c.output, c.output == "BLK" ? S_IFBLK : S_IFCHR))) {
      std::cout << "skipped (needs root: makes a device node): " << c.what << "\n";
      continue;
    }
    struct stat st;
    if (c.output.starts_with("/sys/") && stat("/sys/kernel", &st) != 0) {
      std::cout << "skipped (no sysfs here): " << c.what << "\n";
      continue;
    }
    RunResult r = run_talvo({"--quiet", "--json", c.output, "cfg"}, dir.path());
    RunResult check = run_talvo({"--check", "--json", c.output, "cfg"}, dir.path());
    const std::string findings = check.out + check.err;
    if (c.told.empty()) {
      EXPECT_EQ(r.exit_code, 0) << r.err;
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(check.exit_code, 0) << findings;
      continue;
    }
    const std::string refusal = text::join({"Refusing to write ", c.output, ": ", c.told, "\n"});
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_NE(r.err.find("cfg: " + refusal), std::string::npos) << r.err;
    EXPECT_FALSE(dir.exists("OUT.TXT"));
    EXPECT_EQ(check.exit_code, 1) << findings;
    EXPECT_NE(findings.find("cfg: warning: " + refusal), std::string::npos) << findings;
  }
}

}  // namespace
}  // namespace talvo::testing
