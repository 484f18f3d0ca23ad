// The registry store: typed values round trip, names fold case, listings
// keep their order, and the store survives other processes, threads, a
// killed writer and damaged files. Every test gets a fresh store in its own
// scratch folder through KR_REGISTRY_DIR.
#include <krCoreLib/platform/KRRegistryAPI.h>

#include "KRFilesScratch.h"

#include <sqlite3.h>

#include <csignal>
#include <optional>

namespace {

class CKRRegistryScratch : public ::testing::Test {
protected:
  // The store makes its folder itself.
  void SetUp() override { ::setenv("KR_REGISTRY_DIR", Path("").c_str(), 1); }
  void TearDown() override { ::unsetenv("KR_REGISTRY_DIR"); }

  HKEY Create(const wchar_t* path, std::uint32_t options = KRREG_OPTION_NON_VOLATILE) {
    HKEY key = nullptr;
    EXPECT_EQ(KRRegCreateKeyEx(HKEY_CURRENT_USER, path, options, KRKEY_ALL_ACCESS, &key, nullptr), KRERROR_SUCCESS);
    return key;
  }
  std::string Path(const std::string& name) const { return m_Scratch.Native(name.empty() ? "reg" : "reg/" + name); }

  CKRFilesScratch m_Scratch;
};

long Put(HKEY key, const wchar_t* name, std::uint32_t type, const std::string& bytes) {
  return KRRegSetValueEx(key, name, type, reinterpret_cast<const std::uint8_t*>(bytes.data()),
                         std::uint32_t(bytes.size()));
}

// The value's bytes (and type), sized first; nullopt when it cannot be read.
std::optional<std::string> Get(HKEY key, const wchar_t* name, std::uint32_t* type = nullptr) {
  std::uint32_t size = 0;
  if (KRRegQueryValueEx(key, name, nullptr, nullptr, &size) != KRERROR_SUCCESS)
    return std::nullopt;
  std::string bytes(size, '\0');
  if (KRRegQueryValueEx(key, name, type, reinterpret_cast<std::uint8_t*>(bytes.data()), &size) != KRERROR_SUCCESS)
    return std::nullopt;
  return bytes;
}

// The subkeys' names, or the values' names, in listing order.
std::vector<std::wstring> Names(HKEY key, bool values = false) {
  std::vector<std::wstring> names;
  wchar_t name[256];
  for (std::uint32_t length = 256;; length = 256) {
    const std::uint32_t index = std::uint32_t(names.size());
    if ((values ? KRRegEnumValue(key, index, name, &length, nullptr, nullptr, nullptr)
                : KRRegEnumKeyEx(key, index, name, &length)) != KRERROR_SUCCESS)
      return names;
    names.emplace_back(name, length);
  }
}

// Writes `count` values "<prefix><i>" holding i to Software\Shared in a
// child process; with a negative count, values of 64 KiB and i until killed.
pid_t StartWriter(const wchar_t* prefix, int count, std::uint32_t options = KRREG_OPTION_NON_VOLATILE) {
  return KRStartChild([=] {
    HKEY key = nullptr;
    if (KRRegCreateKeyEx(HKEY_CURRENT_USER, L"Software\\Shared", options, KRKEY_ALL_ACCESS, &key, nullptr) != 0)
      return 1;
    for (int i = 0; count < 0 || i < count; ++i) {
      const std::string data = (count < 0 ? std::string(64 * 1024, 'b') : "") + std::to_string(i);
      if (Put(key, (prefix + std::to_wstring(i)).c_str(), KRREG_BINARY, data) != 0)
        return 2;
    }
    return int(KRRegCloseKey(key));
  });
}

}  // namespace

