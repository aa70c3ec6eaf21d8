#pragma once
#include <sys/stat.h>
#include <sys/types.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "host/path_steps.h"

// The way to an output, opened one directory at a time without following
// any symbolic link on its own: a link is followed only when it belongs to
// the user running TALVO or to root, since a link of anyone else may have
// been planted to make a privileged run write where it should not. The
// directory descriptor at the end is the one the output is made, copied and
// renamed in, so a link swapped in meanwhile is never followed either.
namespace talvo::host {

struct OutputPlace {
  enum class Result { found, refused_link, failed };
  Result result = Result::failed;
  UniqueFd dir;        // the directory that holds, or will hold, the output's name
  std::string leaf;    // the name in it: an entry that matches without regard to case, else as written
  bool exists = false;
  struct stat st {};   // the entry itself (never followed) when it exists
  uid_t link_owner = 0;  // refused_link: the owner of the link that was not followed
  int error = 0;         // failed: why
};

// Walks path (a host path; relative ones start at the current directory),
// matching each component that is not there as written to an entry without
// regard to case. The last component, a link to nothing included, gives the
// place of a new file.
// follow_last: false leaves a link at the last component as it is (the
// place's entry is the link itself), for a caller that never follows it.
OutputPlace open_output_place(const std::string& path, const IndexOf& index_of, bool follow_last = true);

// When a file of more than one link would be written in place: who other
// than the running user and root can write the directory that holds its name
// and so may have linked a file of someone else there ("bbs", "the group
// bbs", "any user"); empty when nobody can, or when the file's owner is the
// directory's owner and not root.
std::string in_place_link_writers(int dirfd, const struct stat& file);

// The user's name, or its number where it has none.
std::string user_name(uid_t uid);

}  // namespace talvo::host
