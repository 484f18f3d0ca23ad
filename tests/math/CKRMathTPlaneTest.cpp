// CKRMathT: angles, points and lines, circles, arcs, polygons and nearest
// points in the x-y plane, in both precision pairs.
#include "KRMathTestTypes.h"

template <class Pair>
class CKRMathTPlaneTest : public ::testing::Test {
protected:
  using TReal = typename Pair::Real;
  static CKRPoint4T<TReal, typename Pair::Other> Pt(double x, double y, double z = 0) {
    return CKRPoint4T<TReal, typename Pair::Other>(TReal(x), TReal(y), TReal(z), TReal(1));
  }
  static constexpr TReal kNaN = std::numeric_limits<TReal>::quiet_NaN();
  static constexpr TReal kInf = std::numeric_limits<TReal>::infinity();
  // Outputs that must stay unwritten start with this value.
  static constexpr TReal kUnwritten = TReal(42);
  // Distance between two angles around the circle.
  static double AngleGap(double a, double b) { return std::fabs(std::remainder(a - b, 2 * std::numbers::pi)); }
};
TYPED_TEST_SUITE(CKRMathTPlaneTest, KRPrecisionPairs);

// Angles reduce into [0, TWO_PI), congruent up to the snapping of values
// within 1e-6 of the ends; huge and non-finite angles end at 0. Turns and
// headings.
TYPED_TEST(CKRMathTPlaneTest, AnglesReduceAndTurn) {
  KR_MATH_TEST_TYPES;
  const Real rows[][2] = {{Real(-0.5e-6), 0}, {M::TWO_PI, 0}, {std::numeric_limits<Real>::max(), 0},
                          {TestFixture::kNaN, 0}, {-TestFixture::kInf, 0}, {-M::HALF_PI, M::TWO_PI - M::HALF_PI}};
  for (const auto& row : rows)
    EXPECT_EQ(M::NormalizeAngle(row[0]), row[1]) << row[0];
  std::mt19937 random(KRTestSeed());
  std::uniform_real_distribution<double> angles(-KRByPrecision<Real>(100, 1e4), KRByPrecision<Real>(100, 1e4));
  for (int i = 0; i < 2000; ++i) {
    const Real a = Real(angles(random));
    const Real reduced = M::NormalizeAngle(a);
    ASSERT_TRUE(reduced >= Real(0) && reduced < M::TWO_PI) << a;
    // Congruent modulo the (single-precision) TWO_PI, up to the snapping.
    const double gap = std::remainder(double(a) - double(reduced), double(M::TWO_PI));
    ASSERT_LE(std::fabs(gap), KRByPrecision<Real>(2e-4, 1e-8) + 1e-6) << a;
  }
  // Point angles are checked on random circles by the arc conversions;
  // coincident points give a quarter turn.
  EXPECT_EQ(M::GetAngle(Real(3), Real(4), Real(3), Real(4)), M::HALF_PI);
  const P4 east = TestFixture::Pt(1, 0);
  const P4 origin = TestFixture::Pt(0, 0);
  const P4 north = TestFixture::Pt(0, 1);
  // West then north is a right (clockwise) turn; straight on is none.
  EXPECT_NEAR(M::GetTurnAngle(east, origin, north), -M::HALF_PI, 1e-6);
  EXPECT_EQ(M::GetTurnAngle(east, origin, TestFixture::Pt(-1, 0)), Real(0));
  // Arcs head along their tangent at the end point (2 atan(bulge) off the
  // chord), in (-pi, pi].
  EXPECT_NEAR(M::GetDirectionAngle(origin, Real(-0.5), TestFixture::Pt(2, 0)), -2 * std::atan(0.5),
              KRByPrecision<Real>(1e-5, 1e-7));
}

TYPED_TEST(CKRMathTPlaneTest, ClassifyPointsAndLines) {
  KR_MATH_TEST_TYPES;
  // Segments (through the infinite lines and the sides of points): 3
  // meeting (the point written), 4 only the lines meet, 1 parallel or not
  // finite, 0 collinear (nothing written unless they touch end to end).
  const double segments[][11] = {
      {0, 0, 2, 2, 0, 2, 2, 0, 3, 1, 1},   {0, 0, 1, 1, 3, 0, 3, 5, 4, 3, 3}, {0, 0, 1, 0, 0, 1, 1, 1, 1, 42, 42},
      {0, 0, 2, 0, 1, 0, 3, 0, 0, 42, 42}, {0, 0, 1, 0, 1, 0, 2, 0, 3, 1, 0}, {0, 0, 1, 0, 1, 0, 1, 1, 3, 1, 0},
      {NAN, 0, 1, 1, 0, 1, 1, 0, 1, 42, 42},
  };
  for (const auto& row : segments) {
    SCOPED_TRACE(testing::Message() << row[4] << "," << row[5] << " " << row[6] << "," << row[7]);
    Real x = TestFixture::kUnwritten;
    Real y = TestFixture::kUnwritten;
    EXPECT_EQ(M::ClassifyLineToLine(Real(row[0]), Real(row[1]), Real(row[2]), Real(row[3]), Real(row[4]), Real(row[5]),
                                    Real(row[6]), Real(row[7]), &x, &y), int(row[8]));
    EXPECT_NEAR(x, row[9], 1e-6);
    EXPECT_NEAR(y, row[10], 1e-6);
  }
}

