// CKRVectorT and CKRVector2T, CKRVector3T, CKRVector4T in both precision
// pairs: normalisation, comparison, cross products, angles and
// orthonormal bases.
#include "KRMathTestTypes.h"

template <class Pair>
class CKRVectorTTest : public ::testing::Test {};
TYPED_TEST_SUITE(CKRVectorTTest, KRPrecisionPairs);

// Normalize returns the length it divided by and leaves a unit vector; the
// angle between two vectors runs counter-clockwise, in [0, 2 pi).
TYPED_TEST(CKRVectorTTest, NormalizeAndAngleBetween) {
  KR_MATH_TEST_TYPES;
  std::mt19937 random(KRTestSeed());
  for (int i = 0; i < 1000; ++i) {
    const V3 a = KRRandomUnit<V3>(random) * Real(10);
    const V3 b = KRRandomUnit<V3>(random) * Real(10);
    V3 unit = a * Real(100);
    ASSERT_EQ(unit.Normalize(), (a * Real(100)).Length());
    ASSERT_NEAR(unit.Length(), 1.0, KRByPrecision<Real>(1e-6, 1e-15));
    const V2 a2(a.X(), a.Y()), b2(b.X(), b.Y());
    const double angle = a2.AngleBetween(b2), expected = std::atan2(double(a2.Kross(b2)), double(a2.Dot(b2)));
    ASSERT_TRUE(angle >= 0 && angle < 2 * std::numbers::pi) << angle;
    ASSERT_LE(std::fabs(std::remainder(angle - expected, 2 * std::numbers::pi)), KRByPrecision<Real>(2e-3, 1e-6));
  }
  EXPECT_EQ(V2::ZERO.AngleBetween(V2(Real(1), Real(0))), Real(0));
}

// Out-of-range units, null arrays, vectors too short or invalid to
// normalise, division by zero, signed zeros and NaN.
TYPED_TEST(CKRVectorTTest, DegenerateInputAndComparison) {
  KR_MATH_TEST_TYPES;
  EXPECT_EQ(V3(CKRVectorT<3, Real, Other>::UNIT(3)), V3::ZERO);
  EXPECT_EQ(V3(static_cast<const Real*>(nullptr)), V3::ZERO);
  for (V3 bad : {V3(Real(1e-8), Real(0), Real(0)), V3(std::numeric_limits<Real>::quiet_NaN(), Real(1), Real(1))}) {
    EXPECT_EQ(bad.Normalize(), Real(0));
    EXPECT_EQ(bad, V3::ZERO);
  }
  const V3 kept(Real(0), Real(0), Real(-2));
  EXPECT_EQ(kept.GetNormalized(), V3(Real(0), Real(0), Real(-1)));
  // Division by zero fills every component with the single-precision maximum.
  V3 v(Real(-1), Real(0), Real(2));
  const Real huge = Real(3.4028234663852886e+38);
  EXPECT_EQ(v /= Real(0), V3(huge, huge, huge));
  // Equality is bitwise, the order that of the byte images.
  EXPECT_NE(V2(Real(0.0), Real(1)), V2(Real(-0.0), Real(1)));
  const Real nan = std::numeric_limits<Real>::quiet_NaN();
  EXPECT_EQ(V2(nan, Real(1)), V2(nan, Real(1)));
  // By bytes (least significant first), 2 comes before 1.
  const V2 one(Real(1), Real(0)), two(Real(2), Real(0));
  EXPECT_TRUE(two < one && one > two && one <= one && !(one < one));
  EXPECT_FALSE(V2(Real(1.2344), Real(5)).Approx_Equal(V2(Real(1.2356), Real(5)), 3));
}

TYPED_TEST(CKRVectorTTest, CrossProductsInEveryDimension) {
  KR_MATH_TEST_TYPES;
  const V3 a(Real(1), Real(2), Real(3));
  const V3 b(Real(-2), Real(0.5), Real(4));
  // The 4-D form is the 3-D one with w = 0; the 2-D one the perpendicular.
  EXPECT_EQ(V4(Real(1), Real(2), Real(3), Real(7)).Cross(V4(Real(-2), Real(0.5), Real(4), Real(9))),
            V4(Real(6.5), Real(-10), Real(4.5), Real(0)));
  const V2 d(Real(3), Real(4));
  EXPECT_EQ(d.Cross(V2::ZERO), V2(Real(4), Real(-3)));
  // Through the generic class the virtual forms give the same results: the
  // cross product of differences (generic vectors) is not lost.
  const CKRVectorT<3, Real, Other>& generic = a;
  EXPECT_EQ(V3(generic.UnitCross(b)), a.UnitCross(b));
  EXPECT_EQ(V3((a - b).Cross(a + b)), V3(a - b).Cross(V3(a + b)));
}

TYPED_TEST(CKRVectorTTest, OrthonormalBases) {
  KR_MATH_TEST_TYPES;
  const double tolerance = KRByPrecision<Real>(1e-5, 1e-12);
  std::mt19937 random(KRTestSeed());
  for (int i = 0; i < 500; ++i) {
    V3 vectors[3];
    for (V3& vector : vectors)
      vector = KRRandomUnit<V3>(random) * Real(10);
    if (std::fabs(double(vectors[0].Dot(vectors[1].Cross(vectors[2])))) < 1)
      continue;
    V3::Orthonormalize(vectors);
    for (int j = 0; j < 3; ++j) {
      ASSERT_NEAR(vectors[j].Length(), 1.0, tolerance);
      ASSERT_NEAR(vectors[j].Dot(vectors[(j + 1) % 3]), 0.0, 100 * tolerance);
    }
    V3 u, v, w = KRRandomUnit<V3>(random) * Real(10);
    V3::GenerateOrthonormalBasis(u, v, w, false);
    ASSERT_NEAR(u.Dot(w), 0.0, tolerance);
    // Right-handed and unit: u x v = w.
    ASSERT_NEAR(u.Cross(v).Dot(w), 1.0, tolerance);
  }
  V3::Orthonormalize(static_cast<V3*>(nullptr));
  // Matrices orthonormalise their columns the same way: a dependent one
  // becomes zero.
  Mat3 dependent(Real(1), Real(3), Real(3), Real(0), Real(0), Real(-1), Real(0), Real(0), Real(5));
  dependent.Orthonormalize();
  EXPECT_EQ(V3(dependent.GetColumn(0)), V3::UNIT_X);
  EXPECT_EQ(V3(dependent.GetColumn(1)), V3::ZERO);
}
