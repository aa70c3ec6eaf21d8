#include "text/helpers.h"

#include <gtest/gtest.h>

namespace talvo::text {
namespace {

TEST(Helpers, Placeholder) { EXPECT_EQ(strip("FILES.BBS Utilities"), "FILES.BBS"); }

}  // namespace
}  // namespace talvo::text
