#include "host/utf8_output.h"

#include <algorithm>
#include <array>

namespace talvo::host {

namespace {

// The characters of code page 437 from 0x80 to 0xFF, as Unicode code points.
constexpr std::array<char16_t, 128> kHighHalf = {
    // 0x80
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    // 0x90
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    // 0xA0
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    // 0xB0
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    // 0xC0
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    // 0xD0
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    // 0xE0
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    // 0xF0
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

struct Utf8Char {
  std::array<char, 3> bytes{};
  std::size_t size = 0;
};

// Every character of the high half lies below U+10000: two or three bytes.
constexpr Utf8Char encode(char16_t cp) {
  Utf8Char c;
  if (cp < 0x800) {
    c.bytes = {static_cast<char>(0xC0 | (cp >> 6)), static_cast<char>(0x80 | (cp & 0x3F)), 0};
    c.size = 2;
  } else {
    c.bytes = {static_cast<char>(0xE0 | (cp >> 12)), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
               static_cast<char>(0x80 | (cp & 0x3F))};
    c.size = 3;
  }
  return c;
}

constexpr std::array<Utf8Char, 128> kEncoded = [] {
  std::array<Utf8Char, 128> table{};
  for (std::size_t i = 0; i < table.size(); ++i) table[i] = encode(kHighHalf[i]);
  return table;
}();

bool is_high(char c) { return static_cast<unsigned char>(c) >= 0x80; }

void append_utf8(std::string& out, std::string_view bytes) {
  for (char c : bytes) {
    if (!is_high(c)) {
      out.push_back(c);
      continue;
    }
    const Utf8Char& u = kEncoded[static_cast<unsigned char>(c) - 0x80];
    out.append(u.bytes.data(), u.size);
  }
}

}  // namespace

std::string cp437_to_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  append_utf8(out, bytes);
  return out;
}

Utf8Output::Utf8Output(std::unique_ptr<Output> target) : target_(std::move(target)) {}

void Utf8Output::write(std::string_view bytes) {
  // Most of a listing is plain ASCII: pass such pieces through untouched.
  if (std::none_of(bytes.begin(), bytes.end(), is_high)) {
    target_->write(bytes);
    return;
  }
  converted_.clear();
  append_utf8(converted_, bytes);
  target_->write(converted_);
}

bool Utf8Output::close() { return target_->close(); }

}  // namespace talvo::host
