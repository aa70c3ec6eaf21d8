#pragma once
#include <cstdint>

#include "text/decimal.h"

namespace talvo::listing {

// What the listing of one area counted: the files it shows and their bytes,
// and the listed files that are missing.
struct AreaTotals {
  std::uint64_t files = 0;
  text::ByteTotal bytes = 0;
  std::uint64_t missing = 0;
  std::uint64_t offline = 0;  // missing files shown as offline entries
  bool shown = false;         // the area reached the outputs of what is shown
  // The list has a line that is not empty, and a line that names a file
  // (found or not): one with text that names no file is of no use to TALVO.
  bool has_text = false;
  bool names_a_file = false;
  // The errno of the first lookup that could not read the area's directory
  // to find a name not written as on disk; 0 when none had to and failed.
  int directory_error = 0;
};

// What the whole run counted so far: the sum of its areas.
struct RunTotals {
  std::uint64_t areas = 0;  // areas shown
  std::uint64_t files = 0;
  text::ByteTotal bytes = 0;
  std::uint64_t missing = 0;
  std::uint64_t offline = 0;

  void add(const AreaTotals& area) {
    if (area.shown) ++areas;
    files += area.files;
    bytes += area.bytes;
    missing += area.missing;
    offline += area.offline;
  }
};

}  // namespace talvo::listing
