#include "listing/area_source.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

#include "support/e2e.h"
#include "support/memory_file_system.h"
#include "text/join.h"

namespace talvo::listing {
namespace {

using testing::crlf;
using testing::MemoryFileSystem;

// A list of n entries (every seventh missing, every fifth named with a
// backslash into a subdirectory), with other lines between them, so that it
// spans several chunks of names and of lines.
void add_area(MemoryFileSystem& fs, const std::string& dir, int n) {
  std::string list = "Header line\n\n";
  for (int i = 0; i < n; ++i) {
    std::string name = text::join({"F", std::to_string(i), ".ZIP"});
    if (i % 5 == 0) name = "SUB\\" + name;
    list += name + text::join({"  file number ", std::to_string(i), "\n"});
    if (i % 3 == 0) list += "   | more about it\n";
    if (i % 7 == 6) continue;
    std::string on_disk = name;
    if (i % 5 == 0) on_disk = "SUB/" + on_disk.substr(4);
    fs.add_sized(dir + on_disk, 100 + i, 86400 * (i + 1));
  }
  fs.add(dir + "FILES.BBS", crlf(list));
}

// What a source yields, one line of text per line of the list.
std::vector<std::string> drain(AreaSource& source) {
  std::vector<std::string> yielded;
  AreaLine line;
  while (source.next(line)) {
    std::string text(line.text);
    if (line.entry) {
      text += " | " + std::string(line.name);
      text += line.found ? text::join({" ", std::to_string(line.facts.size), " "}) + std::to_string(line.facts.mtime) : " missing";
    }
    yielded.push_back(text);
  }
  return yielded;
}

std::vector<std::string> yielded_by(MemoryFileSystem& fs, LookupPool* pool, const std::string& dir,
                                    NameStyle filestyle = NameStyle::dos) {
  std::unique_ptr<AreaSource> source = AreaSource::open(fs, pool, dir + "FILES.BBS", dir, filestyle);
  EXPECT_NE(source, nullptr);
  return source ? drain(*source) : std::vector<std::string>();
}

// However the lookups run (on the caller's thread, on one or three pool
// threads, for an area opened ahead of its turn, with no thread to be had),
// a source yields the same lines, names and lookups in the same order.
TEST(AreaSource, EveryWayOfLookingUpYieldsTheSame) {
  for (int entries : {0, 1, 255, 256, 700, 2000}) {
    SCOPED_TRACE(entries);
    MemoryFileSystem fs;
    add_area(fs, "/A/", entries);
    const std::vector<std::string> expected = yielded_by(fs, nullptr, "/A/");
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(2 + entries + (entries + 2) / 3));
    for (unsigned threads : {1u, 3u}) {
      LookupPool pool(threads);
      EXPECT_EQ(yielded_by(fs, &pool, "/A/"), expected) << threads << " threads";
      std::unique_ptr<AreaSource> ahead = AreaSource::open_ahead(fs, &pool, "/A/FILES.BBS", "/A/", NameStyle::dos);
      ASSERT_NE(ahead, nullptr);
      EXPECT_EQ(drain(*ahead), expected) << threads << " threads, opened ahead";
    }
    LookupPool none(3, [](std::thread&, std::function<void()>) { return false; });
    EXPECT_EQ(yielded_by(fs, &none, "/A/"), expected) << "no thread could be started";
  }
}

TEST(AreaSource, NamesFollowTheNameStyle) {
  MemoryFileSystem fs;
  fs.add("/A/FILES.BBS", crlf("longfilename.text  notes\nARCHIVE.TAR.GZ  two dots\nNOEXT no entry\n"));
  fs.add_sized("/A/longfile.tex", 1, 0);
  fs.add_sized("/A/ARCHIVE.TAR.GZ", 2, 0);
  EXPECT_EQ(yielded_by(fs, nullptr, "/A/", NameStyle::dos),
            (std::vector<std::string>{"longfilename.text  notes | longfile.tex 1 0",
                                      "ARCHIVE.TAR.GZ  two dots | ARCHIVE.TAR missing", "NOEXT no entry"}));
  EXPECT_EQ(yielded_by(fs, nullptr, "/A/", NameStyle::as_written),
            (std::vector<std::string>{"longfilename.text  notes | longfilename.text missing",
                                      "ARCHIVE.TAR.GZ  two dots | ARCHIVE.TAR.GZ 2 0", "NOEXT no entry"}));
}

// Where an entry's name and description begin and end, read alone and
// through the lookup threads alike.
TEST(AreaSource, LinesSplitIntoNameAndDescription) {
  const struct {
    const char* line;
    const char* yielded;  // [name] [description], or the line when it is no entry
  } cases[] = {
      {"A.ZIP desc", "[A.ZIP] [desc]"},
      {"A.ZIP  two  blanks ", "[A.ZIP] [two  blanks ]"},
      {"A.ZIP;note", "[A.ZIP] []"},
      {"A.ZIP   ;note", "[A.ZIP] []"},
      {"A.ZIP desc ; not a note", "[A.ZIP] [desc ; not a note]"},
      {"A.ZIP    ", "[A.ZIP] []"},
      {"A.ZIP", "[A.ZIP] []"},
      {"a.zip lower", "[a.zip] [lower]"},
      {"LONGNAME1.TEXT cut", "[LONGNAME.TEX] [cut]"},
      {"NAME.X.Y two dots", "[NAME.X.Y] [two dots]"},
      {"NAME;X.Y no dot before the ';'", "NAME;X.Y no dot before the ';'"},
      {"noext desc", "noext desc"},
      // Names walked sixteen bytes at a time: ends and dots in either block.
      {"NOEXTENSIONHERE b.c in the words", "NOEXTENSIONHERE b.c in the words"},
      {"ABCDEFGHIJKLMNOPQ.Z past sixteen", "[ABCDEFGH.Z] [past sixteen]"},
      {"ABCDEFGHIJK.ZIP;no words", "[ABCDEFGH.ZIP] []"},
      {"ABCDEFGHIJKLMNOPQRS;X.Y after the ';'", "ABCDEFGHIJKLMNOPQRS;X.Y after the ';'"},
      {"AB.CDEFGHIJKLMNOPQRSTU.V two blocks", "[AB.CDE] [two blocks]"},
      {"ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOP"},
      {";A.ZIP comment", ";A.ZIP comment"},
      {" A.ZIP indented", " A.ZIP indented"},
      {"\"Q N\";x", "[Q N] []"},
      {"\"Q N\"   d e", "[Q N] [d e]"},
      {"\"Q N\"", "[Q N] []"},
  };
  std::string list;
  std::vector<std::string> expected;
  for (const auto& c : cases) {
    list += std::string(c.line) + "\n";
    expected.push_back(c.yielded);
  }
  MemoryFileSystem fs;
  fs.add("/A/FILES.BBS", crlf(list));
  auto drain_split = [](AreaSource& source) {
    std::vector<std::string> yielded;
    AreaLine line;
    while (source.next(line)) {
      yielded.push_back(line.entry ? text::join({"[", line.name, "] [", line.description, "]"}) : std::string(line.text));
    }
    return yielded;
  };
  std::unique_ptr<AreaSource> alone = AreaSource::open(fs, nullptr, "/A/FILES.BBS", "/A/", NameStyle::dos);
  EXPECT_EQ(drain_split(*alone), expected);
  LookupPool pool(2);
  std::unique_ptr<AreaSource> ahead = AreaSource::open_ahead(fs, &pool, "/A/FILES.BBS", "/A/", NameStyle::dos);
  ASSERT_NE(ahead, nullptr);
  EXPECT_EQ(drain_split(*ahead), expected);
}

// A name is looked up as it stands, without the checks for a directory part
// or a NUL, only when it holds no '\\', '/' or NUL: such a byte is found at
// any place in a name, in the first block of sixteen bytes or later; and
// every other name is looked up so.
TEST(AreaSource, OnlyNamesWithoutSeparatorsOrNulAreLookedUpAsTheyStand) {
  std::string list;
  unsigned plain_names = 0;
  unsigned entries = 0;
  for (std::size_t at = 1; at < 40; ++at) {
    for (char special : {'\\', '/', '\0', 'x'}) {
      std::string name(at, 'N');
      name += special;
      name += "M.ZIP";
      list += name + " words\n";
      ++entries;
      if (special == 'x') ++plain_names;
    }
  }
  MemoryFileSystem fs;
  fs.add("/A/FILES.BBS", crlf(list));
  unsigned ways = 0;
  auto count_entries = [&](AreaSource& source) {
    unsigned yielded = 0;
    AreaLine line;
    while (source.next(line)) yielded += line.entry ? 1 : 0;
    ++ways;
    return yielded;
  };
  std::unique_ptr<AreaSource> alone = AreaSource::open(fs, nullptr, "/A/FILES.BBS", "/A/", NameStyle::as_written);
  EXPECT_EQ(count_entries(*alone), entries);
  for (unsigned threads : {1u, 3u}) {
    LookupPool pool(threads);
    std::unique_ptr<AreaSource> pooled = AreaSource::open(fs, &pool, "/A/FILES.BBS", "/A/", NameStyle::as_written);
    EXPECT_EQ(count_entries(*pooled), entries) << threads << " threads";
  }
  EXPECT_EQ(fs.false_plain_lookups(), 0u);
  EXPECT_EQ(fs.plain_lookups(), plain_names * ways);
}

// Quoted names, and lines that open a quote and never close it, across
// many chunks: every way of looking up yields the same names and
// descriptions and finds the same unclosed lines.
TEST(AreaSource, QuotedNamesEveryWayOfLookingUp) {
  MemoryFileSystem fs;
  std::string list;
  std::vector<std::uint64_t> unclosed;
  std::uint64_t lines = 0;
  for (int i = 0; i < 1500; ++i) {
    const std::string n = std::to_string(i);
    if (i % 3 == 0) {
      list += text::join({"\"Long name ", n, "\"  quoted ", n, "\n"});
      if (i % 2 == 0) fs.add_sized(text::join({"/A/Long name ", n}), i, 0);
    } else {
      list += text::join({"F", n, ".ZIP  plain ", n, "\n"});
    }
    ++lines;
    if (i % 97 == 5) {
      list += text::join({"\"never closed ", n, "\n"});
      unclosed.push_back(++lines);
    }
  }
  fs.add("/A/FILES.BBS", crlf(list));

  // Each line as yielded: its name, description and lookup.
  auto drain_described = [](AreaSource& source) {
    std::vector<std::string> yielded;
    AreaLine line;
    while (source.next(line)) {
      yielded.push_back(line.entry ? text::join({"[", line.name, "] [", line.description, "] ",
                                                 line.found ? std::to_string(line.facts.size) : "missing"})
                                   : std::string(line.text));
    }
    return yielded;
  };
  std::unique_ptr<AreaSource> alone = AreaSource::open(fs, nullptr, "/A/FILES.BBS", "/A/", NameStyle::dos);
  const std::vector<std::string> expected = drain_described(*alone);
  EXPECT_EQ(alone->unclosed_quotes(), unclosed);
  ASSERT_EQ(expected.size(), lines);
  EXPECT_EQ(expected[0], "[Long name 0] [quoted 0] 0");
  EXPECT_EQ(expected[1], "[F1.ZIP] [plain 1] missing");
  EXPECT_EQ(expected[3], "[Long name 3] [quoted 3] missing");
  EXPECT_EQ(expected[6], "\"never closed 5");

  for (unsigned threads : {1u, 3u}) {
    SCOPED_TRACE(threads);
    LookupPool pool(threads);
    std::unique_ptr<AreaSource> pooled = AreaSource::open(fs, &pool, "/A/FILES.BBS", "/A/", NameStyle::dos);
    EXPECT_EQ(drain_described(*pooled), expected);
    EXPECT_EQ(pooled->unclosed_quotes(), unclosed);
    std::unique_ptr<AreaSource> ahead = AreaSource::open_ahead(fs, &pool, "/A/FILES.BBS", "/A/", NameStyle::dos);
    ASSERT_NE(ahead, nullptr);
    EXPECT_EQ(drain_described(*ahead), expected);
    EXPECT_EQ(ahead->unclosed_quotes(), unclosed);
  }
}

TEST(AreaSource, OnlyAListThatOpensIsOpened) {
  MemoryFileSystem fs;
  LookupPool pool(2);
  EXPECT_EQ(AreaSource::open(fs, nullptr, "/NONE/FILES.BBS", "/NONE/", NameStyle::dos), nullptr);
  EXPECT_EQ(AreaSource::open(fs, &pool, "/NONE/FILES.BBS", "/NONE/", NameStyle::dos), nullptr);
  EXPECT_EQ(AreaSource::open_ahead(fs, &pool, "/NONE/FILES.BBS", "/NONE/", NameStyle::dos), nullptr);
  // A list that is no regular file is opened in its turn only: reading it
  // early could keep the run waiting or take bytes meant for later.
  fs.add("/P/FILES.BBS", crlf("A.ZIP a\n"));
  fs.file("/P/FILES.BBS").regular = false;
  EXPECT_EQ(AreaSource::open_ahead(fs, &pool, "/P/FILES.BBS", "/P/", NameStyle::dos), nullptr);
  // Without lookup threads nothing is opened ahead.
  add_area(fs, "/A/", 3);
  EXPECT_EQ(AreaSource::open_ahead(fs, nullptr, "/A/FILES.BBS", "/A/", NameStyle::dos), nullptr);
}

// An area opened ahead and then dropped unread waits for its lookups: the
// threads never look into a directory that is gone.
TEST(AreaSource, ADroppedSourceWaitsForItsLookups) {
  MemoryFileSystem fs;
  add_area(fs, "/A/", 2000);
  LookupPool pool(3);
  for (int i = 0; i < 20; ++i) {
    std::unique_ptr<AreaSource> ahead = AreaSource::open_ahead(fs, &pool, "/A/FILES.BBS", "/A/", NameStyle::dos);
    ASSERT_NE(ahead, nullptr);
  }
  std::unique_ptr<AreaSource> partly = AreaSource::open(fs, &pool, "/A/FILES.BBS", "/A/", NameStyle::dos);
  AreaLine line;
  for (int i = 0; i < 500; ++i) ASSERT_TRUE(partly->next(line));
}

}  // namespace
}  // namespace talvo::listing
