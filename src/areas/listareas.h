#pragma once
#include <string>

#include "driver/run_state.h"

namespace talvo::areas {

// The area-file keyword: lists every area of the area file that the parameter
// text names that has a title and passes its key, name and privilege tests.
void listareas(driver::RunState& state, std::string ptext);

}  // namespace talvo::areas
