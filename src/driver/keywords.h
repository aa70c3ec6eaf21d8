#pragma once
#include <string_view>

#include "driver/run_context.h"

namespace talvo::driver {

// A parameter line's keyword: its letter, what carries it out, and what it
// may do that matters beyond the line itself.
struct Keyword {
  char letter;  // upper case; '"' and '/' are keywords too
  void (*carry_out)(Run& run, std::string_view ptext);
  bool writes_catalogue;  // it adds to the catalogue: above the listing-file line it does nothing
  bool creates_output;    // it may create an output (/E)
  bool lists_areas;       // it lists areas of its own (/B)
  bool changes_names;     // it changes the names that are looked up (/F)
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
