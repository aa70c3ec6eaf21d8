#pragma once
#include <string_view>
#include <variant>

#include "driver/run_context.h"

namespace talvo::driver {

// What a keyword may change, as its row grants it; the handler of the row
// takes exactly that.
// A setting of the catalogue (A, C, O, T, D, F, W).
struct SettingGrant {
  listing::Settings& settings;
  Reporter& reporter;
};
// The catalogue's text: it writes into every output (", /, I, S).
struct CatalogueGrant {
  host::FileSystem& fs;
  const RunRequest& request;
  Catalogue& catalogue;
  listing::Outputs& writers;
  Reporter& reporter;
};
// An output of its own (E).
struct OutputGrant {
  host::FileSystem& fs;
  const RunRequest& request;
  Catalogue& catalogue;
  RunOutputs& outputs;
  Reporter& reporter;
};

// A parameter line's keyword: its letter, and what carries it out, given
// what it may change: a setting, the catalogue's text, an output, or the
// whole run (/B lists areas of its own).
struct Keyword {
  using ChangesSetting = void (*)(const SettingGrant& grant, std::string_view ptext);
  using WritesCatalogue = void (*)(const CatalogueGrant& grant, std::string_view ptext);
  using CreatesOutput = void (*)(const OutputGrant& grant, std::string_view ptext);
  using ListsAreas = void (*)(Run& run, std::string_view ptext);

  char letter;  // upper case; '"' and '/' are keywords too
  std::variant<ChangesSetting, WritesCatalogue, CreatesOutput, ListsAreas> carry_out;
  bool changes_names;  // it changes the names that are looked up (/F)

  // It adds to the catalogue: above the listing-file line it does nothing.
  bool writes_catalogue() const {
    return std::holds_alternative<WritesCatalogue>(carry_out) || std::holds_alternative<ListsAreas>(carry_out);
  }
  bool creates_output() const { return std::holds_alternative<CreatesOutput>(carry_out); }
  bool lists_areas() const { return std::holds_alternative<ListsAreas>(carry_out); }
};

// The keyword of that letter (upper case), or null when there is none.
const Keyword* find_keyword(char letter);

// The keyword letter of a parameter line (without its leading blanks,
// beginning with the slash): the letter after the slash, upper-cased; '\0'
// when there is none.
char keyword_letter(std::string_view line);

// True for a parameter line after which the files of later areas may be
// looked up ahead of their turn: a keyword known to create no output, list
// no areas and change no names. An unknown keyword stops the look-ahead.
bool lookups_may_pass(std::string_view line);

}  // namespace talvo::driver
