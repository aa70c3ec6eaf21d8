#include "areas/listareas.h"

namespace talvo::areas {

void listareas(driver::RunState& state, std::string ptext) {
  state.console.write("Parameter ");
  state.console.write(ptext.substr(0, ptext.find_first_of(" ;")));
  state.console.write(" not understood\n");
}

}  // namespace talvo::areas
