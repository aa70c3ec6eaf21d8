#include "areas/area_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/area_dat_writer.h"
#include "support/memory_file_system.h"

namespace talvo::areas {
namespace {

using testing::AreaFields;
using testing::area_dat;
using testing::area_fields;
using testing::area_record;

AreaFields named(std::string name, std::uint16_t structlen) {
  AreaFields a = area_fields(std::move(name), "", "");
  a.structlen = structlen;
  return a;
}

struct ScanResult {
  bool opened = false;
  std::vector<std::string> names;  // of the records read, in order
  std::uint16_t arearecsize = 0;   // after the scan
  bool closed = false;             // no file held once the scan ended
};

// Opens content as the area file and reads records 1, 2, 3, ... until a read
// fails (at most 10, so a reader that never ends fails the test instead).
ScanResult scan(const std::string& content) {
  testing::MemoryFileSystem fs;
  fs.add("AREA.DAT", content);
  AreaFileReader reader;
  ScanResult result;
  result.opened = open_area_file(reader, fs);
  RawAreaRecord buffer;
  AreaRecord area;
  for (std::uint16_t n = 1; n <= 10 && read_area_record(reader, n, buffer); ++n) {
    decode_area_record(buffer, area);
    result.names.push_back(area.name);
  }
  result.arearecsize = reader.arearecsize;
  result.closed = reader.areafile == nullptr;
  return result;
}

TEST(AreaFileReader, ScansUntilARecordCannotBeReadWhole) {
  struct Case {
    const char* what;
    std::string content;
    std::vector<std::string> names;
    std::uint16_t arearecsize;
  };
  const std::vector<Case> cases = {
      {"empty file", "", {}, 1120},
      {"shorter than one record", std::string(1119, 'x'), {}, 1120},
      {"three records of 1120", area_dat({named("A", 1120), named("B", 1120), named("C", 1120)}), {"A", "B", "C"},
       1120},
      {"structlen 1200: the last 80 bytes of each record skipped",
       area_dat({named("A", 1200), named("B", 1200), named("C", 1200)}),
       {"A", "B", "C"},
       1200},
      {"structlen 1000: each read runs into the next record; the third has too few bytes left",
       area_dat({named("A", 1000), named("B", 1000), named("C", 1000)}),
       {"A", "B"},
       1000},
      {"a partial record at the end", area_dat({named("A", 1120), named("B", 1120)}) + std::string(1119, 'x'),
       {"A", "B"},
       1120},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScanResult result = scan(c.content);
    EXPECT_TRUE(result.opened);
    EXPECT_EQ(result.names, c.names);
    EXPECT_EQ(result.arearecsize, c.arearecsize);
    EXPECT_TRUE(result.closed);
  }
}

TEST(AreaFileReader, StructlenZeroEndsTheScanAfterThatRecord) {
  // Record 2 says 0 but has a full record behind it; without a defined end the
  // scan would read record 2 for ever.
  std::string content = area_record(named("A", 1120)) + area_record(named("B", 0), 1120) +
                        area_record(named("C", 1120));
  ScanResult result = scan(content);
  EXPECT_EQ(result.names, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(result.arearecsize, 0);
  EXPECT_TRUE(result.closed);

  // The first record alone with structlen 0.
  result = scan(area_record(named("Only", 0), 1120) + area_record(named("Next", 1120)));
  EXPECT_EQ(result.names, (std::vector<std::string>{"Only"}));
}

TEST(AreaFileReader, TheDistanceComesFromTheRecordReadLast) {
  // Record n is read at (n - 1) times the structlen of record n - 1: record 2
  // at 1 x 1300, record 3 at 2 x 1120 = 2240, in the middle of what record 2's
  // own length would make its neighbour.
  std::string content = area_record(named("A", 1300)) + area_record(named("B", 1120));
  content.resize(2240);
  content += area_record(named("C", 1120));
  ScanResult result = scan(content);
  EXPECT_EQ(result.names, (std::vector<std::string>{"A", "B", "C"}));
}

TEST(AreaFileReader, OpenFailsForAMissingFile) {
  testing::MemoryFileSystem fs;
  AreaFileReader reader;
  reader.areafilename = "NOSUCH.DAT";
  EXPECT_FALSE(open_area_file(reader, fs));
  EXPECT_EQ(reader.areafile, nullptr);
  RawAreaRecord buffer;
  EXPECT_FALSE(read_area_record(reader, 1, buffer));
}

TEST(AreaFileReader, EveryOpenStartsAgainAtRecordOne) {
  testing::MemoryFileSystem fs;
  fs.add("AREA.DAT", area_dat({named("A", 1200), named("B", 1200)}));
  AreaFileReader reader;
  RawAreaRecord buffer;
  AreaRecord area;
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    ASSERT_TRUE(open_area_file(reader, fs));
    EXPECT_EQ(reader.arearecsize, 1120);
    ASSERT_TRUE(read_area_record(reader, 1, buffer));
    ASSERT_TRUE(read_area_record(reader, 2, buffer));
    decode_area_record(buffer, area);
    EXPECT_EQ(area.name, "B");
    EXPECT_EQ(reader.arearecsize, 1200);
    // Left open mid-scan: the next open must not go on from here.
  }
}

TEST(AreaFileReader, RecordZeroIsRefusedSoAWrappedCountEndsTheScan) {
  testing::MemoryFileSystem fs;
  fs.add("AREA.DAT", area_dat({named("A", 1120)}));
  AreaFileReader reader;
  ASSERT_TRUE(open_area_file(reader, fs));
  RawAreaRecord buffer;
  EXPECT_FALSE(read_area_record(reader, 0, buffer));
  EXPECT_EQ(reader.areafile, nullptr);
  EXPECT_FALSE(read_area_record(reader, 1, buffer));
}

TEST(AreaFileReader, DecodesLittleEndianFieldsAtTheirOffsets) {
  // Bytes placed by hand, independently of the test writer.
  RawAreaRecord b{};
  auto put = [&b](std::size_t at, std::string_view bytes) {
    for (char c : bytes) b[at++] = static_cast<unsigned char>(c);
  };
  put(4, "\x60\x04");              // structlen 1120
  put(8, "FILES");                 // name
  put(398, "C:\\BBS\\UTIL\\");     // filepath
  put(638, "C:\\LISTS\\U.BBS");    // filesbbs
  put(718, "Utilities");           // fileinfo
  put(798, "\x34\x12");            // filepriv
  put(1108, std::string("\x00\x01\x00\x00", 4));  // xmsgkeys: key 8 (A), not the file side's
  put(1112, std::string("\x01\x00\x00\x80", 4));  // xfilekeys: keys 0 and 31
  put(1116, "\xFF\x7F");           // killbyage
  put(1118, "\x01\x80");           // killbynum
  AreaRecord area;
  decode_area_record(b, area);
  EXPECT_EQ(area.name, "FILES");
  EXPECT_EQ(area.farea.filepath, "C:\\BBS\\UTIL\\");
  EXPECT_EQ(area.farea.filesbbs, "C:\\LISTS\\U.BBS");
  EXPECT_EQ(area.farea.fileinfo, "Utilities");
  EXPECT_EQ(area.farea.filepriv, 0x1234);
  EXPECT_EQ(area.filekeys, "1" + std::string(30, ' ') + "X");
}

// The fields read come from their own bytes and no others: with every field
// of the record filled, a change to any byte outside them changes nothing
// that is read, and a change to the first byte of each of them shows.
TEST(AreaFileReader, ReadsItsFieldsFromTheirOwnBytesAlone) {
  AreaFields a = area_fields("Name", "FilePath", "FileInfo");
  a.structlen = 0xBEEF;
  a.filesbbs = "FilesBbs";
  a.filepriv = 0xF00D;
  a.typ = 0x0102;
  a.msgpath = "MsgPath";
  a.msgname = "MsgName";
  a.msginfo = "MsgInfo";
  a.msgbar = "MsgBar";
  a.origin = "Origin";
  a.msgpriv = 0x0304;
  a.origin_aka = 0x0506;
  a.uppath = "UpPath";
  a.filebar = "FileBar";
  a.msgmenuname = "MsgMenu";
  a.filemenuname = "FileMenu";
  for (std::size_t i = 0; i < 12; ++i) a.attrib[i] = static_cast<std::uint16_t>(0x1100 + i);
  for (std::size_t i = 0; i < 16; ++i) {
    a.movr[i] = {static_cast<std::uint16_t>(0x2200 + i), -static_cast<std::int32_t>(i) - 70000,
                 static_cast<unsigned char>('a' + i), static_cast<unsigned char>(0xF0 + i)};
    a.fovr[i] = {static_cast<std::uint16_t>(0x3300 + i), static_cast<std::int32_t>(i) + 90000,
                 static_cast<unsigned char>('A' + i), static_cast<unsigned char>(0xE0 + i)};
  }
  a.msgkeys = 0x00000002;
  a.filekeys = 0x00000200;
  a.killbyage = 0x0708;
  a.killbynum = 0x090A;

  std::string bytes = area_record(a, kRecordBytes);
  RawAreaRecord b;
  std::copy(bytes.begin(), bytes.end(), b.begin());
  AreaRecord area;
  area.name = "stale";  // every field is overwritten
  decode_area_record(b, area);

  EXPECT_EQ(area.name, "Name");
  EXPECT_EQ(area.farea.filepath, "FilePath");
  EXPECT_EQ(area.farea.filesbbs, "FilesBbs");
  EXPECT_EQ(area.farea.fileinfo, "FileInfo");
  EXPECT_EQ(area.farea.filepriv, 0xF00D);
  EXPECT_EQ(area.filekeys, std::string(9, ' ') + "B" + std::string(22, ' '));

  auto same = [](const AreaRecord& x, const AreaRecord& y) {
    return x.name == y.name && x.farea.filepath == y.farea.filepath && x.farea.filesbbs == y.farea.filesbbs &&
           x.farea.fileinfo == y.farea.fileinfo && x.farea.filepriv == y.farea.filepriv && x.filekeys == y.filekeys;
  };
  struct Field {
    std::size_t at;
    std::size_t size;
  };
  const Field read[] = {{8, 40}, {398, 80}, {638, 80}, {718, 80}, {798, 2}, {1112, 4}};
  auto is_read = [&](std::size_t at) {
    for (const Field& f : read) {
      if (at >= f.at && at < f.at + f.size) return true;
    }
    return false;
  };
  for (std::size_t at = 0; at < kRecordBytes; ++at) {
    RawAreaRecord changed = b;
    changed[at] = static_cast<unsigned char>(changed[at] ^ 0x5A);
    AreaRecord other;
    decode_area_record(changed, other);
    if (!is_read(at)) {
      EXPECT_TRUE(same(area, other)) << "byte " << at << " is no part of a field that is read";
    }
  }
  for (const Field& f : read) {
    RawAreaRecord changed = b;
    changed[f.at] = static_cast<unsigned char>(changed[f.at] ^ 0x5A);
    AreaRecord other;
    decode_area_record(changed, other);
    EXPECT_FALSE(same(area, other)) << "the field at " << f.at;
  }
}

TEST(AreaFileReader, TextFieldsEndAtTheFirstZeroByteOrFillTheirArray) {
  struct Case {
    const char* what;
    std::string stored;  // the bytes written into the 40-byte name array
    std::string name;
  };
  const std::string forty = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd";
  const std::vector<Case> cases = {
      {"all 40 bytes non-zero", forty, forty},
      {"a zero byte after ABC", std::string("ABC\0XYZ", 7), "ABC"},
      {"first byte zero", std::string("\0XYZ", 4), ""},
      {"blanks and code-page bytes kept as they are", " a\x80\xFF ", " a\x80\xFF "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AreaFields a = area_fields(c.stored, "", "");
    // The byte after the name array is the message side's typ: make it
    // non-zero, so that a reader running past 40 bytes shows it.
    a.typ = 0x4141;
    std::string bytes = area_record(a, kRecordBytes);
    RawAreaRecord b;
    std::copy(bytes.begin(), bytes.end(), b.begin());
    AreaRecord area;
    decode_area_record(b, area);
    EXPECT_EQ(area.name, c.name);
  }
}

TEST(AreaFileReader, KeyMasksAreSpelledOutAsKeyLetters) {
  struct Case {
    std::uint32_t mask;
    std::string keys;
  };
  const std::vector<Case> cases = {
      {0, std::string(32, ' ')},
      {1, "1" + std::string(31, ' ')},
      {256, std::string(8, ' ') + "A" + std::string(23, ' ')},
      {0xFFFFFFFFu, "12345678ABCDEFGHIJKLMNOPQRSTUVWX"},
      {0x80000000u, std::string(31, ' ') + "X"},
      {0x00010080u, std::string(7, ' ') + "8" + std::string(8, ' ') + "I" + std::string(15, ' ')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    const unsigned char bytes[4] = {static_cast<unsigned char>(c.mask), static_cast<unsigned char>(c.mask >> 8),
                                    static_cast<unsigned char>(c.mask >> 16),
                                    static_cast<unsigned char>(c.mask >> 24)};
    EXPECT_EQ(spellkeys(KeyMask(bytes, 4)), c.keys);
    for (unsigned i = 0; i < 32; ++i) EXPECT_EQ(key_is_set(KeyMask(bytes, 4), i), ((c.mask >> i) & 1u) != 0) << i;
  }
}

}  // namespace
}  // namespace talvo::areas
