// CKRRegistry against a fresh store: typed values round trip and refuse
// what they cannot store, hostile stored data reads safely, and the REGEDIT4
// export matches expected text byte for byte.
#include <krCoreLib/system/CKRRegistry.h>

#include "KRFilesScratch.h"

namespace {

// Writes the bytes exactly as given, with their own length and no terminator added, so callers can
// store short, odd or unterminated data. Each write is expected to return 0.
void Put(HKEY key, const wchar_t* name, std::uint32_t type, const std::string& bytes) {
  EXPECT_EQ(KRRegSetValueEx(key, name, type, reinterpret_cast<const std::uint8_t*>(bytes.data()),
                            std::uint32_t(bytes.size())),
            0);
}

class CKRRegistryFixture : public ::testing::Test {
protected:
  // Points the store at a scratch folder, so every test starts from an empty store. SOFTWARE is
  // created under HKEY_CURRENT_USER before Initialize, which needs it; a root without it gives
  // KRREGISTRY_NO_SOFTWARE_KEY in the first test.
  void SetUp() override {
    ::setenv("KR_REGISTRY_DIR", m_Scratch.Native("store").c_str(), 1);
    HKEY software = nullptr;
    ASSERT_EQ(KRRegCreateKeyEx(HKEY_CURRENT_USER, L"SOFTWARE", 0, KRKEY_ALL_ACCESS, &software, nullptr), 0);
    KRRegCloseKey(software);
    ASSERT_EQ(m_Registry.Initialize(L"Maker", L"App", HKEY_CURRENT_USER), KRREGISTRY_SUCCESS);
  }
  // Unsets the variable so that later tests do not find this test's store.
  void TearDown() override { ::unsetenv("KR_REGISTRY_DIR"); }

  // Writes raw bytes to App\Raw\entry through the store.
  void PutRaw(const wchar_t* entry, std::uint32_t type, const std::string& bytes) {
    HKEY key = nullptr;
    // Create-or-open, so repeated PutRaw calls write into the same Raw key, and the same entry
    // name overwrites the earlier value.
    ASSERT_EQ(KRRegCreateKeyEx(m_Registry.GetApplicationKey(), L"Raw", 0, KRKEY_ALL_ACCESS, &key, nullptr), 0);
    Put(key, entry, type, bytes);
    KRRegCloseKey(key);
  }

  CKRFilesScratch m_Scratch;
  CKRRegistry m_Registry;
};

// Stores each UTF-16 unit as two bytes, low byte first, so u"a" becomes "a\0". No terminator is
// added; callers include one explicitly when they want it.
std::string Utf16(const std::u16string& text) {
  std::string bytes;
  for (const char16_t unit : text)
    bytes += {char(unit & 0xFF), char(unit >> 8)};
  return bytes;
}

}  // namespace

TEST_F(CKRRegistryFixture, InitializeNeedsSoftwareAndNames) {
  CKRRegistry registry;
  int number = 0;
  // An uninitialized registry reports NOT_INITIALIZED and leaves the output at the default, 3.
  EXPECT_EQ(registry.GetRegValue(L"S", L"e", number, 3), KRREGISTRY_NOT_INITIALIZED);
  EXPECT_EQ(number, 3);
  EXPECT_EQ(registry.Initialize(L"Maker", L"App", HKEY_USERS), KRREGISTRY_NO_SOFTWARE_KEY);
  EXPECT_EQ(registry.Initialize(L"", L"App", HKEY_CURRENT_USER), KRREGISTRY_NO_COMPANY_KEY);
  EXPECT_EQ(registry.Initialize(L"Maker", nullptr, HKEY_CURRENT_USER), KRREGISTRY_NO_APPLICATION_KEY);
}

