#include <krCoreLib/core/CKRString.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <clocale>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Decodes from a heap block of exactly the given bytes, without a terminator,
// so that the sanitizer build reports any read beyond the given length.
CKRString DecodeExact(const std::string& bytes) {
  const std::vector<char> buffer(bytes.begin(), bytes.end());
  return CKRString::FromUtf8(buffer.data(), static_cast<std::ptrdiff_t>(buffer.size()));
}

}  // namespace

// Every scalar value, the NUL included, encodes and decodes back.
TEST(CKRString, Utf8RoundTripsEveryScalarValue) {
  std::wstring all;
  for (char32_t value = 0; value <= 0x10FFFF; ++value)
    if (value < 0xD800 || value > 0xDFFF)
      all += static_cast<wchar_t>(value);
  const CKRString decoded = DecodeExact(CKRString(all).ToUtf8());
  ASSERT_EQ(decoded.size(), all.size());
  const auto mismatch = std::mismatch(all.begin(), all.end(), decoded.str().begin());
  EXPECT_TRUE(mismatch.first == all.end()) << "first difference at U+" << std::hex << std::uint32_t(*mismatch.first);
}

// Surrogates (also as a pair) and values beyond U+10FFFF encode as U+FFFD.
// Malformed input decodes one U+FFFD per maximal subpart; non-positive
// lengths give empty text.
TEST(CKRString, Utf8ReplacesWhatItCannotConvert) {
  for (const wchar_t value : {wchar_t(0xD800), wchar_t(0xDFFF), wchar_t(0x110000), wchar_t(-1)})
    EXPECT_EQ(CKRString(std::wstring(L"a") + value + L"b").ToUtf8(), "a\xEF\xBF\xBD" "b") << std::uint32_t(value);
  const wchar_t pair[] = {wchar_t(0xD834), wchar_t(0xDD1E)};
  EXPECT_EQ(CKRString::ToUtf8(pair, 2), "\xEF\xBF\xBD\xEF\xBF\xBD");
  // Note the literal splits: "\x82" "A" is two bytes, "\x82A" would be one.
  const std::pair<std::string, std::wstring> cases[] = {
      {"\xF0\x8F\xBF\xBF", L"\uFFFD\uFFFD\uFFFD\uFFFD"},  // overlong 4-byte
      {"\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD"},            // surrogate
      {"\xF4\x90\x80\x80", L"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {"a\xF0\x9F\x98", L"a\uFFFD"},                      // truncated at the end
      {std::string("\xE2\x82\0z", 4), std::wstring(L"\uFFFD\0z", 3)},
      {"\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64", L"a\uFFFD\uFFFD\uFFFD" L"b\uFFFDc\uFFFD\uFFFDd"},
  };
  for (const auto& [bytes, expected] : cases) {
    SCOPED_TRACE(testing::PrintToString(bytes));
    EXPECT_EQ(DecodeExact(bytes).str(), expected);
  }
  EXPECT_EQ(CKRString::FromUtf8("ab\0cd", -1).str(), L"ab");
  for (const std::ptrdiff_t length : {std::ptrdiff_t(0), std::ptrdiff_t(-2), PTRDIFF_MIN}) {
    EXPECT_TRUE(CKRString::FromUtf8("abc", length).IsEmpty()) << length;
    EXPECT_TRUE(CKRString::ToUtf8(L"abc", length).empty()) << length;
  }
  EXPECT_TRUE(CKRString::FromUtf8(nullptr, 5).IsEmpty());
}

TEST(CKRString, FormatDialect) {
  int written = -1;
  short writtenShort = -1;
  const std::pair<CKRString, std::wstring> cases[] = {
      {CKRString::Formatted(L"[%s|%ls|%ws]", L"wide", L"l", L"w"), L"[wide|l|w]"},
      {CKRString::Formatted(L"[%hs|%S]", "narrow", "too"), L"[narrow|too]"},
      {CKRString::Formatted(L"%c%C%hc", L'\u20AC', 'n', 'h'), L"\u20ACnh"},
      {CKRString::Formatted(L"%I64d/%I64x", INT64_MIN, std::uint64_t(0xFEDCBA9876543210)),
       L"-9223372036854775808/fedcba9876543210"},
      {CKRString::Formatted(L"%2$s %1$hs %3$d%%", "world", L"hello", 5), L"hello world 5%"},
      {CKRString::Formatted(L"[%-6s|%4hs|%.3s|%*d]", L"ab", "cd", L"efghi", 4, 42), L"[ab    |  cd|efg|  42]"},
      // "%n" would write through its argument: the output ends before it.
      {CKRString::Formatted(L"ab%nc%hnd", &written, &writtenShort), L"ab"},
  };
  for (const auto& [actual, expected] : cases) {
    SCOPED_TRACE(testing::PrintToString(expected));
    EXPECT_EQ(actual.str(), expected);
  }
  EXPECT_EQ(written, -1);
  EXPECT_EQ(writtenShort, -1);
}

// Narrow text is UTF-8 whatever the locale: in "C", as in a program that
// never called setlocale, and in a German locale whose numbers stay German.
TEST(CKRString, FormatReadsNarrowTextAsUtf8InEveryLocale) {
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  const char* missing = nullptr;
  for (const char* locale : {"C", "de_DE.UTF-8"}) {
    if (std::setlocale(LC_ALL, locale) == nullptr) {
      missing = locale;
      continue;
    }
    SCOPED_TRACE(locale);
    const bool german = std::string(locale) != "C";
    EXPECT_EQ(CKRString::Formatted(L"%.1f %hs|%S", 1.5, "\xC2\xB5m", "\xE2\x82\xAC").str(),
              german ? L"1,5 \u00B5m|\u20AC" : L"1.5 \u00B5m|\u20AC");
    // Ill-formed narrow text ends the output there.
    EXPECT_EQ(CKRString::Formatted(L"a%hsb", "\xFF").str().substr(0, 1), L"a");
  }
  std::setlocale(LC_ALL, saved.c_str());
  if (missing != nullptr)
    GTEST_SKIP() << "locale " << missing << " is missing (scripts/krbuild.sh generates it)";
}

// Around and far beyond the size of the first formatting attempt, and
// arguments after the long one still line up.
TEST(CKRString, FormatProducesLongOutputCompletely) {
  for (const std::size_t length : {512u, 100000u}) {
    SCOPED_TRACE(testing::Message() << "length " << length);
    const std::wstring body(length, L'\u20AC');
    EXPECT_EQ(CKRString::Formatted(L"%s|%d|%hs", body.c_str(), 42, "n").str(), body + L"|42|n");
    CKRString appended(L"head:");
    appended.AppendFormat(L"%s", body.c_str());
    EXPECT_EQ(appended.str(), L"head:" + body);
  }
}

// Null text is empty; out-of-range positions and counts are clamped, never
// read outside.
TEST(CKRString, SubstringsAndSearchesClampTheirArguments) {
  const CKRString text(L"abcdef");
  const std::pair<CKRString, const wchar_t*> cases[] = {
      {text.Left(100), L"abcdef"}, {text.Right(INT_MIN), L""},       {text.Mid(2, -1), L"cdef"},
      {text.Mid(-3, 2), L"ab"},    {text.Mid(INT_MAX, INT_MAX), L""}, {CKRString().Mid(1, 3), L""},
  };
  for (const auto& [actual, expected] : cases)
    EXPECT_EQ(actual.str(), expected);
  EXPECT_TRUE(CKRString(static_cast<const wchar_t*>(nullptr)).IsEmpty() && CKRString(nullptr, 5).IsEmpty());
  for (const int index : {-1, 4, INT_MIN})
    EXPECT_EQ(CKRString(L"ab\0c", 4).GetAt(index), L'\0') << index;
  EXPECT_EQ(text.Find(L"ef", 2), 4);
  EXPECT_EQ(text.Find(static_cast<const wchar_t*>(nullptr)), -1);
  EXPECT_EQ(CKRString(L"a\0b", 3).Find(L'b'), 2);
}

TEST(CKRString, ReplaceTrimCaseMappingAndCompare) {
  CKRString overlapping(L"aaaaa");
  EXPECT_EQ(overlapping.Replace(L"aa", L"b"), 2);
  EXPECT_EQ(overlapping.str(), L"bba");
  CKRString growing(L"ab");  // the replacement holds the pattern: replaced once
  EXPECT_EQ(growing.Replace(L"a", L"aa"), 1);
  EXPECT_EQ(growing.str(), L"aab");
  EXPECT_EQ(CKRString(L"  \t a b \r\n").Trim().str(), L"a b");
  // Case mapping and case-blind comparison are ASCII only.
  CKRString text(L"@AZ[`az{ \u00E4\u00C4");
  EXPECT_EQ(text.MakeUpper().str(), L"@AZ[`AZ{ \u00E4\u00C4");
  EXPECT_EQ(text.MakeLower().str(), L"@az[`az{ \u00E4\u00C4");
  auto sign = [](int value) { return (value > 0) - (value < 0); };
  EXPECT_EQ(sign(CKRString(L"ABC").CompareNoCase(L"abc")), 0);
  EXPECT_EQ(sign(CKRString(L"_").CompareNoCase(L"A")), -1);  // as lower case: '_' < 'a'
  EXPECT_EQ(sign(CKRString(L"a").Compare(nullptr)), 1);
}
