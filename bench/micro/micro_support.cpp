/*
 * Makes repeatable text for the benchmarks: equal lengths and seeds give equal words, and a list
 * entry's number is its seed.
 */
#include "micro_support.h"

#include <cstdio>

namespace talvo::bench {

namespace {
constexpr const char* kWords[] = {"utility", "for", "the", "BBS", "with", "ANSI", "menu-driven", "file",
                                  "manager", "and", "Utility:", "fast", "compression", "&", "docs", "v2.1"};
constexpr unsigned kWordCount = sizeof kWords / sizeof kWords[0];
}  // namespace

std::string sample_description(std::size_t length, unsigned seed) {
  std::string d;
  while (d.size() < length) {
    if (!d.empty()) d.push_back(' ');
    seed = seed * 1103515245u + 12345u;
    // The low four bits of this generator repeat every 16 steps, and with 16 words the remainder
    // would use just those; the shift takes higher ones.
    d.append(kWords[(seed >> 16) % kWordCount]);
  }
  return d;
}

std::string sample_files_bbs(int entries) {
  std::string text;
  // Lengths in the mix that lists have: mostly one line, some two or three.
  constexpr std::size_t kLengths[] = {30, 42, 25, 60, 35, 110, 44, 20, 80, 160};
  for (int i = 0; i < entries; ++i) {
    char name[16];
    // Entry 10000 is FILE0000.ZIP again, which keeps names at 12 characters.
    std::snprintf(name, sizeof name, "FILE%04d.ZIP", i % 10000);
    text += name;
    text += " ";
    text += sample_description(kLengths[i % 10], static_cast<unsigned>(i));
    text += "\r\n";
  }
  return text;
}

}  // namespace talvo::bench
