#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "host/output.h"

// Replacing the listing, the exception report and any other output of a run
// without ever losing the old files. A run writes each output aside; only a
// run that succeeded puts them in place, all in one step. A run that fails,
// or is stopped by a signal, leaves every old file complete and no temporary
// file behind.
//
// An output goes in place by renaming a temporary file beside the target
// over it when that keeps the file as it was: the same owner and group, one
// link, no extended attributes (ACLs), a rename the directory allows.
// Otherwise the new contents are staged in a temporary file without a name
// (under TMPDIR) and copied into the existing file in place at the commit,
// so that the file keeps its inode, owner, group, links and ACLs; a copy that
// fails writes the old contents back (in_place_copy.h).
namespace talvo::host {

class OutputNotices;
class InputFiles;

class ReplacingOutput;

// The replacements that one file system has started and not yet destroyed,
// in the order they were started: what its commit puts in place. Kept by
// their owner, so that a commit never touches another file system's outputs;
// only the names of the temporary files are kept for the whole process,
// where a signal handler can reach them.
struct Replacements {
  Replacements() = default;
  // Replacements that outlive it are dropped with their own destruction, as
  // any that is never committed.
  ~Replacements();
  Replacements(const Replacements&) = delete;
  Replacements& operator=(const Replacements&) = delete;

  std::vector<ReplacingOutput*> started;
};

// Starts the replacement of the entry leaf of the directory dir_fd (an
// O_PATH descriptor, taken over and closed with the output), kept in started:
// the new contents go aside, and an existing target must open for writing now
// (so a file that may not be written is refused at once). Nothing is followed:
// a symbolic link at leaf is no file to replace. Write failures are told to
// notices under name. inputs, when given, is asked again at the commit: a
// target that the run has read meanwhile is refused then. Null when nothing
// can be staged or the target may not be written. close() writes the new
// contents out; nothing replaces the target before
// commit_replacements(started). Destroyed before that, the staged contents
// are dropped.
std::unique_ptr<Output> start_replacement(Replacements& started, int dir_fd, const std::string& leaf,
                                          const std::string& name, OutputNotices& notices,
                                          const InputFiles* inputs = nullptr);
// The same for a host path whose directory is taken as it stands.
std::unique_ptr<Output> start_replacement(Replacements& started, const std::string& target, const std::string& name,
                                          OutputNotices& notices, const InputFiles* inputs = nullptr);

// Puts every closed replacement of started in place, in the order they were
// started, new files first, with the signals that end a run (stop_signals.h)
// held off until all is done. First every one is checked (not written in
// full, refused as a file the run read, no room for the copy in place); any
// failure there leaves every old file untouched. Then each goes in place; when one fails, the ones
// after it are left as they were. Every output that was not put in place is
// told as a notice with the reason. False when any was not.
bool commit_replacements(Replacements& started);

// Makes output, as start_replacement gave it, go in place after every
// other output of its commit, whether it is new or not: the page that links
// to the others comes last, so that it never links to one not yet there.
// Nothing for an output that is written directly.
void put_last(Output& output);

// Temporary files beside targets that a signal would remove now, whoever
// started them.
std::size_t pending_replacements();

}  // namespace talvo::host
