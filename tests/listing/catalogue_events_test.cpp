// The events that process hands to the run's writers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "listing/process.h"
#include "support/listing_run.h"
#include "support/e2e.h"
#include "support/memory_file_system.h"
#include "text/join.h"

namespace talvo::listing {
namespace {

using testing::crlf;
using testing::MemoryFileSystem;
using testing::utc;

// Writes each event it takes as one line of text.
class RecordingWriter : public CatalogueWriter {
 public:
  explicit RecordingWriter(std::vector<std::string>& log) : log_(log) {}
  void area_begin(const Settings&, InputText title, std::string_view filesbbs) override {
    log_.push_back("area " + std::string(title.text) + " " + std::string(filesbbs));
  }
  void file_entry(const Settings&, const FileEntry& e) override {
    const std::string found =
        e.found ? text::join({" ", std::to_string(e.size), " ", std::to_string(e.date.year)}) : "";
    log_.push_back(text::join({e.found ? "file " : "missing ", e.name, " [", e.description, "]", found}));
  }
  void line(const Settings&, const CatalogueLine& l) override {
    static const char* const kinds[] = {"other", "continuation", "literal", "included"};
    std::string text = std::string(kinds[static_cast<int>(l.kind)]) + " [" + std::string(l.text) + "]";
    if (l.kind == LineKind::continuation) text += " adds [" + std::string(l.description) + "]";
    log_.push_back(text);
  }
  void area_end(const Settings&, std::uint64_t files, text::ByteTotal bytes) override {
    log_.push_back(text::join({"end ", std::to_string(files), " ", text::total_text(bytes)}));
  }
  void grand_total(const Settings&, std::uint64_t, text::ByteTotal) override {}
  void run_end(const Settings&, const RunTotals&) override {}
  bool close() override { return true; }

 private:
  std::vector<std::string>& log_;
};

class EventsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
    r.open_listing("OUT");
    r.writers.add(std::make_unique<RecordingWriter>(log));
  }
  testing::ListingRun r;
  MemoryFileSystem& fs = r.fs;
  Settings& settings = r.settings;
  std::vector<std::string> log;
};

// Lines that go on with the entry above: marked with '|' or '+' after
// blanks, or indented to the entry's description column; only right after an
// entry or another continuation.
TEST_F(EventsTest, ContinuationLines) {
  struct Case {
    std::string list;
    std::vector<std::string> events;
  };
  const std::vector<Case> cases = {
      {"A.ZIP  first\n       | second\n +third\n  |\n",
       {"missing A.ZIP [first]", "continuation [       | second] adds [second]", "continuation [ +third] adds [third]",
        "continuation [  |] adds []"}},
      // Indented to the description column (7) or beyond; fewer blanks are no continuation.
      {"A.ZIP  first\n       second\n          third\n      fourth\n",
       {"missing A.ZIP [first]", "continuation [       second] adds [second]",
        "continuation [          third] adds [third]", "other [      fourth]"}},
      // Only right after an entry or a continuation: an other line breaks the chain.
      {"A.ZIP  first\n\n       | lost\nheading\n       | lost too\n",
       {"missing A.ZIP [first]", "other []", "other [       | lost]", "other [heading]", "other [       | lost too]"}},
      // A mark in the first column, or blanks alone, continue nothing; an entry
      // without a description has no column to reach.
      {"A.ZIP  first\n| not\nB.ZIP\n        \n        words\n   | yes\n",
       {"missing A.ZIP [first]", "other [| not]", "missing B.ZIP []", "other [        ]", "other [        words]",
        "other [   | yes]"}},
      {"B.ZIP\n   | yes\n", {"missing B.ZIP []", "continuation [   | yes] adds [yes]"}},
  };
  for (const Case& c : cases) {
    log.clear();
    fs.add("/A/FILES.BBS", crlf(c.list));
    r.process("/A/FILES.BBS", "/A/", "");
    std::vector<std::string> expected = {"area  /A/FILES.BBS"};
    expected.insert(expected.end(), c.events.begin(), c.events.end());
    expected.push_back("end 0 0");
    EXPECT_EQ(log, expected) << c.list;
  }
}

