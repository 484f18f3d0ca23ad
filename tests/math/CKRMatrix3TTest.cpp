// CKRMatrix3T in both precision pairs: axis and angle, Euler angles in all
// six orders with their gimbal locks, and the
// eigen, singular value and QDU decompositions over many random matrices,
// including repeated eigenvalues, rank deficiency, extreme scales and
// non-finite entries.
#include "KRMathTestTypes.h"

#include <tuple>

template <class Pair>
class CKRMatrix3TTest : public ::testing::Test {
protected:
  using TReal = typename Pair::Real;
  using TVector = CKRVector3T<TReal, typename Pair::Other>;
  using TMatrix = CKRMatrix3T<TReal, typename Pair::Other>;
  using TWide = CKRMatrix3T<double, float>;
  static constexpr double kEpsilon = std::numeric_limits<TReal>::epsilon();

  // A random matrix of full rank, rank 2 or rank 1, or a symmetric one:
  // random, with a repeated eigenvalue, or of rank 1; every seventh scaled
  // towards the ends of the range.
  static TMatrix RandomMatrix(std::mt19937& random, int kind) {
    const double limit = kind % 7 ? 0.0 : KRByPrecision<TReal>(30, 250);
    const TReal scale = TReal(std::pow(2.0, std::uniform_real_distribution<double>(-limit, limit)(random)));
    const TReal a = TReal(std::uniform_real_distribution<double>(-1, 1)(random));
    const TMatrix rotation(KRRandomUnit<TVector>(random), a * TReal(3));
    TMatrix m = KRRandomMatrix<TMatrix>(random);
    switch (kind % 6) {
      case 1: m.SetColumn(2, TVector(m.GetColumn(0)) * TReal(0.5) - TVector(m.GetColumn(1))); break;
      case 2: m = TMatrix(TVector(m.GetColumn(0)), TVector(m.GetColumn(1))); break;
      case 3: m = (m + m.Transpose()) * TReal(0.5); break;
      case 4: m = rotation * TMatrix(a, a, m(0, 0)).TimesTranspose(rotation); break;
      case 5: m = TMatrix(rotation.GetColumn(0), rotation.GetColumn(0)) * a; break;
      default: break;
    }
    return m * scale;
  }
  static TWide Widen(const TMatrix& a) {
    TWide wide;
    for (int e = 0; e < 9; ++e)
      wide(e / 3, e % 3) = a(e / 3, e % 3);
    return wide;
  }
  // The singular value and QDU decompositions of m, and its eigen
  // decomposition when it is symmetric, are well formed and give m back.
  // The products are formed in double so that huge entries cannot overflow
  // on the way back; results in the subnormal range keep an absolute error
  // of a few of their units.
  static void ExpectDecompositions(const TMatrix& m, bool symmetric) {
    const double tolerance = 32 * kEpsilon * (KRMaxEntry(m) + 8 * std::numeric_limits<TReal>::denorm_min() / kEpsilon);
    const TWide wide = Widen(m);
    TMatrix left, singular, right, q, d, u, rot, diag;
    m.SingularValueDecomposition(left, singular, right);
    ASSERT_LE(KROrthogonalityError(left), 16 * kEpsilon);
    ASSERT_LE(KROrthogonalityError(right), 16 * kEpsilon);
    ASSERT_TRUE(singular(0, 0) >= singular(1, 1) && singular(1, 1) >= singular(2, 2) && singular(2, 2) >= 0);
    TMatrix composed;
    ASSERT_LE(KRMaxDifference(composed.SingularValueComposition(left, singular, right), m), tolerance);
    m.QDUDecomposition(q, d, u);
    ASSERT_LE(KROrthogonalityError(q), 16 * kEpsilon);
    ASSERT_TRUE(d(0, 0) >= 0 && d(1, 1) >= 0 && d(2, 2) >= 0);
    ASSERT_TRUE(u(0, 0) == 1 && u(1, 1) == 1 && u(2, 2) == 1 && u(1, 0) == 0 && u(2, 0) == 0 && u(2, 1) == 0);
    ASSERT_LE(KRMaxDifference(TWide(Widen(q) * Widen(d) * Widen(u)), wide), tolerance);
    if (!symmetric)
      return;
    // Only the upper triangle is read.
    TMatrix upper = m;
    upper(1, 0) = upper(2, 0) = upper(2, 1) = std::numeric_limits<TReal>::quiet_NaN();
    upper.EigenDecomposition(rot, diag);
    ASSERT_LE(KROrthogonalityError(rot), 16 * kEpsilon);
    ASSERT_NEAR(rot.Determinant(), 1.0, 16 * kEpsilon);
    ASSERT_EQ(diag, TMatrix(diag(0, 0), diag(1, 1), diag(2, 2)));
    ASSERT_TRUE(diag(0, 0) <= diag(1, 1) && diag(1, 1) <= diag(2, 2));
    ASSERT_LE(KRMaxDifference(TWide(Widen(rot) * Widen(diag).TimesTranspose(Widen(rot))), wide), tolerance);
  }
};
TYPED_TEST_SUITE(CKRMatrix3TTest, KRPrecisionPairs);

