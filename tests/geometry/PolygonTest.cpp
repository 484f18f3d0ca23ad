// Polygon: the sweep-line triangulation, its invariants on random polygons
// with holes, and its answers to malformed input.
#include <krCoreLib/geometry/KRSweepPolygon.h>
#include <krCoreLib/math/CKRMathT.h>

#include "KRTestSeed.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace krPolygonTriangulation;

namespace {

using KRContour = std::vector<CKRPoint2T<double, float>>;


// A polygon as contours: the outer boundary counter-clockwise, then the holes
// counter-clockwise too (they are added reversed).
struct SKRPolygonSample {
  KRContour m_Outer;
  std::vector<KRContour> m_Holes;
};

double SignedArea(const KRContour& contour) {
  double twice = 0;
  for (std::size_t i = 0, j = contour.size() - 1; i < contour.size(); j = i++)
    twice += contour[j].X() * contour[i].Y() - contour[i].X() * contour[j].Y();
  return twice / 2;
}

// A star-shaped boundary (vertices at increasing angles and random radii in
// [60, 100]) with up to `holes` small axis-parallel squares at random places
// well inside it and apart from each other. With at least 8 vertices no two
// neighbours are more than 2 pi 1.8 / 8 = 1.42 radians apart, so every edge
// keeps more than 45 from the origin (the closest case has both radii 60).
SKRPolygonSample RandomStarWithHoles(std::mt19937& random, int vertices, int holes) {
  std::uniform_real_distribution<double> unit(0, 1);
  SKRPolygonSample sample;
  for (int i = 0; i < vertices; ++i) {
    const double angle = 2 * std::numbers::pi * (i + 0.8 * unit(random)) / vertices;
    const double radius = 60 + 40 * unit(random);
    sample.m_Outer.emplace_back(radius * std::cos(angle), radius * std::sin(angle));
  }
  const double reach = 44;
  std::vector<std::array<double, 3>> squares;  // centre x, y and half side
  for (int attempt = 0; attempt < 20 * holes && int(squares.size()) < holes; ++attempt) {
    const double half = 0.5 + 2 * unit(random);
    const double x = reach * (2 * unit(random) - 1);
    const double y = reach * (2 * unit(random) - 1);
    if (std::hypot(x, y) + half * std::numbers::sqrt2 > reach)
      continue;
    bool apart = true;
    for (const auto& s : squares)
      apart = apart && (std::fabs(s[0] - x) > s[2] + half + 0.1 || std::fabs(s[1] - y) > s[2] + half + 0.1);
    if (!apart)
      continue;
    squares.push_back({x, y, half});
    sample.m_Holes.push_back(KRContour{{x - half, y - half}, {x + half, y - half}, {x + half, y + half}, {x - half, y + half}});
  }
  return sample;
}

// The diagnostics of malformed input.
const std::string kOrientationMessage =
    "Please check your input polygon:\n1)orientations?\n2)duplicated points?\ntriangulation stopped.\n";

const KRContour kSquare{{0, 0}, {4, 0}, {4, 4}, {0, 4}};
const KRContour kHole{{1, 1}, {1, 3}, {3, 3}, {3, 1}};  // clockwise

// Triangulates the contours (each with its reverse flag); the output the
// triangulator wrote goes to `output`.
bool Triangulate(Polygon& polygon, const std::vector<std::pair<KRContour, bool>>& contours,
                 std::string* output = nullptr) {
  for (const auto& [contour, reverse] : contours)
    polygon.AddContour(contour, reverse);
  polygon.Finish();
  testing::internal::CaptureStdout();
  const bool done = polygon.triangulation();
  const std::string written = testing::internal::GetCapturedStdout();
  if (output != nullptr)
    *output = written;
  return done;
}

double TriangleArea(const Polygon& polygon, const Polygon::Triangle& t) {
  const Pointbase& a = polygon.points()[t[0]];
  const Pointbase& b = polygon.points()[t[1]];
  const Pointbase& c = polygon.points()[t[2]];
  return ((b.m_X - a.m_X) * (c.m_Y - a.m_Y) - (b.m_Y - a.m_Y) * (c.m_X - a.m_X)) / 2;
}

}  // namespace

