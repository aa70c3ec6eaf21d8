#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "host/byte_source.h"
#include "host/file_system.h"

// The BBS's area file (AREA.DAT): fixed-layout binary records, one per area.
namespace talvo::areas {

// Bytes read of every record, whatever its structlen says.
inline constexpr std::size_t kRecordBytes = 1120;

// One record as read from the file.
using RawAreaRecord = std::array<unsigned char, kRecordBytes>;

// A 32-bit key mask as it stands in the record: key i is bit i, little-endian.
using KeyMask = std::span<const unsigned char, 4>;

// The letter of each key, key 0 first.
inline constexpr std::string_view key_letters = "12345678ABCDEFGHIJKLMNOPQRSTUVWX";

struct FileSide {
  std::string filepath;
  std::string filesbbs;
  std::string fileinfo;
  std::uint16_t filepriv = 0;
};

// One area, as far as the file lister reads its record: the name, the file
// side's paths, title and privilege, and the keys it needs. The record holds
// far more (the message side, menus, overrides); the layout table beside the
// decoder names every field.
struct AreaRecord {
  std::string name;
  FileSide farea;
  std::string filekeys;  // 32 characters: a key's letter where the key is set, else a blank
};

// The reader's state for one run: the area file's name, the open file and the
// distance between records. The file is open only while a scan is running.
struct AreaFileReader {
  std::string areafilename = "AREA.DAT";
  std::unique_ptr<host::RecordFile> areafile;
  std::uint16_t arearecsize = 0;
  // What went wrong in the read that ended the last scan, kept after the
  // file is closed.
  host::RecordTrouble trouble;
};

// Opens areafilename anew (an empty name is the standard input) and starts a
// scan: the distance between records goes back to 1120. False when the file
// cannot be opened; no file is open then.
bool open_area_file(AreaFileReader& reader, host::FileSystem& fs);

// Reads the first 1120 bytes of record n (counted from 1) into buffer, from
// (n - 1) * arearecsize. True when all of them were there; arearecsize then
// becomes the record's structlen. False at the end of the file, on a failed
// read, without an open file, and for n = 0; arearecsize is kept and the
// buffer is undefined then. The file is closed as soon as the scan is known
// to be over: at the first false, and right after a record whose structlen is
// 0, which would otherwise have every later read fetch the same bytes.
bool read_area_record(AreaFileReader& reader, std::uint16_t n, RawAreaRecord& buffer);

// True when the open area file holds a whole record after record 65535,
// which no 16-bit record number reaches. Asked right after record 65535.
bool holds_record_past_last(AreaFileReader& reader);

// Fills every field of area from the record in buffer; accepts any bytes.
void decode_area_record(const RawAreaRecord& buffer, AreaRecord& area);

// The text held by a character array: its bytes up to the first zero byte, or
// all of them when there is none.
std::string zero_ended_text(std::span<const unsigned char> chars);

// True when key i (0 to 31) is set: bit i mod 8 of byte i div 8.
bool key_is_set(KeyMask mask, unsigned i);

// The 32 keys of a mask spelled out: the letter of each key that is set, a
// blank for each that is not.
std::string spellkeys(KeyMask mask);

}  // namespace talvo::areas
