#include <krCoreLib/units/KRUnitConversion.h>

#include <krCoreLib/units/SKRUnitHelper.h>

#include "KRTestSeed.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

namespace {

// value converted from one unit to another, or NaN when refused.
double Converted(double value, const std::wstring& from, const wchar_t* to) {
  return ConvertUnitValue(value, from, to) ? value : NAN;
}

}  // namespace

// The rows are ordered for the lookup; each is found as the leading word of
// an expression, and is its factor times its definition.
TEST(SKRUnitTable, RowsAreStrictlyOrderedAndEachIsFound) {
  ASSERT_EQ(SKRUnitTable::GetRowCount(), 129);
  for (int row = 0; row < 129; ++row) {
    const std::wstring name = SKRUnitTable::GetRowName(row);
    SCOPED_TRACE(CKRString(name).ToUtf8());
    if (row > 0) {
      EXPECT_LT(std::wstring(SKRUnitTable::GetRowName(row - 1)), name);
    }
    std::size_t length = 0;
    EXPECT_EQ(SKRUnitTable::FindRow(name + L"^2/s", &length), row);
    EXPECT_EQ(length, name.size());
    if (SKRUnitTable::GetRowBase(row) < 0) {
      EXPECT_DOUBLE_EQ(Converted(1.0, name, SKRUnitTable::GetRowDefinition(row)), SKRUnitTable::GetRowFactor(row));
    }
  }
  EXPECT_EQ(SKRUnitTable::GetRowName(129), std::wstring());
  EXPECT_EQ(SKRUnitTable::GetRowFactor(-1), 0.0);
}

// Terms, prefixes and powers convert by their factors and only between
// equal dimensions (temperatures as differences); refused conversions leave
// the value as it was; empty texts are no unit, equal texts are not read.
TEST(ConvertUnitValue, ConvertsOnlyEqualDimensions) {
  const struct {
    const wchar_t* m_pFrom;
    const wchar_t* m_pTo;
    double m_Expected;  // NaN: refused
  } rows[] = {
      {L"Kg", L"g", 1000.0},       {L"kph", L"m/s", 1 / 3.6},  // a row, not k*ph
      {L"mm", L"m", 1e-3},         {L"\u00b5m", L"m", 1e-6},   {L"\u00c5", L"m", 1e-10},
      {L"km^-2", L"m^-2", 1e-6},   {L"m ^ +3", L"m^3", 1.0},    {L"m ^ + 3", L"m", 1.0},  // no blank after a sign
      {L"  Kg / m * s^2", L"g/m*s^2", 1000.0},                    {L"\u00b0C", L"\u00b0F", 1.8},
      {L"Pa", L"P", 10.0},         {L"", L"m", 1.0},            {L"garbage", L"garbage", 1.0},
      {L"mph", L"m", NAN},         {L"\u00b0", L"1", NAN},      {L"psi", L"Pa", NAN},  // mass per area
      {L"xyz", L"m", NAN},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(CKRString(row.m_pFrom).ToUtf8() + " -> " + CKRString(row.m_pTo).ToUtf8());
    const double converted = Converted(1.0, row.m_pFrom, row.m_pTo);
    if (std::isnan(row.m_Expected))
      EXPECT_TRUE(std::isnan(converted));
    else
      EXPECT_NEAR(converted, row.m_Expected, 1e-12 * row.m_Expected);
  }
}

