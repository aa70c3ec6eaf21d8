#pragma once
#include <string>
#include <string_view>

// Checks on the host path of a listing or report before anything is created.
namespace talvo::host {

// True when the last component of path is FILES.BBS or AREA.DAT in any letter
// case: a configuration that forgot its listing line names an area's list as
// the listing, and such a file is never replaced.
bool named_like_an_input(std::string_view path);

// True when following path would pass through a symbolic link in a sticky,
// world-writable directory (/tmp, say) whose owner is neither the
// directory's owner nor the user running TALVO: another user may have
// planted it to make a privileged run write where it should not. The rule is
// applied whatever the kernel's own protection says.
bool passes_planted_link(const std::string& path);

}  // namespace talvo::host