TYPED_TEST(CKRMathTPlaneTest, CircleThroughThreePoints) {
  KR_MATH_TEST_TYPES;
  // Collinear, coincident and non-finite points have no circle; nothing is
  // written.
  const Real rows[][6] = {{0, 0, 1, 1, 2, 2}, {0, 0, 0, 0, 1, 0}, {0, 0, 1, 0, 1, 0},
                          {0, 0, 1, 5, -3, TestFixture::kInf}, {TestFixture::kNaN, 0, 1, 0, 0, 1}};
  for (const auto& row : rows) {
    Real cx = TestFixture::kUnwritten;
    Real r = TestFixture::kUnwritten;
    EXPECT_EQ(M::Circle3Pts_to_CenterRadius(row[0], row[1], row[2], row[3], row[4], row[5], &cx, nullptr, &r), 0);
    EXPECT_EQ(cx + r, 2 * TestFixture::kUnwritten);
  }
  // Collinear points anywhere on the plane, in any order (a grid of 1/64
  // keeps them exactly collinear in single precision as well). The arc
  // conversions find the centres of random circles.
  std::mt19937 random(KRTestSeed());
  std::uniform_int_distribution<int> grid(-4000, 4000);
  for (int i = 0; i < 500; ++i) {
    const double x = grid(random) / 64.0;
    const double y = grid(random) / 64.0;
    const double dx = (grid(random) / 20) / 64.0;
    const double dy = ((grid(random) / 20) | 1) / 64.0;
    const P4 p[3] = {TestFixture::Pt(x, y), TestFixture::Pt(x + (1 + i % 8) * dx, y + (1 + i % 8) * dy),
                     TestFixture::Pt(x - (1 + i / 8 % 8) * dx, y - (1 + i / 8 % 8) * dy)};
    ASSERT_EQ(M::GetCircleCenter(p[0], p[1], p[2], nullptr), 0);
    ASSERT_EQ(M::GetCircleCenter(p[2], p[0], p[1], nullptr), 0);
  }
}

// An arc from centre, radius, start and sweep to its three points and back,
// counter-clockwise and clockwise, and from its start, heading and end.
TYPED_TEST(CKRMathTPlaneTest, ArcConversionsRoundTrip) {
  KR_MATH_TEST_TYPES;
  std::mt19937 random(KRTestSeed());
  std::uniform_real_distribution<double> unit(0, 1);
  for (int i = 0; i < 500; ++i) {
    const double r = 1 + 9 * unit(random);
    const double start = 2 * std::numbers::pi * unit(random);
    const double arc = (i % 2 ? 1 : -1) * (0.2 + 5.8 * unit(random));
    const P4 center = TestFixture::Pt(40 * unit(random) - 20, 40 * unit(random) - 20, 3);
    const double tolerance = KRByPrecision<Real>(2e-3, 1e-6) * (r + 20);
    P4 s, m, e, found;
    Real foundRadius = 0, foundStart = 0, foundSweep = 0, to = 0;
    ASSERT_EQ(M::ArcCenterRadiusStartAngleArcAngle_to_StartMiddleEnd(center, Real(r), Real(start), Real(arc), &s, &m,
                                                                     &e), 1);
    ASSERT_EQ(M::ArcStartMiddleEnd_to_CenterRadiusStartAngleArcAngle(s, m, e, &found, &foundRadius, &foundStart,
                                                                     &foundSweep), 1);
    ASSERT_NEAR(found.X(), center.X(), tolerance);
    ASSERT_NEAR(foundRadius, r, tolerance);
    ASSERT_LE(TestFixture::AngleGap(foundStart, start), tolerance);
    ASSERT_NEAR(foundSweep, arc, tolerance);
    // Always counter-clockwise from the start to the end angle.
    ASSERT_EQ(M::ArcStartMiddleEnd_to_CenterRadiusStartArcAngleEndArcAngle(s, m, e, nullptr, nullptr, nullptr, &to), 1);
    ASSERT_LE(TestFixture::AngleGap(to, arc > 0 ? start + arc : start), tolerance);
    // From the start heading along the tangent, below a half circle.
    if (std::fabs(arc) > 3)
      continue;
    found = TestFixture::Pt(0, 0, 9);
    const Real heading = Real(start + (arc > 0 ? 1 : -1) * std::numbers::pi / 2);
    ASSERT_EQ(M::ArcStartDirectionEnd_to_CenterRadiusStartAngleArcAngle(s, heading, e, &found, &foundRadius,
                                                                        &foundStart, &foundSweep), 1);
    ASSERT_TRUE(std::fabs(found.Y() - center.Y()) <= tolerance && found.Z() == Real(9));
    ASSERT_NEAR(foundSweep, arc, tolerance);
  }
  // Straight, nearly straight and coincident points make no arc.
  const Real rows[][6] = {{0, 0, 1, 0, 2, 0}, {0, 0, 1, Real(0.005), 2, 0}, {0, 0, 0, 0, 1, 1}, {0, 0, 1, 1, 0, 0}};
  for (const auto& row : rows) {
    Real r = TestFixture::kUnwritten;
    EXPECT_EQ(M::ArcStartMiddleEnd_to_CenterRadiusStartAngleArcAngle(row[0], row[1], row[2], row[3], row[4], row[5],
                                                                     nullptr, nullptr, &r, nullptr, nullptr), 0);
    EXPECT_EQ(r, TestFixture::kUnwritten);
  }
}

