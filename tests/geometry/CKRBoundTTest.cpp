// CKRBoundT and the named bounds in both precision pairs: the empty bound,
// expansion by points and bounds, and inclusion.
#include <krCoreLib/geometry/CKRBoundT.h>

#include "KRGeometryTestTypes.h"

#include <cmath>
#include <limits>

template <class Pair>
class CKRBoundTTest : public ::testing::Test {};
TYPED_TEST_SUITE(CKRBoundTTest, KRGeometryPairs, KRGeometryPairNames);

TYPED_TEST(CKRBoundTTest, EmptyBoundExpandsToExactlyItsPoints) {
  KR_GEOMETRY_TEST_TYPES;
  using B3 = CKRBound3T<Real, Other>;
  B3 bound;
  EXPECT_TRUE(bound.IsEmpty());
  EXPECT_FALSE(bound.Contains(P3(0, 0, 0)));
  bound.Expand(P3(Real(1), Real(-2), Real(3)));
  bound.Expand(P3(Real(-1), Real(4), Real(3)));
  EXPECT_EQ(P3(bound.Min()), P3(Real(-1), Real(-2), Real(3)));
  EXPECT_EQ(P3(bound.Max()), P3(Real(1), Real(4), Real(3)));
  EXPECT_TRUE(bound.Contains(P3(Real(0), Real(4), Real(3))));  // on the boundary

  // A NaN coordinate enters no corner and is contained nowhere.
  const Real nan = std::numeric_limits<Real>::quiet_NaN();
  const B3 before = bound;
  bound.Expand(P3(nan, Real(0), Real(3)));
  EXPECT_EQ(bound, before);
  EXPECT_FALSE(bound.Contains(P3(nan, Real(0), Real(3))));
}

TYPED_TEST(CKRBoundTTest, BoundsCombineAndCompare) {
  KR_GEOMETRY_TEST_TYPES;
  using B2 = CKRBound2T<Real, Other>;
  const B2 small(P2(0, 0), P2(1, 1));
  const B2 large(P2(-1, -1), P2(3, 2));
  EXPECT_TRUE(large.Contains(small) && !small.Contains(large));
  EXPECT_TRUE(small.Contains(B2()));  // the empty bound holds no point
  EXPECT_FALSE(B2().Contains(small));

  B2 merged = small;
  merged.Expand(B2());
  EXPECT_EQ(merged, small);
  merged.Expand(B2(P2(2, -1), P2(3, 0)));
  EXPECT_EQ(merged, B2(P2(0, -1), P2(3, 1)));
}
