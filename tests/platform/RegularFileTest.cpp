#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "platform/RegularFile.h"
#include "tests/support/TestSupport.h"

namespace tw {
namespace {

// Sizes on either side of the 1 MiB from which the buffer is mapped, and an empty file.
TEST(RegularFile, ReadAllGivesEveryByteOfFilesSmallAndLarge) {
  test::TTempDir dir;
  for (std::size_t size : {std::size_t(0), std::size_t(1), std::size_t(1u << 20) - 1,
                           std::size_t(1u << 20), std::size_t(5u << 20) + 7}) {
    std::string content(size, '\0');
    for (std::size_t i = 0; i < size; ++i) content[i] = static_cast<char>(i * 7 + i / 4096);
    const auto path = dir / ("f" + std::to_string(size));
    test::WriteFileBytes(path, content);
    const TFileBytes bytes = TRegularFile(path).ReadAll();
    ASSERT_EQ(bytes.Size, size);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.Data.get()), bytes.Size), content)
        << size << " bytes";
  }
}

}  // namespace
}  // namespace tw
