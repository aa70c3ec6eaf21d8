#pragma once
#include <string>
#include <string_view>

// Checks on the host path of a listing or report before anything is created.
namespace talvo::host {

// True when the last component of path is FILES.BBS or AREA.DAT in any letter
// case: a configuration that forgot its listing line names an area's list as
// the listing, and such a file is never replaced.
bool named_like_an_input(std::string_view path);

}  // namespace talvo::host