// Type 4 is a 32-bit value: -5 round trips through int, and 0xFFFFFFFF is the largest unsigned
// long that fits.
TEST_F(CKRRegistryFixture, NumbersRoundTripAndRefuseWhatDoesNotFit) {
  int number = 0;
  EXPECT_EQ(m_Registry.PutRegValue(L"Window\\Main", L"Width", -5), KRREGISTRY_SUCCESS);
  EXPECT_EQ(m_Registry.GetRegValue(L"Window\\Main", L"Width", number, 0), KRREGISTRY_SUCCESS);
  EXPECT_EQ(number, -5);
  unsigned long largest = 0;
  EXPECT_EQ(m_Registry.PutRegValue(L"N", L"u", 0xFFFFFFFFul), KRREGISTRY_SUCCESS);
  EXPECT_EQ(m_Registry.GetRegValue(L"N", L"u", largest, 0ul), KRREGISTRY_SUCCESS);
  EXPECT_EQ(largest, 0xFFFFFFFFul);
  // Wider than type 4: refused, the old value stays.
  EXPECT_EQ(m_Registry.PutRegValue(L"N", L"u", 0x100000000ul), KRREGISTRY_FAILED);
  EXPECT_EQ(m_Registry.GetRegValue(L"N", L"u", largest, 0ul), KRREGISTRY_SUCCESS);
  EXPECT_EQ(largest, 0xFFFFFFFFul);

  EXPECT_EQ(m_Registry.PutRegValue(L"N", L"text", CKRString(L"12")), KRREGISTRY_SUCCESS);
  // A text value is not converted, even when it holds digits: WRONG_TYPE, and the default 9 is
  // kept.
  EXPECT_EQ(m_Registry.GetRegValue(L"N", L"text", number, 9), KRREGISTRY_WRONG_TYPE);
  EXPECT_EQ(number, 9);
  // A DWORD holding only 3 bytes is reported as FAILED instead of being read, and the default
  // stays.
  PutRaw(L"short", KRREG_DWORD, "\1\2\3");
  EXPECT_EQ(m_Registry.GetRegValue(L"Raw", L"short", number, 9), KRREGISTRY_FAILED);
  EXPECT_EQ(number, 9);
}

TEST_F(CKRRegistryFixture, TextsOfAnyLengthAndHostileData) {
  CKRString text;
  // Every 7th character is é and other multiples of 11 are a character beyond U+FFFF, which needs
  // a surrogate pair in UTF-16. Together with the length, this makes the text round trip through
  // every encoding path.
  for (int i = 0; i < 3000; ++i)
    text += (i % 7 == 0) ? L'\u00e9' : (i % 11 == 0) ? L'\U0001F600' : wchar_t(L'a' + i % 26);
  CKRString back;
  EXPECT_EQ(m_Registry.PutRegValue(L"T", L"long", text), KRREGISTRY_SUCCESS);
  EXPECT_EQ(m_Registry.GetRegValue(L"T", L"long", back, CKRString(L"d")), KRREGISTRY_SUCCESS);
  EXPECT_EQ(back, text);
  // An embedded null is refused on Put, so nothing is stored. The Get then fails and sets back to
  // the default "d".
  EXPECT_EQ(m_Registry.PutRegValue(L"T", L"null", CKRString(std::wstring(L"a\0b", 3))), KRREGISTRY_FAILED);
  EXPECT_EQ(m_Registry.GetRegValue(L"T", L"null", back, CKRString(L"d")), KRREGISTRY_FAILED);
  EXPECT_EQ(back, L"d");

  // Each row is stored raw as KRREG_SZ and must read back successfully. A missing terminator keeps
  // the whole text, a trailing half unit is dropped, the text stops at the first null, and a lone
  // surrogate becomes U+FFFD.
  const struct {
    const char* what;
    std::string bytes;
    const wchar_t* expected;
  } hostile[] = {{"no terminator", Utf16(u"abc"), L"abc"},
                 {"odd byte count", Utf16(u"ab") + "c", L"ab"},
                 {"null inside", Utf16(std::u16string(u"ab\0cd", 5)), L"ab"},
                 {"lone surrogate", Utf16(u"a\xD800z"), L"a\uFFFDz"}};
  for (const auto& item : hostile) {
    SCOPED_TRACE(item.what);
    PutRaw(L"v", KRREG_SZ, item.bytes);
    EXPECT_EQ(m_Registry.GetRegValue(L"Raw", L"v", back, CKRString(L"d")), KRREGISTRY_SUCCESS);
    EXPECT_EQ(back, item.expected);
  }
}

