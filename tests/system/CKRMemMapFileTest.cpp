#include <krCoreLib/system/CKRMemMapFile.h>

#include "KRFilesScratch.h"

namespace {

// Whether the map holds nothing.
bool IsEmpty(CKRMemMapFile& map) {
  return map.GetSize() == 0 && map.Open(0) == nullptr;
}

}  // namespace

TEST(CKRMemMapFile, FileMappingsWriteThroughKeepTheSizeAndRefuseBadFiles) {
  EXPECT_EQ(CKRMemMapFile::MakeMappingName(L"/home/u\\Doc.txt"), L"_HOME_U_DOC.TXT");
  CKRFilesScratch scratch;
  scratch.WriteFile("data.bin", "hello, world");
  const CKRString path = scratch.Wide("data.bin");
  CKRMemMapFile map;
  ASSERT_EQ(map.MapFile(path.GetString(), false), 1);
  EXPECT_EQ(map.GetSize(), 12u);
  auto* view = static_cast<char*>(map.Open());
  ASSERT_NE(view, nullptr);
  std::memcpy(view, "HELLO", 5);
  map.Close();
  EXPECT_EQ(map.Flush(), 1);
  EXPECT_EQ(KRLoadText(path), "HELLO, world");
  map.UnMap();
  EXPECT_TRUE(IsEmpty(map));

  // A terminator follows the data but never reaches the file; at a page's
  // end it needs a page of its own.
  for (const std::size_t size : {std::size_t(10), std::size_t(4096)}) {
    for (const bool readOnly : {false, true}) {
      SCOPED_TRACE(testing::Message() << size << (readOnly ? " read-only" : " read-write"));
      const std::string content(size, 'x');
      scratch.WriteFile("text", content);
      ASSERT_EQ(map.MapFile(scratch.Wide("text").GetString(), readOnly, 0, true), 1);
      const auto* text = static_cast<const unsigned char*>(map.Open(1000));
      ASSERT_NE(text, nullptr);
      EXPECT_EQ(map.GetSize(), size);
      EXPECT_EQ(text[size - 1], 'x');
      EXPECT_EQ(text[size] | text[size + 1], 0);
      map.UnMap();
      EXPECT_EQ(KRLoadText(scratch.Wide("text")), content) << "the file keeps its size";
    }
  }

  // Bad files are refused with nothing held.
  scratch.WriteFile("empty", "");
  scratch.MakeSparse("huge", off_t(1) << 32);
  std::vector<std::pair<const char*, CKRString>> cases = KRBadPaths(scratch);
  cases.push_back({"empty file", scratch.Wide("empty")});
  cases.push_back({"device", CKRString(L"/dev/zero")});
  cases.push_back({"4 GiB", scratch.Wide("huge")});
  const int descriptors = KROpenDescriptorCount();
  for (const auto& [what, bad] : cases) {
    SCOPED_TRACE(what);
    for (const bool readOnly : {true, false}) {
      // Each attempt first lets go of a good mapping.
      ASSERT_EQ(map.MapFile(path.GetString(), readOnly), 1);
      EXPECT_EQ(map.MapFile(bad.GetString(), readOnly, 0, true), 0);
      EXPECT_TRUE(IsEmpty(map));
    }
  }
  EXPECT_EQ(map.MapFile(nullptr), 0);
  EXPECT_EQ(KROpenDescriptorCount(), descriptors) << "no descriptor is left open";
}

