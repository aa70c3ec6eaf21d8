/*
 * Creates the extra output files that a run names, the feed before the page, and appends a writer
 * for each to state.outputs. A name that is unset makes nothing, and the first file that cannot be
 * created ends the sequence with false.
 */
#include "driver/outputs.h"

#include "host/utf8_output.h"
#include "listing/html_writer.h"
#include "listing/json_writer.h"

namespace talvo::driver {

bool add_output(RunState& state, const std::string& name, std::string_view what, const MakeWriter& make) {
  std::unique_ptr<host::Output> file = state.fs.create_raw(name, state.console);
  if (!file) {
    state.console.write("\nUnable to create ");
    state.console.write(what);
    state.console.write(" ");
    state.console.write(name);
    state.console.write("\n\n");
    return false;
  }
  state.console.write("Creating ");
  state.console.write(what);
  state.console.write(" ");
  state.console.write(name);
  state.console.write("\n");
  // make is called only past the null check above, so a writer is not built around a missing file.
  state.outputs.push_back(make(std::move(file)));
  return true;
}

bool open_outputs(RunState& state) {
  // Text of the lists comes in the input's code page.
  auto to_utf8 = [page = state.codepage](std::string_view text) { return page.to_utf8(text); };
  if (state.jsonfilename) {
    auto json = [&](std::unique_ptr<host::Output> file) {
      return listing::make_json_writer(std::move(file), to_utf8, state.started);
    };
    if (!add_output(state, *state.jsonfilename, "JSON feed", json)) return false;
  }
  if (state.htmlfilename) {
    auto html = [&](std::unique_ptr<host::Output> file) {
      return listing::make_html_writer(std::move(file), to_utf8, state.started);
    };
    // When the page fails, a feed opened above keeps its writer in state.outputs.
    if (!add_output(state, *state.htmlfilename, "HTML page", html)) return false;
  }
  return true;
}

}  // namespace talvo::driver