TEST(Polygon, RandomPolygonsWithHolesMeetTheInvariants) {
  std::mt19937 random(KRTestSeed());
  std::uniform_int_distribution<int> vertices(8, 60);
  std::uniform_int_distribution<int> holes(0, 12);
  for (int round = 0; round < 300; ++round) {
    const SKRPolygonSample sample = RandomStarWithHoles(random, vertices(random), holes(random));
    SCOPED_TRACE(testing::Message() << "round " << round);
    Polygon polygon;
    polygon.AddContour(sample.m_Outer);
    double expected = SignedArea(sample.m_Outer);
    for (const KRContour& hole : sample.m_Holes) {
      polygon.AddContour(hole, true);
      expected -= SignedArea(hole);
    }
    ASSERT_TRUE(Triangulate(polygon, {}));
    // n + 2h - 2 triangles for n vertices and h holes of four corners each.
    ASSERT_EQ(polygon.triangles().size(), sample.m_Outer.size() + 6 * sample.m_Holes.size() - 2);
    double area = 0;
    for (const Polygon::Triangle& t : polygon.triangles()) {
      const Pointbase& a = polygon.points()[t[0]];
      const Pointbase& b = polygon.points()[t[1]];
      const Pointbase& c = polygon.points()[t[2]];
      ASSERT_GT(TriangleArea(polygon, t), 0);
      area += TriangleArea(polygon, t);
      // The centroid lies inside the boundary and in no hole.
      const CKRPoint2T<double, float> centroid((a.m_X + b.m_X + c.m_X) / 3, (a.m_Y + b.m_Y + c.m_Y) / 3);
      using Math = CKRMathT<double, float>;
      ASSERT_TRUE((Math::PolygonContainsPoint(sample.m_Outer.data(), int(sample.m_Outer.size()), centroid, false)));
      for (const KRContour& hole : sample.m_Holes)
        ASSERT_FALSE((Math::PolygonContainsPoint(hole.data(), 4, centroid, true)));
    }
    EXPECT_NEAR(area, expected, 1e-9 * std::fabs(expected));
  }
}

TEST(Polygon, AddContourRefusesUnusableContours) {
  const std::pair<const char*, KRContour> refused[] = {
      {"repeated point", KRContour{{5, 5}, {9, 5}, {5, 5}, {5, 9}}},
      {"point of the first contour", KRContour{{0, 0}, {-5, -1}, {-1, -5}}},
      {"-0 repeats 0", KRContour{{-0.0, 0}, {-5, -1}, {-1, -5}}},
      {"two points", KRContour{{5, 5}, {9, 5}}},
      {"NaN", KRContour{{5, 5}, {std::numeric_limits<double>::quiet_NaN(), 5}, {5, 9}}},
      {"1e300", KRContour{{5, 5}, {1e300, 5}, {5, 9}}},
  };
  Polygon polygon;
  ASSERT_TRUE(polygon.AddContour(kSquare));
  EXPECT_FALSE(polygon.AddContour({}, false, true));
  for (const auto& [name, points] : refused) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(polygon.AddContour(points));
    // Nothing of a refused contour stays behind.
    EXPECT_EQ(polygon.points().size(), 4u);
    EXPECT_FALSE(polygon.is_exist(5, 5));
  }
  ASSERT_TRUE(polygon.AddContour(kHole));
  polygon.Finish();
  EXPECT_FALSE(polygon.AddContour(KRContour{{10, 10}, {11, 10}, {11, 11}}));
  std::string output;
  EXPECT_TRUE(Triangulate(polygon, {}, &output));
  EXPECT_EQ(output, "Total number of triangles:8\n");
}

