#pragma once
#include <sys/stat.h>

#include <string>
#include <string_view>

#include "host/path_steps.h"

namespace talvo::host {

// A listed name with a directory part, found beneath its area's directory
// only: a step of "..", or a symbolic link, that would lead out of it ends
// the lookup, so that a list cannot make a run publish what lies elsewhere.
struct BeneathEntry {
  enum class Result { found, missing, outside, failed };
  Result result = Result::missing;
  int error = 0;          // failed: the errno of the step that could not be looked at
  struct stat st {};      // found: the entry itself, never a link
  UniqueFd dir;           // found: the directory that holds it
  std::string leaf;       // found: its name there, as on disk
  std::string disk_path;  // found: the steps from the base to it, as on disk
};

// Looks name up beneath the directory base (a descriptor of it, and its
// path as the key of its index), a step that is not there as written being
// matched without regard to case. A leading '/' is a step from the base.
// The kernel resolves the directory part where it can (openat2 with
// RESOLVE_BENEATH); elsewhere, and to match letter case, the steps are
// walked one at a time, each link read and followed by hand.
// walk_only skips the kernel's way, as where the kernel has no openat2.
BeneathEntry look_up_beneath(int base, const std::string& base_key, std::string_view name, const IndexOf& index_of,
                             bool walk_only = false);

}  // namespace talvo::host
