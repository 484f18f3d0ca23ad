// CKRLineT, CKRRayT, CKRSegmentT and CKRDistanceT in both precision pairs:
// point distances with their parameters, including degenerate pieces.
#include <krCoreLib/geometry/CKRDistanceT.h>

#include "KRGeometryTestTypes.h"

#include <cmath>

template <class Pair>
class CKRDistanceTTest : public ::testing::Test {};
TYPED_TEST_SUITE(CKRDistanceTTest, KRGeometryPairs, KRGeometryPairNames);

TYPED_TEST(CKRDistanceTTest, DistancesClampByKind) {
  KR_GEOMETRY_TEST_TYPES;
  using D = CKRDistanceT<3, Real, Other>;
  const P3 o(0, 0, 0), x(1, 0, 0);
  const CKRSegmentT<3, Real, Other> segment(o, x);
  const CKRRayT<3, Real, Other> ray(o, x);
  const CKRLineT<3, Real, Other> line(o, x);
  const struct {
    P3 p;
    double segment, segmentT, ray, rayT, line, lineT;
  } cases[] = {
      {P3(2, 1, 0), 2, 1, 1, 2, 1, 2},
      {P3(-3, 4, 0), 25, 0, 25, 0, 16, -3},  // behind the origin
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.p[0] << "," << c.p[1] << "," << c.p[2]);
    Real t = -1;
    EXPECT_EQ(D::SqrDistance(c.p, segment, &t), Real(c.segment));
    EXPECT_EQ(t, Real(c.segmentT));
    EXPECT_EQ(D::SqrDistance(c.p, ray, &t), Real(c.ray));
    EXPECT_EQ(t, Real(c.rayT));
    EXPECT_EQ(D::SqrDistance(c.p, line, &t), Real(c.line));
    EXPECT_EQ(t, Real(c.lineT));
  }
  // A piece from two equal points measures to its origin with t = 0.
  const P3 p(3, 4, 0);
  for (Real t = -1; const Real d : {D::Distance(p, CKRSegmentT<3, Real, Other>(o, o), &t),
                                    D::Distance(p, CKRRayT<3, Real, Other>(o, o), &t),
                                    D::Distance(p, CKRLineT<3, Real, Other>(o, o), &t)}) {
    EXPECT_EQ(d, Real(5));
    EXPECT_EQ(t, Real(0));
  }
}