TEST_F(CKRRegistryFixture, ListsRoundTripAndRefuseEmptyStrings) {
  std::vector<CKRString> list;
  for (int i = 0; i < 1000; ++i)
    list.push_back(CKRString::Formatted(L"entry %d \u00fc\u4e2d", i));
  // back starts with a stale entry, which shows that Get replaces the list rather than appending
  // to it.
  std::vector<CKRString> back = {CKRString(L"stale")};
  EXPECT_EQ(m_Registry.PutRegValue(L"L", L"many", list), KRREGISTRY_SUCCESS);
  EXPECT_EQ(m_Registry.GetRegValue(L"L", L"many", back), KRREGISTRY_SUCCESS);
  EXPECT_EQ(back, list);
  // An empty string would end the list when read back: refused.
  EXPECT_EQ(m_Registry.PutRegValue(L"L", L"many", std::vector<CKRString>{L"a", L"", L"b"}), KRREGISTRY_FAILED);
  // The refused Put left the earlier 1000 entries in place.
  EXPECT_EQ(m_Registry.GetRegValue(L"L", L"many", back), KRREGISTRY_SUCCESS);
  EXPECT_EQ(back.size(), 1000u);
  // The double null ends the list after "ab", so "zz" and the stray byte q are ignored.
  PutRaw(L"odd", KRREG_MULTI_SZ, Utf16(std::u16string(u"ab\0\0zz", 6)) + "q");
  EXPECT_EQ(m_Registry.GetRegValue(L"Raw", L"odd", back), KRREGISTRY_SUCCESS);
  EXPECT_EQ(back, std::vector<CKRString>{L"ab"});
}

TEST_F(CKRRegistryFixture, GuidMapsReplaceOnlyGuidValues) {
  CKRGuid first;
  CKRGuid second;
  ASSERT_TRUE(first.ReadCString(L"{6b835319-de4f-445f-ac3a-2794dd5f1265}"));
  ASSERT_TRUE(second.ReadCString(L"{9a07311e-341f-4022-aafc-f1bbf96ea76a}"));
  std::map<CKRGuid, CKRString> map = {{first, L"one"}, {second, L"two \u4e2d"}};
  // The map is stored as the subkey G\Docks, with one value per GUID named by its text form, as
  // the key opened and the GUID-named value below show.
  EXPECT_EQ(m_Registry.PutRegValue(L"G", L"Docks", map), KRREGISTRY_SUCCESS);
  HKEY docks = nullptr;
  ASSERT_EQ(KRRegOpenKeyEx(m_Registry.GetApplicationKey(), L"G\\Docks", 0, KRKEY_ALL_ACCESS, &docks), 0);
  // One value has a name that is not a GUID; the next has a GUID name but DWORD data. The map read
  // back must skip both.
  Put(docks, L"Other", KRREG_SZ, Utf16(std::u16string(u"keep\0", 5)));
  Put(docks, L"{00000000-0000-0000-0000-000000000001}", KRREG_DWORD, std::string("\1\0\0\0", 4));

  // The stale entry under a default GUID shows that Get clears the map before filling it.
  std::map<CKRGuid, CKRString> back = {{CKRGuid(), L"stale"}};
  EXPECT_EQ(m_Registry.GetRegValue(L"G", L"Docks", back), KRREGISTRY_SUCCESS);
  EXPECT_EQ(back, map) << "names that are not GUIDs, and values that are not texts, are left out";

  // The new Put removes every GUID-named value, including the DWORD one, and keeps "Other". That
  // leaves 2 values.
  EXPECT_EQ(m_Registry.PutRegValue(L"G", L"Docks", std::map<CKRGuid, CKRString>{{second, L"2"}}), KRREGISTRY_SUCCESS);
  EXPECT_EQ(m_Registry.GetRegValue(L"G", L"Docks", back), KRREGISTRY_SUCCESS);
  EXPECT_EQ(back, (std::map<CKRGuid, CKRString>{{second, L"2"}}));
  std::uint32_t values = 0;
  EXPECT_EQ(KRRegQueryInfoKey(docks, nullptr, nullptr, &values, nullptr, nullptr), 0);
  EXPECT_EQ(values, 2u) << "Other and the new GUID value";
  KRRegCloseKey(docks);
}

