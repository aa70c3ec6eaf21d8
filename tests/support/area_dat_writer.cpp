/*
 * Turns field values into the bytes of AREA.DAT records. Record starts as a block of zero bytes,
 * and area_record sets each field at its fixed offset, then fits the block to the wanted length.
 * Whatever is not written stays zero, including the gaps at 394 and 800. area_dat joins such
 * records with nothing between them.
 */
#include "support/area_dat_writer.h"

#include <algorithm>

namespace talvo::testing {

namespace {

// Writes into a 1120-byte layout at the offsets that the BBS defines.
class Record {
 public:
  // Low byte first, whatever the host's byte order: 0x1234 is stored as 34 12.
  void u16(std::size_t at, std::uint16_t v) {
    bytes_[at] = static_cast<char>(v & 0xFF);
    bytes_[at + 1] = static_cast<char>(v >> 8);
  }
  void u32(std::size_t at, std::uint32_t v) {
    u16(at, static_cast<std::uint16_t>(v & 0xFFFF));
    u16(at + 2, static_cast<std::uint16_t>(v >> 16));
  }
  // A text that fills its field has no zero byte after it.
  void chars(std::size_t at, std::size_t size, const std::string& text) {
    std::copy_n(text.begin(), std::min(size, text.size()), bytes_.begin() + static_cast<std::ptrdiff_t>(at));
  }
  // Sixteen entries of 8 bytes take 128, so the table at 852 ends at 980, where the next begins. A
  // negative lock is stored in two's complement.
  void overrides(std::size_t at, const std::array<AreaOverride, 16>& entries) {
    for (const AreaOverride& o : entries) {
      u16(at, o.priv);
      u32(at + 2, static_cast<std::uint32_t>(o.lock));
      bytes_[at + 6] = static_cast<char>(o.ch);
      bytes_[at + 7] = static_cast<char>(o.fill);
      at += 8;
    }
  }
  std::string bytes() const { return bytes_; }

 private:
  std::string bytes_ = std::string(areas::kRecordBytes, '\0');
};

}  // namespace

// structlen keeps its default of 1120.
AreaFields area_fields(std::string name, std::string filepath, std::string fileinfo) {
  AreaFields area;
  area.name = std::move(name);
  area.filepath = std::move(filepath);
  area.fileinfo = std::move(fileinfo);
  return area;
}

std::string area_record(const AreaFields& a, std::size_t length) {
  Record r;
  r.chars(0, 4, "AREA");
  r.u16(4, a.structlen);
  r.u16(6, a.areano);
  r.chars(8, 40, a.name);
  r.u16(48, a.typ);
  r.chars(50, 80, a.msgpath);
  r.chars(130, 40, a.msgname);
  r.chars(170, 80, a.msginfo);
  r.chars(250, 80, a.msgbar);
  r.chars(330, 62, a.origin);
  r.u16(392, a.msgpriv);
  r.u16(396, a.origin_aka);
  r.chars(398, 80, a.filepath);
  r.chars(478, 80, a.uppath);
  r.chars(558, 80, a.filebar);
  r.chars(638, 80, a.filesbbs);
  r.chars(718, 80, a.fileinfo);
  r.u16(798, a.filepriv);
  r.chars(802, 13, a.msgmenuname);
  r.chars(815, 13, a.filemenuname);
  for (std::size_t i = 0; i < a.attrib.size(); ++i) r.u16(828 + 2 * i, a.attrib[i]);
  r.overrides(852, a.movr);
  r.overrides(980, a.fovr);
  r.u32(1108, a.msgkeys);
  r.u32(1112, a.filekeys);
  r.u16(1116, a.killbyage);
  r.u16(1118, a.killbynum);
  std::string out = r.bytes();
  // The stored structlen is left as it was, so a test can make a record whose real length
  // disagrees with it.
  out.resize(length, '\0');
  return out;
}

std::string area_record(const AreaFields& area) { return area_record(area, area.structlen); }

std::string area_dat(const std::vector<AreaFields>& areas) {
  std::string out;
  for (const AreaFields& area : areas) out += area_record(area);
  return out;
}

}  // namespace talvo::testing
