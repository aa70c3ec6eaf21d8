#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "host/byte_source.h"
#include "host/file_system.h"

// The BBS's area file (AREA.DAT): fixed-layout binary records, one per area.
namespace talvo::areas {

// Bytes read of every record, whatever its structlen says.
inline constexpr std::size_t kRecordBytes = 1120;

// One record as read from the file.
using areabuftype = std::array<unsigned char, kRecordBytes>;

struct areaoverride {
  std::uint16_t priv = 0;
  std::int32_t lock = 0;
  unsigned char ch = 0;
  unsigned char fill = 0;
};

struct messagearea {
  std::uint16_t typ = 0;
  std::string msgpath;
  std::string msgname;
  std::string msginfo;
  std::string msgbar;
  std::string origin;
  std::uint16_t msgpriv = 0;
  std::uint16_t origin_aka = 0;
};

struct filearea {
  std::string filepath;
  std::string uppath;
  std::string filebar;
  std::string filesbbs;
  std::string fileinfo;
  std::uint16_t filepriv = 0;
};

// One area, converted from its record.
struct areatype {
  std::uint16_t structlen = 0;
  std::string name;
  messagearea marea;
  filearea farea;
  std::string msgmenuname;
  std::string filemenuname;
  std::array<std::uint16_t, 12> attrib{};
  std::array<areaoverride, 16> movr{};
  std::array<areaoverride, 16> fovr{};
  std::string msgkeys;
  std::string filekeys;
  std::uint16_t killbyage = 0;
  std::uint16_t killbynum = 0;
};

// The reader's state for one run: the area file's name, the open file and the
// distance between records.
struct maxarea {
  std::string areafilename = "AREA.DAT";
  std::unique_ptr<host::RecordFile> areafile;
  std::uint16_t arearecsize = 0;
  std::uint16_t numareas = 0;
};

}  // namespace talvo::areas
