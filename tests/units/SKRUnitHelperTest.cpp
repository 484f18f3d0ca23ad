#include <krCoreLib/units/SKRUnitHelper.h>

#include <gtest/gtest.h>

namespace {

// The key of the unit a lookup copied out, or "<none>".
CKRString UnitOf(bool found, const _SKRUnit& unit) {
  return found ? unit.Unit : CKRString(L"<none>");
}

}  // namespace

// Lookups take whole, case-sensitive keys; unknown classes, keys and indexes
// give the empty answers; neighbours wrap around within a class.
TEST(SKRUnitHelper, LookupsAndNeighbours) {
  SKRUnitHelper helper;
  EXPECT_EQ(helper.GetUnitSet(99), L"");
  EXPECT_EQ(helper.GetShortDescription(2, L"MPH"), L"");  // keys, not descriptions
  _SKRUnit unit;
  EXPECT_FALSE(helper.GetUnit(8, unsigned(helper.GetUnitCount(8)), unit));
  // The lowest class holding a key answers ("mm" is a screen length too).
  for (const auto& [key, unitClass] : {std::pair{L"mm", 0}, {L"pixelx", 8}, {L"MM", -1}})
    EXPECT_EQ(helper.GetUnitClass(key), unitClass) << CKRString(key).ToUtf8();
  EXPECT_EQ(UnitOf(helper.GetNextUnit(11, L"min", unit, true), unit), L"h");
  EXPECT_FALSE(helper.GetNextUnit(5, L"centipoise", unit, false));  // one unit only
  EXPECT_FALSE(helper.GetNextUnit(11, L"d", unit, false));
}

TEST(SKRUnitHelper, DefaultUnitsFollowThePresentation) {
  SKRUnitHelper helper;
  _SKRUnit unit;
  helper.SetMetricDefaults(true);
  EXPECT_EQ(UnitOf(helper.GetDefaultUnit(0, unit, false), unit), L"in");
  EXPECT_EQ(helper.GetDefaultUnit(0), L"in");  // the text form ignores the flag
  // Without the asked default the first unit answers.
  helper.AddUnit(20, L"a", L"m", L"metres", 0);
  helper.AddUnit(20, L"b", L"ft", L"feet", 1);
  EXPECT_EQ(UnitOf(helper.GetDefaultUnit(20, unit, true), unit), L"m");
  EXPECT_FALSE(helper.GetDefaultUnit(21, unit, true));
}

// Adding a known key changes only its defaults; the cached key list follows
// every change, keeps the separator after an empty first key, and copies are
// independent.
TEST(SKRUnitHelper, AddUnitKeepsTheKeyListCurrent) {
  SKRUnitHelper helper;
  const CKRString keys = helper.GetUnitSet(0);  // cached now
  const int count = helper.GetUnitCount(0);
  EXPECT_EQ(helper.AddUnit(0, L"X", L"cm", L"Y", 2), count);
  _SKRUnit unit;
  ASSERT_TRUE(helper.GetUnit(0, L"cm", unit));
  EXPECT_TRUE(unit.ShortDescription == L"cm" && unit.Defaults == 2);
  EXPECT_EQ(helper.AddUnit(0, L"yd", L"yd", L"yards", 0), count + 1);
  EXPECT_EQ(helper.GetUnitSet(0), keys + L",yd");

  const SKRUnitHelper copy = helper;
  helper.ClearUnits(0);
  EXPECT_EQ(helper.GetUnitSet(0), L"");
  EXPECT_EQ(helper.GetUnitClass(L"cm"), -1);
  EXPECT_EQ(copy.GetUnitCount(0), count + 1);
  helper.AddUnit(0, L"", L"", L"none", 0);
  helper.AddUnit(0, L"x", L"x", L"ex", 0);
  EXPECT_EQ(helper.GetUnitSet(0), L",x");
}