TEST_F(CKRRegistryScratch, ValuesRoundTripEveryType) {
  HKEY key = Create(L"Software\\Types");
  const std::string big(std::size_t(1) << 20, 'x');  // the largest value allowed
  const struct {
    const wchar_t* name;
    std::uint32_t type;
    std::string bytes;
  } cases[] = {{L"", KRREG_SZ, std::string("d\0e\0f\0\0\0", 8)},
               {L"binary", KRREG_BINARY, std::string("\0\1\2\xff", 4)},
               {L"dword", KRREG_DWORD, std::string("\x10\0\0\0", 4)},
               {L"odd type", 0xFFFFFFFFu, "xyz"},
               {L"largest", KRREG_BINARY, big}};
  for (const auto& item : cases) {
    SCOPED_TRACE(std::string(item.name, item.name + std::wcslen(item.name)));
    ASSERT_EQ(Put(key, item.name, item.type, item.bytes), KRERROR_SUCCESS);
    std::uint32_t type = 0;
    EXPECT_EQ(Get(key, item.name, &type), item.bytes);
    EXPECT_EQ(type, item.type);
  }
  EXPECT_EQ(Put(key, L"too big", KRREG_BINARY, big + 'y'), KRERROR_INVALID_PARAMETER);
  EXPECT_EQ(KRRegSetValueEx(key, L"no data", KRREG_BINARY, nullptr, 4), KRERROR_INVALID_PARAMETER);

  // A short buffer: MORE_DATA, and nothing copied.
  std::uint8_t buffer[3] = {9, 9, 9};
  std::uint32_t size = 2;
  EXPECT_EQ(KRRegQueryValueEx(key, L"binary", nullptr, buffer, &size), KRERROR_MORE_DATA);
  EXPECT_EQ(buffer[0], 9);
  std::uint32_t values = 0, longestName = 0, largest = 0;
  EXPECT_EQ(KRRegQueryInfoKey(key, nullptr, nullptr, &values, &longestName, &largest), KRERROR_SUCCESS);
  EXPECT_EQ(values, std::size(cases));
  EXPECT_EQ(longestName, 8u);
  EXPECT_EQ(largest, big.size());
  EXPECT_EQ(KRRegDeleteValue(key, L"DWORD"), KRERROR_SUCCESS);
  EXPECT_EQ(KRRegDeleteValue(key, L"dword"), KRERROR_FILE_NOT_FOUND);
  EXPECT_EQ(KRRegCloseKey(key), KRERROR_SUCCESS);
}

// Subkeys list in name order, values in the order they were first written;
// names fold case and keep the case they were first given.
TEST_F(CKRRegistryScratch, NamesFoldCaseAndListingsKeepTheirOrder) {
  HKEY key = Create(L"Software\\Order");
  HKEY same = nullptr;
  std::uint32_t disposition = 0;
  ASSERT_EQ(KRRegCreateKeyEx(HKEY_CURRENT_USER, L"SOFTWARE\\order", 0, KRKEY_ALL_ACCESS, &same, &disposition),
            KRERROR_SUCCESS);
  EXPECT_EQ(disposition, KRREG_OPENED_EXISTING_KEY);
  for (const wchar_t* name : {L"b", L"A", L"c", L"B2", L"a1"})
    EXPECT_EQ(KRRegCloseKey(Create((std::wstring(L"Software\\Order\\") + name).c_str())), 0);
  EXPECT_EQ(Names(key), (std::vector<std::wstring>{L"A", L"a1", L"b", L"B2", L"c"}));

  for (const wchar_t* name : {L"z", L"\u00c4rger", L"m"})
    ASSERT_EQ(Put(key, name, KRREG_SZ, "v"), 0);
  ASSERT_EQ(Put(same, L"\u00e4RGER", KRREG_SZ, "w"), 0);  // replaced: keeps its place and case
  EXPECT_EQ(Get(key, L"\u00e4rger"), "w");
  EXPECT_EQ(Names(key, true), (std::vector<std::wstring>{L"z", L"\u00c4rger", L"m"}));
  ASSERT_EQ(KRRegDeleteValue(key, L"\u00e4rger"), 0);
  ASSERT_EQ(Put(key, L"\u00e4rger", KRREG_SZ, "x"), 0);  // deleted and written again: last
  EXPECT_EQ(Names(key, true), (std::vector<std::wstring>{L"z", L"m", L"\u00e4rger"}));

  // Key names of 255 characters and more are refused, empty parts too.
  HKEY deep = nullptr;
  for (const std::wstring& bad : {std::wstring(255, L'k'), std::wstring(L"a\\\\b"), std::wstring(L"a\\")}) {
    EXPECT_EQ(KRRegCreateKeyEx(key, bad.c_str(), 0, KRKEY_ALL_ACCESS, &deep, nullptr), KRERROR_INVALID_PARAMETER);
    EXPECT_EQ(deep, nullptr);
    EXPECT_EQ(KRRegOpenKeyEx(key, bad.c_str(), 0, KRKEY_READ, &deep), KRERROR_INVALID_PARAMETER);
  }
  for (HKEY open : {key, same})
    EXPECT_EQ(KRRegCloseKey(open), 0);
}

