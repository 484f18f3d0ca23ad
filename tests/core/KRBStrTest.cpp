#include <krCoreLib/platform/KRBStr.h>

#include <gtest/gtest.h>

#include <string>

// SysAllocString copies up to the terminator, the empty text included;
// SysAllocStringLen reads exactly `length` characters (NULs included, no
// terminator needed) or gives that many NULs; byte counts that do not fit in
// 32 bits and null strings are refused.
TEST(KRBStr, AllocatedStringsKeepTheirLengthAndAreTerminated) {
  const wchar_t source[] = {L'a', L'\0', L'b', L'\0', L'c'};
  const std::pair<BSTR, std::wstring> cases[] = {
      {SysAllocString(L"Gr\u00FC\u00DFe\0hidden"), L"Gr\u00FC\u00DFe"}, {SysAllocString(L""), L""},
      {SysAllocStringLen(source, 5), std::wstring(source, 5)},         {SysAllocStringLen(source, 0), L""},
      {SysAllocStringLen(nullptr, 1000), std::wstring(1000, L'\0')},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(testing::PrintToString(expected));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(SysStringByteLen(text), expected.size() * sizeof(wchar_t));
    EXPECT_EQ(std::wstring(text, SysStringLen(text) + 1), expected + L'\0');
    SysFreeString(text);
  }
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  SysFreeString(nullptr);
  EXPECT_EQ(SysAllocStringLen(nullptr, 0x40000000u), nullptr);  // 2^30 four-byte characters
  EXPECT_EQ(SysAllocStringLen(nullptr, 0xFFFFFFFFu), nullptr);
}
