#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "imageio/PixelBits.h"

namespace tw {
namespace {

// The leftmost pixel is the most significant bit, and rows run on across bytes.
TEST(PixelBits, ReadsAndWritesMostSignificantBitFirst) {
  const std::array<std::uint8_t, 2> row{0b1000'0001, 0b0100'0000};
  const std::array<bool, 16> white{true,  false, false, false, false, false, false, true,
                                   false, true,  false, false, false, false, false, false};
  std::array<std::uint8_t, 2> written{0x00, 0xFF};
  for (int x = 0; x < 16; ++x) {
    EXPECT_EQ(GetBit(row.data(), x), white[x]) << x;
    SetBit(written.data(), x, white[x]);
  }
  EXPECT_EQ(written, row);
}

}  // namespace
}  // namespace tw
