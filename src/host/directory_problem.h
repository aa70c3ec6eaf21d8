#pragma once
#include <string>

namespace talvo::host {

// Empty when path names a directory (following symbolic links); otherwise
// why not, as the C library words it ("No such file or directory", "Not a
// directory", ...).
std::string directory_problem(const std::string& path);

}  // namespace talvo::host