TEST_F(CKRRegistryScratch, HandlesAndSubtrees) {
  HKEY top = Create(L"Software\\Top");
  HKEY leaf = Create(L"Software\\Top\\Middle\\Leaf");
  ASSERT_EQ(Put(leaf, L"v", KRREG_SZ, "x"), 0);
  HKEY reader = nullptr;
  ASSERT_EQ(KRRegOpenKeyEx(HKEY_CURRENT_USER, L"Software\\Top", 0, KRKEY_READ, &reader), 0);
  EXPECT_EQ(Put(reader, L"v", KRREG_SZ, "x"), KRERROR_ACCESS_DENIED);

  EXPECT_EQ(KRRegDeleteKey(top, L"Middle"), 0);
  HKEY gone = nullptr;
  EXPECT_EQ(KRRegOpenKeyEx(top, L"Middle\\Leaf", 0, KRKEY_READ, &gone), KRERROR_FILE_NOT_FOUND);
  EXPECT_EQ(Put(leaf, L"v", KRREG_SZ, "x"), KRERROR_INVALID_HANDLE);
  EXPECT_EQ(KRRegCloseKey(leaf), 0);
  int notAKey = 0;
  EXPECT_EQ(KRRegCloseKey(reinterpret_cast<HKEY>(&notAKey)), KRERROR_INVALID_HANDLE);

  // A recreated key of the same name is a different key.
  HKEY again = Create(L"Software\\Top\\Middle\\Leaf");
  EXPECT_EQ(Get(again, L"v"), std::nullopt);
  HKEY other = nullptr;   // and a volatile key, for its store's file below
  EXPECT_EQ(KRRegCreateKeyEx(again, L"x", KRREG_OPTION_VOLATILE, KRKEY_ALL_ACCESS, &other, nullptr), 0);
  for (HKEY open : {top, reader, again, other})
    EXPECT_EQ(KRRegCloseKey(open), 0);

  // Files (with their logs) and folder are the owner's alone.
  struct stat info {};
  for (const char* name : {"registry.db", "registry.db-wal", "registry.db-shm", "krCoreLib-volatile-registry.db"}) {
    ASSERT_EQ(::stat(Path(name).c_str(), &info), 0) << name;
    EXPECT_EQ(info.st_mode & 0777, 0600u) << name;
  }
  ASSERT_EQ(::stat(Path("").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}


TEST_F(CKRRegistryScratch, VolatileKeysAreSharedAndClearedWithTheirStore) {
  ASSERT_EQ(KRWaitChild(StartWriter(L"vol", 1, KRREG_OPTION_VOLATILE)), 0);
  HKEY key = nullptr;
  ASSERT_EQ(KRRegOpenKeyEx(HKEY_CURRENT_USER, L"Software\\Shared", 0, KRKEY_READ, &key), 0);
  EXPECT_EQ(Get(key, L"vol0"), "0");
  // A restart clears the runtime folder.
  for (const char* suffix : {"", "-wal", "-shm"})
    ::unlink(Path((std::string("krCoreLib-volatile-registry.db") + suffix).c_str()).c_str());
  EXPECT_EQ(Get(key, L"vol0"), std::nullopt);
  EXPECT_EQ(KRRegCloseKey(key), 0);
}

// The writers in child processes are forked after the parent opened the
// store: each must use a connection of its own.
TEST_F(CKRRegistryScratch, ConcurrentWritersLoseNothing) {
  constexpr int kCount = 150;
  HKEY key = Create(L"Software\\Shared");
  const pid_t first = StartWriter(L"p", kCount);
  const pid_t second = StartWriter(L"q", kCount);
  std::vector<std::thread> threads;
  for (const wchar_t* prefix : {L"s", L"t"}) {
    threads.emplace_back([&, prefix] {
      HKEY own = Create(L"Software\\Shared");
      for (int i = 0; i < kCount; ++i)
        EXPECT_EQ(Put(own, (prefix + std::to_wstring(i)).c_str(), KRREG_BINARY, std::to_string(i)), 0);
      KRRegCloseKey(own);
    });
  }
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_EQ(KRWaitChild(first), 0);
  EXPECT_EQ(KRWaitChild(second), 0);
  for (const wchar_t* prefix : {L"p", L"q", L"s", L"t"})
    for (int i = 0; i < kCount; ++i)
      ASSERT_EQ(Get(key, (prefix + std::to_wstring(i)).c_str()), std::to_string(i)) << prefix << i;
  EXPECT_EQ(KRRegCloseKey(key), 0);
}

TEST_F(CKRRegistryScratch, KilledWriterLeavesEveryCommittedValue) {
  HKEY key = Create(L"Software\\Shared");
  const pid_t child = StartWriter(L"k", -1);
  // Wait until a few values are in, then kill the writer in mid-write.
  for (int tries = 0; tries < 2000 && !Get(key, L"k20"); ++tries)
    ::usleep(5000);
  ::kill(child, SIGKILL);
  EXPECT_EQ(KRWaitChild(child), -1);
  // The values form an unbroken run from k0, each whole.
  std::uint32_t values = 0;
  ASSERT_EQ(KRRegQueryInfoKey(key, nullptr, nullptr, &values, nullptr, nullptr), 0);
  EXPECT_GE(values, 21u);
  for (std::uint32_t i = 0; i < values; ++i)
    ASSERT_EQ(Get(key, (L"k" + std::to_wstring(i)).c_str()), std::string(64 * 1024, 'b') + std::to_string(i));
  EXPECT_EQ(Put(key, L"after", KRREG_SZ, "ok"), 0) << "the store takes writes again";
  EXPECT_EQ(KRRegCloseKey(key), 0);
}

TEST_F(CKRRegistryScratch, DamagedOrExposedStoreGivesErrors) {
  ASSERT_EQ(::mkdir(Path("").c_str(), 0700), 0);
  m_Scratch.WriteFile("reg/registry.db", std::string(8192, 'G'));
  ::chmod(Path("registry.db").c_str(), 0600);
  HKEY key = nullptr;
  EXPECT_EQ(KRRegCreateKeyEx(HKEY_CURRENT_USER, L"Software", 0, KRKEY_ALL_ACCESS, &key, nullptr),
            KRERROR_ACCESS_DENIED);
  EXPECT_EQ(key, nullptr);
  std::uint32_t size = 0;
  EXPECT_EQ(KRRegQueryValueEx(HKEY_CURRENT_USER, L"v", nullptr, nullptr, &size), KRERROR_ACCESS_DENIED);

  // Repaired (removed), the store works again; opened up to others, it is
  // refused.
  ::unlink(Path("registry.db").c_str());
  EXPECT_EQ(KRRegCloseKey(Create(L"Software")), 0);
  ::chmod(Path("registry.db").c_str(), 0644);
  ::setenv("KR_REGISTRY_DIR", Path("elsewhere").c_str(), 1);   // the open store is let go
  EXPECT_EQ(KRRegCloseKey(Create(L"Software")), 0);
  ::setenv("KR_REGISTRY_DIR", Path("").c_str(), 1);
  EXPECT_EQ(KRRegCreateKeyEx(HKEY_CURRENT_USER, L"Software", 0, KRKEY_ALL_ACCESS, &key, nullptr),
            KRERROR_ACCESS_DENIED);
}

TEST_F(CKRRegistryScratch, WriterLockedOutGivesUpButReadsGoOn) {
  HKEY key = Create(L"Software\\Locked");
  ASSERT_EQ(Put(key, L"v", KRREG_SZ, "before"), 0);
  // Another writer holds the store's write lock past the bounded wait.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(Path("registry.db").c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_EQ(Put(key, L"v", KRREG_SZ, "during"), KRERROR_ACCESS_DENIED) << "after a bounded wait";
  EXPECT_EQ(Get(key, L"v"), "before");
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_EQ(Put(key, L"v", KRREG_SZ, "after"), 0);
  EXPECT_EQ(Get(key, L"v"), "after");
  EXPECT_EQ(KRRegCloseKey(key), 0);
}
