#pragma once
#include <string>
#include <string_view>

// The directory of a path, in the two forms its callers need.
namespace talvo::host {

// Up to and including the last '/'; empty when there is none. A name
// appended to it lands beside path: "a/b" gives "a/", "b" gives "".
std::string_view directory_part(std::string_view path);

// The directory that holds path, as a path of its own for people to read:
// without the trailing '/' ("a/b" gives "a"), "/" for a name at the root and
// "." for a bare name.
std::string directory_name(std::string_view path);

}  // namespace talvo::host