// Hostile texts fail, parse their leading expression or stay bounded, and
// always end.
TEST(SKRUnitTable, MalformedTextsFailOrParseTheirLeadingExpression) {
  // Texts that are no unit at all: empty, blank, a lone operator, digits
  // glued to a name, unknown names, a prefix alone, names above the last
  // row, non-Latin letters, a leading NUL.
  for (const std::wstring& text :
       {std::wstring(), std::wstring(L"   "), std::wstring(L"^"), std::wstring(L"*m"), std::wstring(L"m2"),
        std::wstring(L"xyz"), std::wstring(L"k"), std::wstring(L"\u00c6"), std::wstring(L"\u0416"),
        std::wstring(1, L'\0') + L"m"}) {
    SCOPED_TRACE(CKRString(text).ToUtf8());
    UnitFactor value;
    value.m_Factor = 42.0;
    EXPECT_FALSE(SKRUnitTable::Evaluate(text, value));
    EXPECT_EQ(value.m_Factor, 42.0);  // untouched
  }
  // Texts whose leading expression parses; the rest is ignored.
  const std::pair<std::wstring, const wchar_t*> partial[] = {
      {L"m^", L"m"},   {L"m*", L"m"},      {L"m//s", L"m"}, {L"m/s/s", L"m/s"}, {std::wstring(L"m\0/s", 4), L"m"},
      {L"m s", L"m"}, {L"m^2abc", L"m^2"}, {L"10", L"1"},
  };
  for (const auto& [text, sameAs] : partial)
    EXPECT_EQ(Converted(1.0, text, sameAs), 1.0) << CKRString(text).ToUtf8();
  // 70000 does not fit 16 bits: the digits accumulate to 7000.
  UnitFactor value;
  ASSERT_TRUE(SKRUnitTable::Evaluate(L"km^70000", value));
  EXPECT_EQ(value.m_Exponents[UnitFactor::KR_LENGTH], 7000);
  EXPECT_TRUE(std::isinf(value.m_Factor));
  // A very long digit run and a very long product end.
  EXPECT_TRUE(SKRUnitTable::Evaluate(L"m^" + std::wstring(70000, L'9'), value));
  std::wstring product = L"m";
  for (int i = 0; i < 20000; ++i)
    product += L"*s";
  ASSERT_TRUE(SKRUnitTable::Evaluate(product, value));
  EXPECT_EQ(value.m_Exponents[UnitFactor::KR_TIME], 20000);
}

TEST(ConvertUnitValue, RegisteredUnitsAreValidAndConvertBothWays) {
  std::mt19937 random(KRTestSeed());
  std::uniform_real_distribution<double> magnitude(-1e6, 1e6);
  const SKRUnitHelper helper;
  for (int unitClass = 0; unitClass < 12; ++unitClass) {
    for (int i = 0; i < helper.GetUnitCount(unitClass); ++i) {
      _SKRUnit from;
      ASSERT_TRUE(helper.GetUnit(unitClass, unsigned(i), from));
      SCOPED_TRACE(from.Unit.ToUtf8());
      UnitFactor value;
      EXPECT_TRUE(SKRUnitTable::Evaluate(from.Unit, value));
      for (int j = 0; j < helper.GetUnitCount(unitClass); ++j) {
        _SKRUnit to;
        helper.GetUnit(unitClass, unsigned(j), to);
        // Classes 8 and 9 mix lengths with device pixels: all are lengths.
        const double original = magnitude(random);
        double there = original;
        ASSERT_TRUE(ConvertUnitValue(there, from.Unit, to.Unit)) << to.Unit.ToUtf8();
        double back = there;
        ASSERT_TRUE(ConvertUnitValue(back, to.Unit, from.Unit));
        EXPECT_NEAR(back, original, 1e-12 * std::fabs(original));
      }
    }
  }
}

// A changed row is used at once, also by the rows defined over it ("Pica"
// is 1/72 "in"), until it is set back.
TEST(SKRUnitTable, SetConstantChangesOneRowForTheProcess) {
  const double inch = SKRUnitTable::GetRowFactor(SKRUnitTable::FindRow(L"in"));
  ASSERT_TRUE(SKRUnitTable::SetConstant(L"in", 2 * inch));
  EXPECT_DOUBLE_EQ(Converted(72.0, L"Pica", L"mm"), 50.8);
  SKRUnitHelper().SetConstant(L"in", inch);
  EXPECT_DOUBLE_EQ(Converted(72.0, L"Pica", L"mm"), 25.4);
  EXPECT_FALSE(SKRUnitTable::SetConstant(L"nosuchunit", 2.0));
  EXPECT_FALSE(SKRUnitTable::SetConstant(L"", 2.0));
}