TYPED_TEST(CKRMathTPlaneTest, PolygonsAndNearestPoints) {
  KR_MATH_TEST_TYPES;
  const P4 square[] = {TestFixture::Pt(0, 0), TestFixture::Pt(2, 0), TestFixture::Pt(2, 2), TestFixture::Pt(0, 2)};
  const P4 clockwise[] = {square[3], square[2], square[1], square[0]};
  EXPECT_EQ(M::GetPolygonArea(clockwise, 4), Real(4));
  EXPECT_EQ(M::GetPolygonArea(square, 2), Real(0));
  EXPECT_EQ(M::GetPolygonArea(nullptr, 4), Real(0));
  const P2 flat[] = {P2(Real(0), Real(0)), P2(Real(2), Real(0)), P2(Real(2), Real(2)), P2(Real(0), Real(2))};
  // 1 inside, 0 outside, -1 on a vertical edge (inside with the flag).
  const double inside[][3] = {{1, 1, 1}, {3, 1, 0}, {1, 3, 0}, {1.999, 0.5, 1}, {2, 1, -1}, {0, 1, -1}};
  for (const auto& row : inside) {
    SCOPED_TRACE(row[0]);
    for (bool boundary : {false, true}) {
      const bool expected = row[2] < 0 ? boundary : row[2] == 1;
      EXPECT_EQ(M::PolygonContainsPoint(flat, 4, P2(Real(row[0]), Real(row[1])), boundary), expected);
    }
  }
  EXPECT_FALSE(M::PolygonContainsPoint(flat, 2, P2(Real(1), Real(0)), true));
  EXPECT_FALSE(M::PolygonContainsPoint(static_cast<const P2*>(nullptr), 4, P2(Real(1), Real(1)), true));

  // Nearest points. Directions carry the single-precision pi (8.7e-8 off) in both precisions.
  const double tolerance = KRByPrecision<Real>(1e-5, 1e-6);
  P4 out = P4::ZERO;
  // -1 before the start, 1 past the end, else 0; a segment of length 0
  // projects everything onto its point. The end points are returned as they
  // are (z = 5), others with z = 0.
  const double rows[][8] = {{0, 4, -1, 1, -1, 0, 5, std::sqrt(2.0)}, {0, 4, 5, 1, 1, 4, 5, std::sqrt(2.0)},
                            {0, 4, 1, 2, 0, 1, 0, 2},                {4, 4, 4, 3, 0, 4, 0, 3}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row[2]);
    Real dist = 0;
    EXPECT_EQ(M::GetNearestPoint(TestFixture::Pt(row[0], 0, 5), TestFixture::Pt(row[1], 0, 5),
                                 TestFixture::Pt(row[2], row[3]), &out, &dist), int(row[4]));
    EXPECT_EQ(out, TestFixture::Pt(row[5], 0, row[6]));
    EXPECT_NEAR(dist, row[7], tolerance);
  }
  const P4 line[] = {TestFixture::Pt(0, 0), TestFixture::Pt(3, 0), TestFixture::Pt(3, 4)};
  // Distance and length along; a tie keeps the first segment; a single
  // point is no polyline (all zero).
  const double polyRows[][5] = {{4, 2, 1, 5, 3}, {4, -1, std::sqrt(2.0), 3, 3}, {4, -1, 0, 0, 1}};
  for (const auto& row : polyRows) {
    Real along = TestFixture::kUnwritten;
    EXPECT_NEAR(M::GetNearestPointOnPolyline(line, int(row[4]), TestFixture::Pt(row[0], row[1]), &out, &along), row[2],
                tolerance);
    EXPECT_NEAR(along, row[3], tolerance);
  }
  EXPECT_EQ(out, P4::ZERO);
}
