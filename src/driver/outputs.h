#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "driver/run_state.h"

namespace talvo::driver {

// Makes the writer of an extra output around its newly created file.
using MakeWriter = std::function<std::unique_ptr<listing::CatalogueWriter>(std::unique_ptr<host::Output>)>;

// Creates the file name as an extra output (what names it on the console),
// written byte for byte and replaced like the listing, and adds the writer
// that make gives for it to the run. A file that cannot be created is told
// like a listing that cannot be, and gives false.
bool add_output(RunState& state, const std::string& name, std::string_view what, const MakeWriter& make);

// The extra outputs that the run asks for (the JSON feed, the web page); false when one
// cannot be created, which ends the run.
bool open_outputs(RunState& state);

}  // namespace talvo::driver
