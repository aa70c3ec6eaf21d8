#pragma once
#include <string>

#include "driver/run_state.h"

namespace talvo::listing {

// Lists one area: the FILES.BBS at path, its files looked up in dir, under the
// header title (none when empty). Looks each listed file up once and hands the
// area, its entries and its other lines to the run's writers as catalogue
// events; counts what it shows; tells the console. A FILES.BBS that cannot be
// read is told and the area skipped whole.
void process(driver::RunState& state, std::string path, std::string dir, std::string title);

}  // namespace talvo::listing
