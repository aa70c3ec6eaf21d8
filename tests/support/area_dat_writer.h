#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "areas/area_file.h"

// Builds AREA.DAT records from field values, for tests and the demo BBS.
namespace talvo::testing {

// The fields of one area record. Texts are written byte for byte, cut at
// their array's size, and followed by zero bytes when shorter; a text may
// hold a zero byte of its own.
// A message or file override as the record holds it: 8 bytes.
struct AreaOverride {
  std::uint16_t priv = 0;
  std::int32_t lock = 0;
  unsigned char ch = 0;
  unsigned char fill = 0;
};

struct AreaFields {
  std::uint16_t structlen = 1120;
  std::string name;
  std::string filepath;
  std::string filesbbs;
  std::string fileinfo;
  std::uint16_t filepriv = 0;
  std::uint32_t filekeys = 0;  // key i is bit i

  // Fields the listing does not read.
  std::uint16_t areano = 0;
  std::uint16_t typ = 0;
  std::string msgpath;
  std::string msgname;
  std::string msginfo;
  std::string msgbar;
  std::string origin;
  std::uint16_t msgpriv = 0;
  std::uint16_t origin_aka = 0;
  std::string uppath;
  std::string filebar;
  std::string msgmenuname;
  std::string filemenuname;
  std::array<std::uint16_t, 12> attrib{};
  std::array<AreaOverride, 16> movr{};
  std::array<AreaOverride, 16> fovr{};
  std::uint32_t msgkeys = 0;
  std::uint16_t killbyage = 0;
  std::uint16_t killbynum = 0;
};

// An area with a name, a file directory and a title; everything else zero.
AreaFields area_fields(std::string name, std::string filepath, std::string fileinfo);

// The record's bytes, padded with zero bytes or cut to length bytes.
std::string area_record(const AreaFields& area, std::size_t length);
// The record at its own structlen.
std::string area_record(const AreaFields& area);
// A whole file: each record at its own structlen, one after the other.
std::string area_dat(const std::vector<AreaFields>& areas);

}  // namespace talvo::testing
