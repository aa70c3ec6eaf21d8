// A read that fails part way through one of the run's files: what was read
// stays, the failure is told with its reason and counted, and a configuration
// read only in part replaces nothing.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "driver/console_report.h"
#include "driver/run.h"
#include "driver/run_context.h"
#include "support/area_dat_writer.h"
#include "support/e2e.h"
#include "support/memory_file_system.h"
#include "text/join.h"

namespace talvo::driver {
namespace {

using testing::area_dat;
using testing::area_fields;
using testing::crlf;

const std::string kConfig = crlf("OUT\n/I INC\n/B AREA.DAT\nbbs/files.bbs \"Listed\"\n");

// The run's files whole; each case cuts one short with a failing read.
void add_files(testing::MemoryFileSystem& fs) {
  fs.add("CFG", kConfig);
  fs.add("INC", crlf("Included first\nIncluded second\n"));
  fs.add("AREA.DAT", area_dat({area_fields("ONE", "dat1/", "From the area file"),
                               area_fields("TWO", "dat2/", "Second of the area file")}));
  fs.add("dat1/files.bbs", crlf("D1.ZIP   In area one\n"));
  fs.add_sized("dat1/D1.ZIP", 10, testing::utc(1995, 1, 2));
  fs.add("dat2/files.bbs", crlf("D2.ZIP   In area two\n"));
  fs.add_sized("dat2/D2.ZIP", 20, testing::utc(1995, 1, 2));
  fs.add("bbs/files.bbs", crlf("A.ZIP    First entry\nB.ZIP    Second entry\n"));
  fs.add_sized("bbs/A.ZIP", 30, testing::utc(1995, 1, 2));
  fs.add_sized("bbs/B.ZIP", 40, testing::utc(1995, 1, 2));
}

TEST(ReadErrors, WhatWasReadStaysAndTheFailureIsToldAndCounted) {
  struct Case {
    const char* file;
    std::string read_before;  // what the file gives before its read fails
    std::string told;
    int exit_code;  // under --strict
    const char* kept;  // in the listing
    const char* lost;  // not in the listing
  };
  const Case cases[] = {
      {"INC", crlf("Included first\n"), "Unable to read INC: Input/output error\n", kExitStrictFailure,
       "Included first", "Included second"},
      {"AREA.DAT", area_dat({area_fields("ONE", "dat1/", "From the area file")}),
       "Unable to read AREA.DAT: Input/output error\n", kExitStrictFailure, "D1.ZIP", "D2.ZIP"},
      {"bbs/files.bbs", crlf("A.ZIP    First entry\n"), "Unable to read bbs/files.bbs: Input/output error\n",
       kExitStrictFailure, "A.ZIP", "B.ZIP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    testing::MemoryFileSystem fs;
    add_files(fs);
    fs.file(c.file).content = c.read_before;
    fs.file(c.file).read_error = EIO;
    testing::MemoryConsole console;
    RunRequest request;
    request.config = "CFG";
    request.strict = true;
    EXPECT_EQ(run(console, fs, request), c.exit_code);
    EXPECT_NE(console.text().find(c.told), std::string::npos) << console.text();
    const std::string& listing = fs.written("OUT");
    EXPECT_NE(listing.find(c.kept), std::string::npos) << listing;
    EXPECT_EQ(listing.find(c.lost), std::string::npos) << listing;
    // The rest of the run goes on.
    EXPECT_NE(listing.find("Listed"), std::string::npos) << listing;
  }
}

TEST(ReadErrors, AConfigurationReadInPartReplacesNothing) {
  struct Case {
    std::string read_before;
    const char* staged;  // what the listing was given, "" for none made
  };
  const Case cases[] = {
      // Failed past the first buffer, after an area was listed: it is not put in place.
      {crlf(text::join({"OUT\nbbs/files.bbs \"Listed\"\n", std::string(70000, ';'), "\n"})), "A.ZIP"},
      // Failed within the first buffer, which holds the listing-file line.
      {crlf("OUT\nbbs/files.bbs \"Listed\"\n"), ""},
      // Failed before the listing-file line: nothing is created.
      {crlf("/T\n"), ""},
      // Failed at once.
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.read_before.substr(0, 40));
    testing::MemoryFileSystem fs;
    add_files(fs);
    fs.file("CFG").content = c.read_before;
    fs.file("CFG").read_error = EIO;
    testing::MemoryConsole console;
    RunRequest request;
    request.config = "CFG";
    EXPECT_EQ(run(console, fs, request), kExitWriteFailure);
    EXPECT_NE(console.text().find("Unable to read CFG: Input/output error\n"), std::string::npos) << console.text();
    EXPECT_EQ(console.text().find("not available"), std::string::npos) << console.text();
    EXPECT_EQ(fs.written("OUT"), "");
    if (*c.staged == '\0') {
      EXPECT_FALSE(fs.was_created("OUT"));
    } else {
      EXPECT_NE(fs.staged("OUT").find(c.staged), std::string::npos) << console.text();
    }
  }
}

}  // namespace
}  // namespace talvo::driver
