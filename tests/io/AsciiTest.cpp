#include <gtest/gtest.h>

#include "engine/io/Ascii.h"

namespace eng {
namespace {

TEST(Ascii, LowersOnlyAsciiLetters) {
  EXPECT_EQ(Ascii::Lower("Sailor Adventures"), "sailor adventures");
  EXPECT_EQ(Ascii::Lower("Content-Length: 12"), "content-length: 12");
  // UTF-8 bytes (here "Ä") and the bytes just outside A-Z pass unchanged.
  EXPECT_EQ(Ascii::Lower("\xC3\x84@[Z"), "\xC3\x84@[z");
  EXPECT_EQ(Ascii::Lower(""), "");
}

}  // namespace
}  // namespace eng