TEST(Polygon, MalformedInputEndsInAReportOrAResult) {
  // Every contour must run the way its nesting asks (outside counter-
  // clockwise, holes clockwise, islands in holes counter-clockwise again)
  // and be simple; a result must be counter-clockwise triangles covering
  // exactly the contours' area.
  const KRContour island{{1.5, 1.5}, {2.5, 1.5}, {2.5, 2.5}, {1.5, 2.5}};
  const std::pair<KRContour, bool> square{kSquare, false}, hole{kHole, false};
  const struct {
    const char* m_Name;
    std::vector<std::pair<KRContour, bool>> m_Contours;
    bool m_bDone;
    bool m_bOrientation;  // a failure with the orientation diagnostic
    double m_Area;        // the triangles' area of a result
  } cases[] = {
      {"clockwise boundary", {{KRContour{{0, 0}, {0, 4}, {4, 4}, {4, 0}}, false}}, false, true, 0},
      {"no contour", {}, false, true, 0},
      {"hole turning the wrong way", {square, {kHole, true}}, false, true, 0},
      {"hole outside", {square, {KRContour{{6, 1}, {6, 3}, {8, 3}, {8, 1}}, false}}, false, true, 0},
      {"island turning the wrong way", {square, hole, {island, true}}, false, true, 0},
      {"hole touching the boundary", {square, {KRContour{{3, 1}, {2, 2}, {4, 3}}, false}}, false, true, 0},
      {"collinear boundary", {{KRContour{{0, 0}, {1, 1}, {2, 2}}, false}}, false, false, 0},
      {"bow tie", {{KRContour{{0, 0}, {4, 4}, {4, 0}, {0, 4}}, false}}, false, false, 0},
      {"crossing hole", {square, {KRContour{{1, 1}, {1, 5}, {3, 5}, {3, 1}}, false}}, false, false, 0},
      // The hole is refused by AddContour (its first point repeats a corner).
      {"hole sharing a vertex", {square, {KRContour{{0, 0}, {1, 3}, {3, 1}}, false}}, true, false, 16},
      {"island in a hole", {square, hole, {island, false}}, true, false, 13},
      {"two boundaries", {square, {KRContour{{6, 0}, {7, 0}, {7, 1}, {6, 1}}, false}, hole}, true, false, 13},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.m_Name);
    Polygon polygon;
    std::string output;
    const bool done = Triangulate(polygon, c.m_Contours, &output);
    EXPECT_EQ(done, c.m_bDone);
    if (!done) {
      EXPECT_TRUE(polygon.triangles().empty());
      EXPECT_NE(output.find("triangulation stopped"), std::string::npos);
      if (c.m_bOrientation) {
        EXPECT_EQ(output, kOrientationMessage);
      }
    } else {
      double area = 0;
      for (const Polygon::Triangle& t : polygon.triangles()) {
        EXPECT_GT(TriangleArea(polygon, t), 0);
        area += TriangleArea(polygon, t);
      }
      EXPECT_EQ(area, c.m_Area);
    }
    // A pass asked for again gives its first outcome and writes nothing.
    testing::internal::CaptureStdout();
    EXPECT_EQ(polygon.triangulation(), done);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  }
  // Passes before Finish() do nothing.
  Polygon unfinished;
  unfinished.AddContour(kSquare);
  EXPECT_FALSE(unfinished.triangulation());
  EXPECT_TRUE(Triangulate(unfinished, {}));
}

TEST(Polygon, FuzzedInputNeverFaultsOrHangs) {
  // Thousands of mostly invalid polygons through the whole pipeline: small
  // grids (repeats, collinear points, crossings), random walks, extreme and
  // non-finite values. Each run must end in a report or in triangles over
  // the stored vertices.
  std::mt19937 random(KRTestSeed());
  std::uniform_real_distribution<double> real(-10, 10);
  const double extremes[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                             1e300, -1e150, 1e-300, 0x1p-1074};
  int succeeded = 0;
  testing::internal::CaptureStdout();
  for (int round = 0; round < 4000; ++round) {
    const unsigned kind = random() % 100;
    Polygon polygon;
    for (unsigned c = 1 + random() % 4; c > 0; --c) {
      KRContour contour;
      for (unsigned i = 0, size = kind < 10 ? 20 + random() % 13 * 4 : random() % 13; i < size; ++i) {
        double x = kind < 50 ? double(random() % 5) : real(random);
        const double y = kind < 50 ? double(random() % 5) : real(random);
        if (kind >= 95 && i == 0)
          x = extremes[random() % std::size(extremes)];  // extreme and non-finite values
        contour.emplace_back(x, y);
      }
      polygon.AddContour(contour, random() % 2 == 0, random() % 5 == 0);
    }
    polygon.Finish();
    if (polygon.triangulation()) {
      ++succeeded;
      for (const Polygon::Triangle& t : polygon.triangles())
        for (const unsigned id : t)
          ASSERT_TRUE(id >= 1 && id <= polygon.points().size()) << "round " << round;
    } else {
      ASSERT_TRUE(polygon.triangles().empty()) << "round " << round;
    }
  }
  testing::internal::GetCapturedStdout();
  // Both outcomes occur: the sample is not all rejected at the door.
  EXPECT_GT(succeeded, 100);
  EXPECT_LT(succeeded, 3900);
}
