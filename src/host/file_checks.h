#pragma once
#include <optional>
#include <string>

#include "host/file_id.h"

namespace talvo::host {

// What --check asks of the host about a file it would create.

// Empty when a file could be created or replaced at path (a host path): it
// exists and may be written, or its directory exists and may be written.
// Otherwise why not. exists tells whether something is there already.
std::string creation_problem(const std::string& path, bool& exists);

// The identity of the file at path (symbolic links followed), so that two
// spellings of one file compare equal.
std::optional<FileId> file_identity(const std::string& path);

}  // namespace talvo::host