TEST(CKRMemMapFile, NamedMemoryIsSharedAcrossThreadsAndProcessesWhileMapped) {
  const CKRString name = KRUniqueName(L"a/b\\c");
  CKRMemMapFile first, second;
  ASSERT_EQ(first.MapMemory(name.GetString(), 100), 1);
  auto* view = static_cast<char*>(first.Open());
  ASSERT_NE(view, nullptr);
  std::memcpy(view, "shared", 7);
  first.Close();

  // The same name, spelled with the other separator and in other case.
  CKRString other = name;
  other.Replace(L"/", L"\\");
  other.MakeLower();
  ASSERT_EQ(second.MapExistingMemory(other.GetString(), 100, true), 1);
  EXPECT_STREQ(static_cast<const char*>(second.Open(0)), "shared");

  // A mapping named like the lock of another meets no lock: writing it
  // leaves the lock of `name` working.
  CKRMemMapFile lockLike;
  ASSERT_EQ(lockLike.MapMemory((name + L"MUTEX").GetString(), 32), 1);
  auto* bytes = static_cast<unsigned char*>(lockLike.Open());
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(std::count(bytes, bytes + 32, 0), 32) << "new memory starts as zeros";
  std::memset(bytes, 0xFF, 32);
  lockLike.Close();
  ASSERT_NE(first.Open(0), nullptr);
  bool opened = true;   // by another thread, at once
  std::thread([&] {
    CKRMemMapFile map;
    opened = map.MapExistingMemory(name.GetString(), 100) == 1 && map.Open(0) != nullptr;
  }).join();
  EXPECT_FALSE(opened) << "the lock still excludes";
  first.Close();

  first.UnMap();   // gone with its last user
  second.UnMap();
  EXPECT_EQ(second.MapExistingMemory(name.GetString(), 100), 0);

  // A name too long for the system's namespace is shortened alike.
  const CKRString longName = KRUniqueName(L"long") + CKRString(1000, L'n');
  ASSERT_EQ(first.MapMemory(longName.GetString(), 8), 1);
  EXPECT_EQ(second.MapExistingMemory(longName.GetString(), 8, true), 1);

  // Names without an exact UTF-8 form would meet after conversion.
  CKRMemMapFile bad;
  for (const wchar_t invalid : {wchar_t(0xD800), wchar_t(0x110000)})
    EXPECT_EQ(bad.MapMemory((KRUniqueName(L"invalid") + invalid).GetString(), 8), 0);
  EXPECT_EQ(bad.MapMemory(L"", 8), 0);
  EXPECT_EQ(bad.MapExistingMemory(KRUniqueName(L"never made").GetString(), 8), 0);
  EXPECT_TRUE(IsEmpty(bad));

  // Two processes share named memory under the lock, and the lock of a
  // process that died holding it is taken over.
  const CKRString between = KRUniqueName(L"processes");
  CKRMemMapFile parent;
  ASSERT_EQ(parent.MapMemory(between.GetString(), 64), 1);
  auto* text = static_cast<char*>(parent.Open());
  ASSERT_NE(text, nullptr);
  const pid_t child = KRStartChild([&] {
    CKRMemMapFile mine;
    auto* shared = mine.MapExistingMemory(between.GetString(), 64) == 1 ? static_cast<char*>(mine.Open(-1)) : nullptr;
    if (shared == nullptr || std::strcmp(shared, "from the parent") != 0)
      return 1;
    std::strcpy(shared, "from the child");
    return 0;   // ends holding the lock
  });
  ASSERT_GT(child, 0);
  std::strcpy(text, "from the parent");   // while the child waits for the lock
  parent.Close();
  ASSERT_EQ(KRWaitChild(child), 0);
  EXPECT_STREQ(static_cast<const char*>(parent.Open(0)), "from the child");
  parent.Close();
  EXPECT_NE(parent.Open(0), nullptr) << "and it works as before afterwards";
}

TEST(CKRMemMapFile, MemoryNotTheUsersOwnIsRefusedAndLeftAlone) {
  if (!KRCanActAsAnotherUser())
    GTEST_SKIP() << "needs root to act as a second user";
  // The block and its lock, as they appear in the shared-memory folder.
  const CKRString name = KRUniqueName(L"planted");
  std::vector<std::string> objects;
  {
    CKRMemMapFile probe;
    ASSERT_EQ(probe.MapMemory(name.GetString(), 8), 1);
    for (const auto& entry : std::filesystem::directory_iterator("/dev/shm"))
      if (entry.path().string().find(CKRMemMapFile::MakeMappingName(name.GetString()).ToUtf8()) != std::string::npos)
        objects.push_back(entry.path().string());
  }
  ASSERT_EQ(objects.size(), 2u);
  // Planted as the second user's, open to everyone, and kept in use (locked,
  // as live objects are).
  std::vector<int> planted;
  for (const std::string& object : objects) {
    planted.push_back(::open(object.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    ASSERT_EQ(::fchown(planted.back(), kKRAnotherUser, kKRAnotherUser) | ::fchmod(planted.back(), 0666) |
                  ::ftruncate(planted.back(), 1 << 16) | ::flock(planted.back(), LOCK_SH),
              0);
  }
  CKRMemMapFile victim;
  EXPECT_EQ(victim.MapMemory(name.GetString(), 64), 0);
  EXPECT_EQ(victim.MapExistingMemory(name.GetString(), 64, true), 0);
  for (std::size_t i = 0; i < objects.size(); ++i) {
    struct stat info {};
    EXPECT_EQ(::stat(objects[i].c_str(), &info), 0) << objects[i] << " is left alone";
    EXPECT_EQ(info.st_uid, kKRAnotherUser);
    ::close(planted[i]);
    ::unlink(objects[i].c_str());
  }

  // The user's own block, opened up to others, is refused as well.
  const int fd = ::open(objects[0].c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(::fchmod(fd, 0644) | ::ftruncate(fd, 4096) | ::flock(fd, LOCK_SH), 0);
  EXPECT_EQ(victim.MapExistingMemory(name.GetString(), 64, true) + victim.MapMemory(name.GetString(), 64), 0);
  ::close(fd);
  ::unlink(objects[0].c_str());
}