// The text listing copies continuation lines like any other line: with /A only.
TEST_F(EventsTest, TextListingKeepsContinuationsAsOtherLines) {
  fs.add("/A/FILES.BBS", crlf("A.ZIP  first\n       | second\n"));
  fs.add_sized("/A/A.ZIP", 5, utc(2020, 1, 2));
  r.process("/A/FILES.BBS", "/A/", "");
  settings.allmode = true;
  r.process("/A/FILES.BBS", "/A/", "");
  EXPECT_EQ(fs.staged("OUT"), crlf("A.ZIP               5 02-01-20  first\n"
                                    "A.ZIP               5 02-01-20  first\n       | second\n"));
}

// A new-files selection: the writers of what is shown get an area only with
// its first new file, never a missing or old file or the list's other lines,
// and the continuations of shown entries alone; the report gets everything.
TEST_F(EventsTest, NewFilesSelection) {
  fs.add("/A/FILES.BBS", crlf("Heading\nOLD.ZIP old\n  | old more\nNEW.ZIP new\n  | new more\nGONE.ZIP gone\n"));
  fs.add_sized("/A/OLD.ZIP", 1, utc(2020, 5, 31));
  fs.add_sized("/A/NEW.ZIP", 2, utc(2020, 6, 1));
  fs.add("/B/FILES.BBS", crlf("OLD.ZIP old\nGONE.ZIP gone\n"));
  fs.add_sized("/B/OLD.ZIP", 1, utc(2019, 1, 1));
  settings.selectnew = true;
  settings.since.year = 2020;
  settings.since.month = 6;
  settings.since.day = 1;
  settings.offline = settings.allmode = true;
  r.open_report("EXC");
  r.process("/A/FILES.BBS", "/A/", "A");
  r.process("/B/FILES.BBS", "/B/", "B");
  EXPECT_EQ(log, (std::vector<std::string>{"area A /A/FILES.BBS", "file NEW.ZIP [new] 2 2020",
                                           "continuation [  | new more] adds [new more]", "end 1 2"}));
  EXPECT_EQ(fs.staged("OUT"), crlf("\n\n-------\n   A\n-------\n\nNEW.ZIP             2 01-06-20  new\n  | new more\n"));
  EXPECT_EQ(fs.staged("EXC"), crlf("\n\n-------\n   A\n-------\n\nHeading\n  | old more\n  | new more\n"
                                    "GONE.ZIP               Offline  gone\n"
                                    "\n\n-------\n   B\n-------\n\nGONE.ZIP               Offline  gone\n"));
  EXPECT_EQ(r.totals.areas, 1u);
  EXPECT_EQ(r.totals.files, 1u);
  EXPECT_EQ(r.totals.bytes, 2);
  EXPECT_EQ(r.totals.missing, 2u);
}

// Counts the lookups of the directories it opens.
class CountingFileSystem : public MemoryFileSystem {
 public:
  class Directory : public host::AreaDirectory {
   public:
    Directory(std::unique_ptr<host::AreaDirectory> inner, int& lookups) : inner_(std::move(inner)), lookups_(lookups) {}
    bool lookup(const std::string& name, host::FileFacts& facts) override {
      ++lookups_;
      return inner_->lookup(name, facts);
    }
    bool lookup_plain(const std::string& name, host::FileFacts& facts) override { return lookup(name, facts); }
    // Looked in on one thread only, with no hints and no path of its own.
    std::unique_ptr<host::AreaDirectory> another() override { return nullptr; }
    void will_look_up(const std::string&, unsigned) override {}
    std::string host_path() const override { return {}; }

   private:
    std::unique_ptr<host::AreaDirectory> inner_;
    int& lookups_;
  };
  std::unique_ptr<host::AreaDirectory> open_directory(const std::string& dir) override {
    return std::make_unique<Directory>(MemoryFileSystem::open_directory(dir), lookups);
  }
  int lookups = 0;
};

TEST(Events, EachFileIsLookedUpOnceWhateverTheWriters) {
  CountingFileSystem fs;
  testing::ListingRun r(&fs);
  r.open_listing("OUT");
  r.open_report("EXC");
  r.settings.offline = true;
  std::vector<std::string> first, second;
  r.writers.add(std::make_unique<RecordingWriter>(first));
  r.writers.add(std::make_unique<RecordingWriter>(second));
  fs.add("/A/FILES.BBS", crlf("A.ZIP a\nGONE.ZIP gone\n"));
  fs.add_sized("/A/A.ZIP", 1, utc(2020, 1, 1));
  r.process("/A/FILES.BBS", "/A/", "T");
  EXPECT_EQ(fs.lookups, 2);
  EXPECT_EQ(first.size(), 4u);
  EXPECT_EQ(first, second);
}

}  // namespace
}  // namespace talvo::listing