// Rotations by angles across (0, pi], also within 1e-4 of either end, come
// back with their angle, and their axis rebuilds the same matrix.
TYPED_TEST(CKRMatrix3TTest, AxisAngleRoundTrips) {
  KR_MATH_TEST_TYPES;
  const double epsilon = TestFixture::kEpsilon;
  std::mt19937 random(KRTestSeed());
  std::uniform_real_distribution<double> unit(0, 1);
  for (int i = 0; i < 1000; ++i) {
    const V3 axis = KRRandomUnit<V3>(random);
    constexpr double pi = std::numbers::pi;
    const double angle = Real(i % 3 == 0 ? 1e-4 * unit(random) + 1e-6
                              : i % 3 == 1 ? pi - 1e-4 * unit(random)
                                           : pi * unit(random));
    const Mat3 rotation(axis, Real(angle));
    V3 found;
    Real foundAngle;
    rotation.ToAxisAngle(found, foundAngle);
    ASSERT_NEAR(foundAngle, angle, 8 * epsilon * std::max(1.0, angle)) << i;
    ASSERT_LE(KRMaxDifference(Mat3(found, foundAngle), rotation), 16 * epsilon);
  }
  // A half turn gives the axis with its largest component positive; the
  // identity and NaN give 0 about x.
  V3 found;
  Real angle;
  Mat3(Real(-0.28), Real(0), Real(-0.96), Real(0), Real(-1), Real(0), Real(-0.96), Real(0), Real(0.28))
      .ToAxisAngle(found, angle);
  EXPECT_TRUE(angle == Real(std::numbers::pi) && found.Approx_Equal(V3(Real(-0.6), Real(0), Real(0.8)), 6));
  for (const Mat3& none : {Mat3::IDENTITY, Mat3(std::numeric_limits<Real>::quiet_NaN(), 1, 1)}) {
    none.ToAxisAngle(found, angle);
    EXPECT_EQ(angle, Real(0));
    EXPECT_EQ(found, V3::UNIT_X);
  }
}

TYPED_TEST(CKRMatrix3TTest, EulerAnglesRoundTripInAllSixOrders) {
  KR_MATH_TEST_TYPES;
  using From = void (Mat3::*)(Real, Real, Real) noexcept;
  using To = bool (Mat3::*)(Real&, Real&, Real&) const noexcept;
  const std::tuple<const char*, From, To> orders[] = {{"XYZ", &Mat3::FromEulerAnglesXYZ, &Mat3::ToEulerAnglesXYZ},
                                                      {"XZY", &Mat3::FromEulerAnglesXZY, &Mat3::ToEulerAnglesXZY},
                                                      {"YXZ", &Mat3::FromEulerAnglesYXZ, &Mat3::ToEulerAnglesYXZ},
                                                      {"YZX", &Mat3::FromEulerAnglesYZX, &Mat3::ToEulerAnglesYZX},
                                                      {"ZXY", &Mat3::FromEulerAnglesZXY, &Mat3::ToEulerAnglesZXY},
                                                      {"ZYX", &Mat3::FromEulerAnglesZYX, &Mat3::ToEulerAnglesZYX}};
  const double epsilon = TestFixture::kEpsilon;
  std::mt19937 random(KRTestSeed());
  std::uniform_real_distribution<double> outer(-3.14, 3.14), middle(-1.52, 1.52);
  for (const auto& [name, from, to] : orders) {
    SCOPED_TRACE(name);
    for (int i = 0; i < 300; ++i) {
      const Real a = Real(outer(random)), b = Real(middle(random)), c = Real(outer(random));
      Mat3 m;
      (m.*from)(a, b, c);
      Real x, y, z;
      ASSERT_TRUE((m.*to)(x, y, z));
      ASSERT_NEAR(std::remainder(x - a, 2 * std::numbers::pi), 0.0, 64 * epsilon);
      ASSERT_NEAR(y, b, 64 * epsilon);
      ASSERT_NEAR(std::remainder(z - c, 2 * std::numbers::pi), 0.0, 64 * epsilon);
      // At the lock only the first angle is found (the last is 0); the
      // three angles rebuild m.
      for (const Real lock : {Real(std::numbers::pi / 2), Real(-std::numbers::pi / 2)}) {
        (m.*from)(a, lock, c);
        ASSERT_FALSE((m.*to)(x, y, z));
        ASSERT_EQ(y, lock);
        ASSERT_EQ(z, Real(0));
        Mat3 rebuilt;
        (rebuilt.*from)(x, y, z);
        ASSERT_LE(KRMaxDifference(rebuilt, m), 16 * epsilon) << lock;
      }
    }
  }
}