TEST_F(CKRRegistryFixture, ExportWritesRegedit4ByteForByte) {
  HKEY a = nullptr;
  ASSERT_EQ(KRRegCreateKeyEx(HKEY_CURRENT_USER, L"Software\\A", 0, KRKEY_ALL_ACCESS, &a, nullptr), 0);
  Put(a, L"n", KRREG_DWORD, std::string("\x10\0\0\0", 4));
  // é is written as its single byte in a quoted string, while "wide" below holds a character that
  // does not fit one byte and is exported as hex(1) with its UTF-16 bytes.
  Put(a, L"s", KRREG_SZ, Utf16(std::u16string(u"a\"b\\c\t\u00e9\0", 8)));
  std::string bytes;
  for (int i = 0; i < 34; ++i)
    bytes.push_back(char(i));
  Put(a, L"bin", KRREG_BINARY, bytes);
  Put(a, L"", KRREG_EXPAND_SZ, Utf16(std::u16string(u"%P%\0", 4)));
  Put(a, L"wide", KRREG_SZ, Utf16(std::u16string(u"\u4e2d\0", 2)));
  // An unknown type 0x1b is exported as hex(1b), and the quote and backslash in the name are
  // escaped.
  Put(a, L"o\"d\\d", 0x1b, "\xff");
  HKEY child = nullptr;
  // Creating b\C also makes b. In the expected text b gets its own header although it holds no
  // values.
  ASSERT_EQ(KRRegCreateKeyEx(a, L"b\\C", 0, KRKEY_ALL_ACCESS, &child, nullptr), 0);
  Put(child, L"multi", KRREG_MULTI_SZ, Utf16(std::u16string(u"x\0\0", 3)));
  KRRegCloseKey(child);
  ASSERT_EQ(KRRegCreateKeyEx(a, L"\u4e2dB", 0, KRKEY_ALL_ACCESS, &child, nullptr), 0);
  KRRegCloseKey(child);
  KRRegCloseKey(a);

  // Each key header is preceded by a blank line. Data is exported with its terminators, and long
  // hex lists continue after a comma and backslash on lines indented by two spaces. The character
  // in the last key's name that cannot be written in the file becomes ?.
  const std::string expected =
      "REGEDIT4\r\n"
      "\r\n[HKEY_CURRENT_USER\\Software\\A]\r\n"
      "\"n\"=dword:00000010\r\n"
      "\"s\"=\"a\\\"b\\\\c\\09\xe9\"\r\n"
      "\"bin\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,\\\r\n"
      "  11,12,13,14,15,16,17,18,19,1a,1b,1c,1d,1e,1f,20,\\\r\n"
      "  21\r\n"
      "\"\"=hex(2):25,00,50,00,25,00,00,00\r\n"
      "\"wide\"=hex(1):2d,4e,00,00\r\n"
      "\"o\\\"d\\\\d\"=hex(1b):ff\r\n"
      "\r\n[HKEY_CURRENT_USER\\Software\\A\\b]\r\n"
      "\r\n[HKEY_CURRENT_USER\\Software\\A\\b\\C]\r\n"
      "\"multi\"=hex(7):78,00,00,00,00,00\r\n"
      "\r\n[HKEY_CURRENT_USER\\Software\\A\\?B]\r\n";
  ASSERT_TRUE(
      CKRRegistry::WriteRegistryTreeToFile(HKEY_CURRENT_USER, L"Software\\A", m_Scratch.Wide("out.reg").GetString()));
  EXPECT_EQ(KRLoadText(m_Scratch.Wide("out.reg")), expected);
}

TEST_F(CKRRegistryFixture, ExportFailuresLeaveNoFile) {
  m_Scratch.WriteFile("keep.reg", "old");
  const CKRString keep = m_Scratch.Wide("keep.reg");
  // No backslash, a bare prefix of a root's name, a missing key.
  for (const wchar_t* path : {L"HKLM", L"HKEY_C\\Software", L"HKEY_CURRENT_USER\\Software\\Missing"}) {
    SCOPED_TRACE(CKRString(path).ToUtf8());
    // This overload takes the whole path, starting with the root's name. A failed export must
    // leave the existing file's contents as they were.
    EXPECT_FALSE(CKRRegistry::WriteRegistryTreeToFile(path, keep.GetString()));
    EXPECT_EQ(KRLoadText(keep), "old");
  }
  // An empty subkey path is refused.
  EXPECT_FALSE(CKRRegistry::WriteRegistryTreeToFile(HKEY_CURRENT_USER, L"", keep.GetString()));
  const CKRString nowhere = m_Scratch.Wide("no/folder.reg");
  // The target folder does not exist, so the file cannot be created.
  EXPECT_FALSE(CKRRegistry::WriteRegistryTreeToFile(HKEY_CURRENT_USER, L"SOFTWARE", nowhere.GetString()));
  // Nothing but the kept file and the store is left (no temporary files).
  using std::filesystem::directory_iterator;
  EXPECT_EQ(std::distance(directory_iterator(m_Scratch.Native()), directory_iterator()), 2);
}
