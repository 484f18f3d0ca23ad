// Text forms of the small engineering values: tokenizer, URL encoding,
// precision, ranged values, colours and option sets.
#include <krCoreLib/units/CKRColor.h>
#include <krCoreLib/units/CKROptionSet.h>
#include <krCoreLib/units/CKRPrecision.h>
#include <krCoreLib/units/CKRRangedT.h>
#include <krCoreLib/units/CKRTokenizer.h>

#include "KRGermanLocale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

// Empty fields are kept, a trailing one is not.
TEST(CKRTokenizer, KeepsEmptyFields) {
  CKRTokenizer tokenizer(L",a#,", L"#,");
  CKRString field;
  EXPECT_TRUE(tokenizer.Next(field) && field == L"");
  EXPECT_TRUE(tokenizer.Next(field) && field == L"a");
  EXPECT_TRUE(tokenizer.Next(field) && field == L"");
  EXPECT_FALSE(tokenizer.Next(field));
}

TEST(CKRUrlEncode, EscapesAllButLettersAndDigits) {
  EXPECT_EQ(CKRUrlEncode::Encode(L"a b/_\u00b0"), L"a+b%2F%5F%B0");  // up to U+00FF: its own code
  EXPECT_EQ(CKRUrlEncode::Encode(L"\u20ac\u0416"), L"%E2%82%AC%D0%96");  // beyond: UTF-8 bytes
  EXPECT_EQ(CKRUrlEncode::Encode(std::wstring(1, L'\0')), L"%00");
}

// Negative decimal places count as 0; the process locale is not used.
TEST(CKRPrecision, FormatsWithTheProcessWideSettings) {
  EXPECT_EQ(CKRPrecision::FormatNumber(2.5), L"2.500");
  CKRPrecision::m_bRemoveTrailingZeros = true;
  EXPECT_EQ(CKRPrecision::FormatNumber(2.5), L"2.5");
  CKRPrecision::m_iDecimalPlaces = -4;
  EXPECT_EQ(CKRPrecision::GetFormatString(), L"%.0g");
  CKRPrecision::m_bRemoveTrailingZeros = false;
  CKRPrecision::m_iDecimalPlaces = 3;
  CKRGermanLocale german;
  EXPECT_EQ(CKRPrecision::FormatNumber(-0.125), L"-0.125");
}

// Empty fields keep their value, the last value field wins, no number reads
// 0 and too large saturates.
TEST(CKRRangedT, IntegerTextForm) {
  CKRRangedT<int> ranged(1, 10, 5);
  ranged.FromString(L"2,,3,4,9");
  EXPECT_EQ(ranged.ToString(), L"2,10,9");
  ranged.FromString(L"x,99999999999,-7");
  EXPECT_EQ(ranged, CKRRangedT<int>(0, 2147483647, -7));
}

// Doubles read back as written, the default range too.
TEST(CKRRangedT, DoubleTextFormKeepsDoublePrecision) {
  CKRRangedT<double> ranged;
  ranged.FromString(L"5000000.123456,0.1,2");
  EXPECT_EQ(ranged, CKRRangedT<double>(5000000.123456, 0.1, 2));
  CKRRangedT<double> defaults;
  defaults.FromString(defaults.ToString());
  EXPECT_EQ(defaults, CKRRangedT<double>());
  EXPECT_EQ(ranged.ToString(), L"5000000.123456,0.100000,2.000000");
}

TEST(CKRColor, ComponentsAndTextForm) {
  EXPECT_EQ(CKRColor(255, 0, 0).Color(), 0x0000FFu);
  EXPECT_EQ(CKRColor(1, 2, 3).GetStringValue(), L"1,2,3");
  // Out-of-range floats saturate, NaN is 0.
  EXPECT_EQ(CKRColor(std::nanf(""), -1.0f, 1e30f), CKRColor(0, 1, 255));
  // Fewer than three fields change nothing; components keep their low 8 bits.
  CKRColor color(9, 9, 9);
  EXPECT_EQ(color.SetValueFromString(L"1,2,"), 0);
  EXPECT_EQ(color, CKRColor(9, 9, 9));
  EXPECT_EQ(color.SetValueFromString(L"-1,x,7,8"), 1);
  EXPECT_EQ(color, CKRColor(255, 0, 7));
}

// Equal sets hold equal options, not just as many; parts of fewer than three
// fields add nothing and only "1" selects.
TEST(CKROptionSet, TextFormAndWalks) {
  CKROptionSet options;
  options.AddOption(L"a", reinterpret_cast<void*>(1), true);
  options.AddOption(L"b", reinterpret_cast<void*>(2), false);
  CKROptionSet read;
  EXPECT_EQ(read.SetValueFromString(L"a,1#b,2,1"), 1);
  read.SetValueFromString(L"x,3,yes#,4,1,extra##");
  EXPECT_EQ(read.GetStringValue(), L"x,3,0#,4,1");
  EXPECT_FALSE(read == options);
  read.SetValueFromString(options.GetStringValue());
  EXPECT_TRUE(read == options);

  CKRString text;
  void* data = nullptr;
  ASSERT_TRUE(options.GetNextSelected(text, data, true));
  EXPECT_TRUE(text == L"a" && data == reinterpret_cast<void*>(1));
  EXPECT_FALSE(options.GetNextSelected(text, data, false));
  options.AddOption(L"a", reinterpret_cast<void*>(0), true);
  options.SortOptions();
  EXPECT_EQ(options.GetStringValue(), L"a,0,1#a,1,1#b,2,0");
  options.ClearOptions();
  EXPECT_TRUE(options.Size() == 0 && options.GetNextOption(false) == nullptr);
}
