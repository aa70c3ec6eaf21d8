#pragma once
#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "host/output.h"
#include "host/output_notice.h"
#include "host/spool.h"
#include "listing/outputs.h"
#include "listing/presentation.h"
#include "listing/text_conversion.h"

namespace talvo::driver {

struct RunRequest;

// The outputs a run makes.
enum class OutputKind { listing, report, feed, page, atom, site_index, site_page };
inline constexpr std::size_t kOutputKinds = 7;

// How an output's file is made.
enum class Creation {
  text,      // in the listing's encoding (--utf8, --codepage UTF-8)
  raw,       // byte for byte: the output makes its own encoding (UTF-8)
  raw_last,  // byte for byte, and put in place after every other output
};

// One kind of output, as everything that names, makes or tells it sees it:
// the command line, --help, the opener, the console and --check.
struct OutputRow {
  OutputKind kind;
  std::string_view option;  // the long option that names it, without "--"; empty: none
  char letter;              // its short option; 0: none
  std::string_view value;   // what the option takes, as --help shows it
  std::string_view help;    // --help's text for it, its lines ended by '\n'
  std::string_view name;    // as --check's findings name it
  std::string_view created;  // the console's line when it is made, before its name
  std::string_view failed;   // the console's line when it cannot be made, before its name
  Creation creation;
  // Gives the new file its writer among the run's outputs (a writer that
  // spools takes its spools from spools); null for one that another
  // output's writer makes and writes (a page of the site).
  void (*attach)(listing::Outputs& writers, const RunRequest& request, host::OutputNotices& notices,
                 host::Spools& spools, std::unique_ptr<host::Output> file);
};

// Every kind, in the order --help shows their options and a run makes them.
std::span<const OutputRow> output_rows();
const OutputRow& output_row(OutputKind kind);

// The names that the command line gives the outputs, by kind; unset: the
// command line names none (an empty name is the standard output).
struct OutputNames {
  std::array<std::optional<std::string>, kOutputKinds> by_kind;

  std::optional<std::string>& operator[](OutputKind kind) { return by_kind[static_cast<std::size_t>(kind)]; }
  const std::optional<std::string>& operator[](OutputKind kind) const {
    return by_kind[static_cast<std::size_t>(kind)];
  }
};

// How the outputs in UTF-8 take the lists' text, in the run's code page.
listing::TextConversion utf8_conversion(const RunRequest& request);
// What the page and the feeds say of the whole catalogue.
listing::Presentation presentation(const RunRequest& request);

}  // namespace talvo::driver
