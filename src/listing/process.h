#pragma once
#include <string>

#include "driver/run_state.h"

namespace talvo::listing {

// Lists one area: the FILES.BBS at path, its files looked up in dir, under the
// header title (none when empty). Writes the area into the listing and, while
// it is active, the exception report; counts what it finds; tells the console.
// A FILES.BBS that cannot be read is told and the area skipped whole.
void process(driver::RunState& state, std::string path, std::string dir, std::string title);

}  // namespace talvo::listing
