#pragma once
// Pixels of 1-bit rows: eight pixels a byte, the leftmost in the most significant bit, a
// set bit white.
#include <cstddef>
#include <cstdint>

namespace tw {

inline bool GetBit(const std::uint8_t* row, std::size_t x) {
  return row[x >> 3] & (0x80 >> (x & 7));
}

inline void SetBit(std::uint8_t* row, std::size_t x, bool white) {
  auto bit = static_cast<std::uint8_t>(0x80 >> (x & 7));
  row[x >> 3] = static_cast<std::uint8_t>(white ? (row[x >> 3] | bit) : (row[x >> 3] & ~bit));
}

}  // namespace tw
