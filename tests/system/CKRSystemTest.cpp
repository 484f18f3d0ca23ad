/*
 * Checks CKRSystem's byte-order readers and writers, its whole-file Save, Load and Append, how its
 * file functions fail on bad paths, and its bounded string and memory copies. The byte-order test
 * is driven by a table with one row per item width and byte order. Each row sends the same random
 * data through the memory and FILE variants of one Read/Write pair, and the results are compared
 * with the data reversed item by item, or kept as it is. Each test works in its own scratch
 * folder.
 */
#include <krCoreLib/system/CKRSystem.h>

#include "KRFilesScratch.h"

namespace {

using Bytes = std::vector<unsigned char>;

// One row per function pair. m_Size is the bytes per item, and m_Swapped marks the rows whose
// output the test expects reversed within each item. The four pointers select the memory and FILE
// overloads of the same Read/Write name, so the overload is chosen by the pointer type.
struct SKRByteOrderCase {
  const char* m_Name;
  std::size_t m_Size;
  bool m_Swapped;
  std::size_t (*m_ReadMemory)(const void*, std::size_t, void*) noexcept;
  std::size_t (*m_WriteMemory)(void*, std::size_t, const void*) noexcept;
  std::size_t (*m_ReadFile)(std::FILE*, std::size_t, void*) noexcept;
  std::size_t (*m_WriteFile)(std::FILE*, std::size_t, const void*) noexcept;
};

// The name is pasted into both the Read and Write names and into m_Name. Taking the address of the
// same overloaded member twice works because each field's pointer type selects a different
// overload.
#define KR_BYTE_ORDER_CASE(name, size, swapped) \
  {#name, size, swapped, &CKRSystem::Read##name, &CKRSystem::Write##name, &CKRSystem::Read##name, &CKRSystem::Write##name}
const SKRByteOrderCase kByteOrderCases[] = {
    KR_BYTE_ORDER_CASE(1, 1, false),  KR_BYTE_ORDER_CASE(2le, 2, false), KR_BYTE_ORDER_CASE(4le, 4, false),
    KR_BYTE_ORDER_CASE(8le, 8, false), KR_BYTE_ORDER_CASE(2be, 2, true),  KR_BYTE_ORDER_CASE(4be, 4, true),
    KR_BYTE_ORDER_CASE(8be, 8, true),
};
#undef KR_BYTE_ORDER_CASE

}  // namespace

TEST(CKRSystem, ReadsAndWritesKeepOrSwapTheBytesOfWholeItems) {
  unsigned char items[] = {1, 2, 3, 4, 5, 6, 7, 8};
  // Reverses each of the two 4-byte items in place, so {1,2,3,4,5,6,7,8} becomes
  // {4,3,2,1,8,7,6,5}. The two calls that follow must leave that result unchanged.
  CKRSystem::SwapBytes(4, 2, items);
  CKRSystem::SwapBytes(4, -1, items);   // a bad count or item: nothing happens
  CKRSystem::SwapBytes(4, nullptr);
  EXPECT_EQ(Bytes(items, items + 8), (Bytes{4, 3, 2, 1, 8, 7, 6, 5}));

  CKRFilesScratch scratch;
  std::mt19937 random(KRTestSeed());
  for (const SKRByteOrderCase& c : kByteOrderCases) {
    SCOPED_TRACE(c.m_Name);
    // Between 1 and 3000 items, so a run can exceed one internal chunk. The seed comes from
    // KRTestSeed, so a failing run can be repeated.
    const std::size_t count = 1 + random() % 3000;   // beyond one internal chunk
    Bytes source(count * c.m_Size);
    for (unsigned char& byte : source)
      byte = static_cast<unsigned char>(random());
    Bytes expected(source);
    // For swapped rows the expected data is the source with every m_Size-byte group reversed; for
    // the other rows it equals the source.
    for (std::size_t i = 0; c.m_Swapped && i < expected.size(); i += c.m_Size)
      std::reverse(expected.begin() + std::ptrdiff_t(i), expected.begin() + std::ptrdiff_t(i + c.m_Size));

    Bytes read(source.size()), written(source.size());
    // The Read and Write functions return a count of bytes, not items: count items of m_Size bytes
    // give source.size().
    EXPECT_EQ(c.m_ReadMemory(source.data(), count, read.data()), source.size());
    EXPECT_EQ(c.m_WriteMemory(written.data(), count, source.data()), source.size());
    EXPECT_EQ(read, expected);
    EXPECT_EQ(written, expected);

    const CKRString path = scratch.Wide(std::string("items") + c.m_Name);
    std::FILE* file = CKRSystem::Fopen(path.GetString(), L"wb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(c.m_WriteFile(file, count, source.data()), source.size());
    // Writes one stray byte after the items, so the file ends partway into an item. The check on
    // the file contents drops that last byte.
    EXPECT_EQ(CKRSystem::Write1(file, 1, source.data()), 1u) << "a file that ends inside an item";
    EXPECT_EQ(CKRSystem::Fclose(file), 0);
    const std::string onDisk = KRLoadText(path);
    EXPECT_EQ(Bytes(onDisk.begin(), onDisk.end() - 1), expected);

    // Reading one item more than the file holds gives the whole items only.
    file = CKRSystem::Fopen(path.GetString(), L"rb");
    ASSERT_NE(file, nullptr);
    Bytes back((count + 1) * c.m_Size);
    // The file holds count items plus one byte. For width 1 that byte is a whole item and is read;
    // for other widths only whole items count. For example, width 4 and 10 items give a 41-byte
    // file and a result of 40. The bytes read back equal the source, not the expected data,
    // because the file already holds converted bytes and reading converts them again.
    EXPECT_EQ(c.m_ReadFile(file, count + 1, back.data()), source.size() + (c.m_Size == 1 ? 1 : 0));
    back.resize(source.size());
    EXPECT_EQ(back, source);
    EXPECT_EQ(CKRSystem::Fclose(file), 0);
  }
}

TEST(CKRSystem, SaveLoadAndAppendRoundTrip) {
  CKRFilesScratch scratch;
  const CKRString path = scratch.Wide("data.bin");
  const std::string first = std::string("first\0part", 10);
  ASSERT_TRUE(CKRSystem::Save(path.GetString(), first.data(), first.size()));
  ASSERT_TRUE(CKRSystem::Append(path.GetString(), "+more", 5));
  EXPECT_EQ(KRLoadText(path), first + "+more");
  // Save replaces; Append follows a valid link.
  ASSERT_TRUE(CKRSystem::Save(path.GetString(), "x", 1));
  scratch.MakeLink(scratch.Native("data.bin"), "link.bin");
  ASSERT_TRUE(CKRSystem::Append(scratch.Wide("link.bin").GetString(), "y", 1));
  EXPECT_EQ(KRLoadText(path), "xy");
  // Null data with a nonzero size fails, and the following check shows that no file was created.
  EXPECT_FALSE(CKRSystem::Save(scratch.Wide("nothing.bin").GetString(), nullptr, 3));
  EXPECT_NE(::access(scratch.Native("nothing.bin").c_str(), F_OK), 0);

  scratch.MakePipe("pipe");
  // Opening a FIFO with no reader for writing returns null at once instead of blocking.
  EXPECT_EQ(CKRSystem::Fopen(scratch.Wide("pipe").GetString(), L"wb"), nullptr) << "never waits for a reader";
}

TEST(CKRSystem, BadPathsFailWithoutPartialResults) {
  CKRFilesScratch scratch;
  // A sparse file one byte over kMaxLoadSize, which Load must refuse. It stays writable, so Save
  // and Append are skipped for it below.
  scratch.MakeSparse("huge", off_t(CKRSystem::kMaxLoadSize) + 1);
  scratch.WriteFile("locked", "secret");
  ::chmod(scratch.Native("locked").c_str(), 0);
  std::vector<std::pair<const char*, CKRString>> paths = KRBadPaths(scratch);
  paths.push_back({"device", CKRString(L"/dev/null")});
  paths.push_back({"huge", scratch.Wide("huge")});
  if (!KRCanActAsAnotherUser())
    paths.push_back({"no permission", scratch.Wide("locked")});

  const int descriptors = KROpenDescriptorCount();
  for (const auto& [what, path] : paths) {
    SCOPED_TRACE(what);
    // The buffer pointer and the size start out as garbage, non-null and 99, so the checks show
    // that a failed Load resets them to null and 0.
    unsigned char* buffer = reinterpret_cast<unsigned char*>(&scratch);   // must be reset
    std::size_t size = 99;
    EXPECT_FALSE(CKRSystem::Load(path.GetString(), buffer, size));
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(size, 0u);
    if (std::string(what) != "huge") {
      EXPECT_FALSE(CKRSystem::Save(path.GetString(), "data", 4));
      EXPECT_FALSE(CKRSystem::Append(path.GetString(), "data", 4));
    }
  }
  EXPECT_FALSE(CKRSystem::Save(nullptr, "data", 4));
  // Compares against the count taken before the loop, so any failure path that leaks a descriptor
  // shows up here.
  EXPECT_EQ(KROpenDescriptorCount(), descriptors) << "no descriptor is left open";
  EXPECT_NE(::access(scratch.Native("bad-gone").c_str(), F_OK), 0) << "nothing made through the link";
}

TEST(CKRSystem, BoundedCopiesNeverOverrunOrCut) {
  const CKRString directory(600, L'd'), fits(423, L'n'), tooLong(424, L'n');   // a limit of 1023 characters
  // 600 + 423 = 1023 characters fits the limit exactly; one more character makes GetPath return
  // null.
  EXPECT_EQ(CKRString(CKRSystem::GetPath(directory.GetString(), fits.GetString())), directory + fits);
  EXPECT_EQ(CKRSystem::GetPath(directory.GetString(), tooLong.GetString()), nullptr);

  unsigned char target[4] = {9, 9, 9, 9};
  const unsigned char source[5] = {1, 2, 3, 4, 5};
  // Five bytes do not fit a 4-byte target, so Memcpy returns null and copies nothing.
  EXPECT_EQ(CKRSystem::Memcpy(target, 4, source, 5), nullptr);
  EXPECT_EQ(target[0], 9) << "nothing copied";

  // Text that does not fit leaves the target empty, never cut.
  wchar_t text[6];
  // Five characters plus the terminator fill all 6 slots exactly.
  EXPECT_EQ(CKRSystem::Strcpy(text, 6, L"abcde"), text);
  // Appending "f" would need 7 slots. Strcat returns null and empties the text rather than cutting
  // it.
  EXPECT_EQ(CKRSystem::Strcat(text, 6, L"f"), nullptr);
  EXPECT_STREQ(text, L"");
  // The result "ab-420" needs 7 slots with its terminator. Sprintf returns -1 and leaves the text
  // empty.
  EXPECT_EQ(CKRSystem::Sprintf(text, 6, L"%s-%d", L"ab", 420), -1);
  EXPECT_STREQ(text, L"");
}
