#pragma once
#include <cstddef>
#include <memory>
#include <string>

#include "host/output.h"

// Replacing the listing and the exception report without ever losing the old
// ones: a run writes into a temporary file beside the target, and only a run
// that succeeded renames it over the target. A run that fails, or is stopped
// by a signal, leaves the old file complete and no temporary file behind.
namespace talvo::host {

class Console;

// True when target (a host path) should be replaced rather than written in
// place: it is a regular file, or nothing of that name exists yet. real is
// set to the path to replace: target itself, or the file a symlink points to,
// so that the symlink stays. Devices, FIFOs and dangling symlinks give false.
bool replaceable(const std::string& target, std::string& real);

// Starts the replacement of target: an empty temporary file in the same
// directory, which keeps the target's permission bits (or gets those of a new
// file). Write failures are told on console under name. Null when the
// temporary file cannot be made. close() writes the file out and ends it;
// the rename waits for commit_replacements(). Destroyed before that, the
// temporary file is removed.
std::unique_ptr<Output> start_replacement(const std::string& target, const std::string& name, Console& console);

// Renames every closed replacement over its target. False when a rename
// failed (told on the console as a failed write; that old file stays).
// Replacements not yet closed are left alone.
bool commit_replacements();

// Temporary files that a signal would remove now.
std::size_t pending_replacements();

}  // namespace talvo::host
