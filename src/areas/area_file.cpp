#include "areas/area_file.h"

namespace talvo::areas {

namespace {

// The record as it stands in AREA.DAT. Numbers are little-endian; a character
// array holds a text up to its first zero byte, or fills the array. Offsets
// are from the record's start; only the first 1120 bytes are ever read, and
// only the fields marked "read" are decoded.
//
//   offset  size  field
//   ------  ----  -----------------------------------------------------------
//      0      4   id
//      4      2   structlen                read: distance to the next record
//      6      2   areano
//      8     40   name                     read
//     48      2   marea.typ
//     50     80   marea.msgpath
//    130     40   marea.msgname
//    170     80   marea.msginfo
//    250     80   marea.msgbar
//    330     62   marea.origin
//    392      2   marea.msgpriv
//    394      2   marea fill bytes
//    396      2   marea.origin_aka
//    398     80   farea.filepath           read
//    478     80   farea.uppath
//    558     80   farea.filebar
//    638     80   farea.filesbbs           read
//    718     80   farea.fileinfo           read
//    798      2   farea.filepriv           read
//    800      2   farea fill bytes
//    802     13   msgmenuname
//    815     13   filemenuname
//    828     24   attrib: 12 x u16
//    852    128   movr: 16 x override      \  override, 8 bytes:
//    980    128   fovr: 16 x override      /  +0 priv u16, +2 lock i32, +6 ch, +7 fill
//   1108      4   xmsgkeys                 key i is bit i
//   1112      4   xfilekeys                read
//   1116      2   killbyage
//   1118      2   killbynum
//   1120          (end of what is read; structlen may be more or less)

std::uint16_t u16(const RawAreaRecord& b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

std::string text(const RawAreaRecord& b, std::size_t at, std::size_t size) {
  return zero_ended_text(std::span<const unsigned char>(b).subspan(at, size));
}

KeyMask mask(const RawAreaRecord& b, std::size_t at) { return KeyMask(b.data() + at, 4); }

}  // namespace

bool open_area_file(AreaFileReader& reader, host::FileSystem& fs) {
  reader.arearecsize = kRecordBytes;
  reader.areafile.reset();  // never two handles at once
  reader.trouble = {};
  reader.areafile = fs.open_binary(reader.areafilename);
  return reader.areafile != nullptr;
}

bool read_area_record(AreaFileReader& reader, std::uint16_t n, RawAreaRecord& buffer) {
  // Record 0 does not exist. It is also what a 16-bit record count wraps to
  // after record 65535, so refusing it gives every scan a defined end there
  // instead of starting over at record 1 for ever.
  if (!reader.areafile || n == 0) {
    reader.areafile.reset();
    return false;
  }
  const std::uint16_t index = static_cast<std::uint16_t>(n - 1);
  const std::uint32_t offset = static_cast<std::uint32_t>(index) * reader.arearecsize;
  if (!reader.areafile->read_at(offset, reinterpret_cast<char*>(buffer.data()), buffer.size())) {
    reader.trouble = reader.areafile->trouble();
    reader.areafile.reset();
    return false;
  }
  reader.arearecsize = u16(buffer, 4);
  // A distance of 0 would read this record again and again: this one is the last.
  if (reader.arearecsize == 0) reader.areafile.reset();
  return true;
}

bool holds_record_past_last(AreaFileReader& reader) {
  if (!reader.areafile) return false;
  RawAreaRecord buffer;
  const std::uint64_t offset = std::uint64_t{65535} * reader.arearecsize;
  return reader.areafile->read_at(offset, reinterpret_cast<char*>(buffer.data()), buffer.size());
}

void decode_area_record(const RawAreaRecord& b, AreaRecord& area) {
  area.name = text(b, 8, 40);
  area.farea.filepath = text(b, 398, 80);
  area.farea.filesbbs = text(b, 638, 80);
  area.farea.fileinfo = text(b, 718, 80);
  area.farea.filepriv = u16(b, 798);
  area.filekeys = spellkeys(mask(b, 1112));
}

std::string zero_ended_text(std::span<const unsigned char> chars) {
  std::string out;
  for (unsigned char c : chars) {
    if (c == 0) break;
    out.push_back(static_cast<char>(c));
  }
  return out;
}

bool key_is_set(KeyMask mask, unsigned i) { return (mask[i / 8] >> (i % 8)) & 1u; }

std::string spellkeys(KeyMask mask) {
  std::string out;
  for (unsigned i = 0; i < 32; ++i) out.push_back(key_is_set(mask, i) ? key_letters[i] : ' ');
  return out;
}

}  // namespace talvo::areas
