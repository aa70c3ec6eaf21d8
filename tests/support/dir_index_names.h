#pragma once
#include <memory>
#include <string>
#include <vector>

#include "host/dir_index.h"

namespace talvo::testing {

// An index of a directory that holds names.
inline std::unique_ptr<host::DirIndex> index_of_names(const std::vector<std::string>& names) {
  return host::DirIndex::of_names([&names](auto&& take) {
    for (const std::string& name : names) take(name);
  });
}

}  // namespace talvo::testing
