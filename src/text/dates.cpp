#include "text/dates.h"

namespace talvo::text {

std::string nicedate(std::int64_t value) {
  std::int64_t v = value % 100;
  if (v < 0) v = -v;
  return std::string{static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)};
}

}  // namespace talvo::text
