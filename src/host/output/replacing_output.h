#pragma once
#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "host/file_id.h"
#include "host/output.h"

// Replacing the listing, the exception report and any other output of a run
// without ever losing the old files. A run writes each output aside; only a
// run that succeeded puts them in place, all in one step. A run that fails,
// or is stopped by a signal, leaves every old file complete and no temporary
// file behind.
//
// The new contents are written into a staging directory that the run makes
// inside the target's directory (".talvo-" and six random letters), one
// numbered file an output, whatever their number; a finished output keeps no
// descriptor and no buffer. At the commit each goes in place by a rename when
// that keeps the target as it was: the same owner and group, one link, no
// extended attributes (ACLs), a rename the directory allows. Otherwise the
// new contents are copied into the existing file in place, so that it keeps
// its inode, owner, group, links and ACLs; a copy that fails writes the old
// contents back (in_place_copy.h). Where no staging directory can be made
// (a directory this user may not write), the contents wait in a file without
// a name under TMPDIR and are copied in place.
namespace talvo::host {

class OutputNotices;
class InputFiles;
class TargetWrites;

class ReplacingOutput;
class Staging;

// The replacements that one file system has started and not yet destroyed,
// in the order they were started: what its commit puts in place. Kept by
// their owner, so that a commit never touches another file system's outputs;
// only the names of the staging directories are kept for the whole process,
// where a signal handler can reach them.
struct Replacements {
  Replacements() = default;
  // Replacements that outlive it are dropped with their own destruction, as
  // any that is never committed.
  ~Replacements();
  Replacements(const Replacements&) = delete;
  Replacements& operator=(const Replacements&) = delete;

  std::vector<ReplacingOutput*> started;
  // The staging directory of each target directory, shared by its outputs.
  std::vector<std::weak_ptr<Staging>> stagings;
  // The files that the commits put in place, as they stand after them.
  std::set<FileId> placed;
  // How a copy in place changes its target; null for the system's own calls.
  TargetWrites* writes = nullptr;
};

// What stands at the target's name that is no regular file.
enum class LinkAtTarget {
  refuse,   // nothing is followed: a symbolic link there is no file to replace
  replace,  // the output takes the link's place, never writing through it
};

// Starts the replacement of the entry leaf of the directory dir_fd (an
// O_PATH descriptor, taken over), kept in started: the new contents go
// aside, and an existing target must open for writing now (so a file that
// may not be written is refused at once). Write failures are told to
// notices under name. inputs, when given, is asked again at the commit: a
// target that the run has read meanwhile is refused then. Null when nothing
// can be staged or the target may not be written. close() writes the new
// contents out and lets go of the output's descriptor and buffer; nothing
// replaces the target before commit_replacements(started). Destroyed before
// that, the staged contents are dropped.
std::unique_ptr<Output> start_replacement(Replacements& started, int dir_fd, const std::string& leaf,
                                          const std::string& name, OutputNotices& notices,
                                          const InputFiles* inputs = nullptr,
                                          LinkAtTarget link = LinkAtTarget::refuse);
// The same for a host path whose directory is taken as it stands.
std::unique_ptr<Output> start_replacement(Replacements& started, const std::string& target, const std::string& name,
                                          OutputNotices& notices, const InputFiles* inputs = nullptr);

// Puts every closed replacement of started in place, in the order they were
// started, new files first, with the signals that end a run (stop_signals.h)
// held off until all is done. First every one is checked on a descriptor of
// its target (not written in full, refused as a file the run read, a copy in
// place into a file of several links in a directory that someone else may
// write, no room for the copy in place); any failure there leaves every old
// file untouched. Then the staged contents are synced to the disk, each
// output goes in place, and the directories that changed are synced; when
// one fails, the ones after it are left as they were. Every output that was
// not put in place is told as a notice with the reason. False when any was
// not.
bool commit_replacements(Replacements& started);

// Makes output, as start_replacement gave it, go in place after every
// other output of its commit, whether it is new or not: the page that links
// to the others comes last, so that it never links to one not yet there.
// Nothing for an output that is written directly.
void put_last(Output& output);

// Staged files beside targets that a signal would remove now, whoever
// started them.
std::size_t pending_replacements();

}  // namespace talvo::host