// Random matrices of every kind give themselves back.
TYPED_TEST(CKRMatrix3TTest, DecompositionsReconstruct) {
  KR_MATH_TEST_TYPES;
  std::mt19937 random(KRTestSeed());
  for (int i = 0; i < 2000; ++i) {
    const Mat3 m = TestFixture::RandomMatrix(random, i);
    SCOPED_TRACE(::testing::PrintToString(m));
    ASSERT_NO_FATAL_FAILURE(TestFixture::ExpectDecompositions(m, i % 6 >= 3));
  }
  // A zero pivot: that row of u is the identity's.
  Mat3 q, d, u;
  Mat3(Real(0), Real(1), Real(2), Real(0), Real(3), Real(4), Real(0), Real(5), Real(6)).QDUDecomposition(q, d, u);
  EXPECT_EQ(d(0, 0), Real(0));
  EXPECT_EQ(V3(u.GetRow(0)), V3::UNIT_X);
}

// Special input ends every decomposition with its documented result:
// non-finite entries the NaN report, the zero matrix the identity and
// zeros, extreme scales and repeated eigenvalues a valid decomposition.
TYPED_TEST(CKRMatrix3TTest, DecompositionsEndOnSpecialInput) {
  KR_MATH_TEST_TYPES;
  using Limits = std::numeric_limits<Real>;
  const Real nan = Limits::quiet_NaN(), inf = Limits::infinity(), huge = Limits::max() / 16;
  const Real tiny = Limits::denorm_min() * 3;
  const Mat3 turn(V3(Real(0.6), Real(0), Real(0.8)), Real(0.5));
  const struct {
    const char* m_Name;
    Mat3 m_Matrix;  // symmetric
  } cases[] = {
      {"NaN", Mat3(Real(1), nan, Real(0), nan, Real(2), Real(0), Real(0), Real(0), Real(3))},
      {"infinity", Mat3(inf, Real(1), Real(0), Real(1), Real(2), Real(0), Real(0), Real(0), Real(3))},
      {"zero", Mat3::ZERO},
      {"huge", Mat3(huge, -huge, huge / 2, -huge, huge, Real(0), huge / 2, Real(0), -huge)},
      {"tiny", Mat3(tiny, tiny, Real(0), tiny, tiny * 2, tiny, Real(0), tiny, tiny)},
      {"huge next to tiny", Mat3(huge, tiny, tiny, tiny, tiny, Real(0), tiny, Real(0), Real(1))},
      {"triple eigenvalue", Mat3(Real(2), Real(2), Real(2))},
      {"double eigenvalue", Mat3(turn * Mat3(Real(1), Real(1), Real(2)).TimesTranspose(turn))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.m_Name);
    const Mat3& m = c.m_Matrix;
    Mat3 rot, diag, left, singular, right;
    m.EigenDecomposition(rot, diag);
    m.SingularValueDecomposition(left, singular, right);
    if (std::isfinite(KRMaxEntry(m))) {
      EXPECT_NO_FATAL_FAILURE(TestFixture::ExpectDecompositions(m, true));
      EXPECT_TRUE(m != Mat3::ZERO || (rot == Mat3::IDENTITY && diag == Mat3::ZERO && singular == Mat3::ZERO));
      continue;
    }
    EXPECT_EQ(rot, Mat3::IDENTITY);
    EXPECT_TRUE(std::isnan(diag(0, 0)) && std::isnan(diag(1, 1)) && std::isnan(diag(2, 2)));
    EXPECT_TRUE(left == Mat3::IDENTITY && right == Mat3::IDENTITY);
    EXPECT_TRUE(std::isnan(singular(0, 0)) && std::isnan(singular(2, 2)));
  }
}
