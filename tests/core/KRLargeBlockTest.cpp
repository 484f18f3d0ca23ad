#include <krCoreLib/platform/KRLargeBlock.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

// Every byte of a block written as a function of its position.
void Stamp(unsigned char* bytes, std::size_t count) {
  for (std::size_t at = 0; at < count; ++at)
    bytes[at] = static_cast<unsigned char>(at * 7 + (at >> 12));
}
bool HoldsStamp(const unsigned char* bytes, std::size_t count) {
  for (std::size_t at = 0; at < count; ++at)
    if (bytes[at] != static_cast<unsigned char>(at * 7 + (at >> 12)))
      return false;
  return true;
}

}  // namespace

// A block keeps its contents while it grows past the size offered for huge
// pages and shrinks again; refused sizes leave it whole.
TEST(SKRLargeBlock, ResizingKeepsContentsAndRefusalsLeaveTheBlock) {
  std::size_t size = 24;
  auto* block = static_cast<unsigned char*>(SKRLargeBlock::Resize(nullptr, size));
  ASSERT_NE(block, nullptr);
  Stamp(block, size);
  for (const std::size_t next : {std::size_t(4096), std::size_t(3) << 20, std::size_t(9) << 20, std::size_t(100)}) {
    SCOPED_TRACE(next);
    auto* resized = static_cast<unsigned char*>(SKRLargeBlock::Resize(block, next));
    ASSERT_NE(resized, nullptr);
    block = resized;
    EXPECT_TRUE(HoldsStamp(block, std::min(size, next)));
    size = next;
    Stamp(block, size);
  }
  EXPECT_EQ(SKRLargeBlock::Resize(block, 0), nullptr);
  EXPECT_EQ(SKRLargeBlock::Resize(block, SIZE_MAX), nullptr);
  EXPECT_EQ(SKRLargeBlock::Resize(nullptr, std::size_t(PTRDIFF_MAX) + 1), nullptr);
  EXPECT_TRUE(HoldsStamp(block, size));
  SKRLargeBlock::Free(block);
  SKRLargeBlock::Free(nullptr);
}
