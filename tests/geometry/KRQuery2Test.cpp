// krRationalArithmetic: TInteger at its width, TRational at the edges of the
// float range, and the five query strategies of both precision pairs against
// exact integer arithmetic on random, nearly collinear and cocircular points
// within each strategy's documented range (seed logged, settable with
// KR_TEST_SEED).
#include <krCoreLib/geometry/KRQuery2.h>

#include "KRGeometryTestTypes.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <vector>

using namespace krRationalArithmetic;

namespace {

__extension__ typedef __int128 KRInt128;

int Sign(KRInt128 v) { return (v > 0) - (v < 0); }

// The predicates on integral coordinates, exactly.
struct SKRExact {
  static int ToLine(const std::int64_t* p, const std::int64_t* a, const std::int64_t* b) {
    const KRInt128 x0 = p[0] - a[0], y0 = p[1] - a[1], x1 = b[0] - a[0], y1 = b[1] - a[1];
    return Sign(x0 * y1 - x1 * y0);
  }
  static int ToCircumcircle(const std::int64_t* p, const std::int64_t* const* v) {
    KRInt128 r[3][3];
    for (int k = 0; k < 3; ++k) {
      r[k][0] = v[k][0] - p[0];
      r[k][1] = v[k][1] - p[1];
      r[k][2] = KRInt128(v[k][0]) * v[k][0] + KRInt128(v[k][1]) * v[k][1] - KRInt128(p[0]) * p[0] -
                KRInt128(p[1]) * p[1];
    }
    const KRInt128 d = r[0][0] * (r[1][1] * r[2][2] - r[2][1] * r[1][2]) +
                       r[0][1] * (r[1][2] * r[2][0] - r[2][2] * r[1][0]) +
                       r[0][2] * (r[1][0] * r[2][1] - r[2][0] * r[1][1]);
    return -Sign(d);
  }
};

}  // namespace

// Arithmetic within the width is proven through the integer and rational
// strategies below; here what happens at the width.
TEST(TInteger, WrapsAtItsWidth) {
  TInteger<2> lowest(1);
  lowest <<= 63;
  EXPECT_TRUE(lowest < TInteger<2>(0));
  EXPECT_EQ(-lowest, lowest);  // its own negation
  EXPECT_EQ(lowest + lowest, TInteger<2>(0));
  TInteger<4> shifted(-5);
  shifted >>= 200;
  EXPECT_EQ(shifted, TInteger<4>(-1));  // arithmetic shift past the width
}

// Conversions at the edges of the float range.
TEST(TRational, FloatsConvertExactly) {
  using R16 = TRational<16>;
  EXPECT_EQ(R16(-0.0f), R16());
  EXPECT_EQ(R16(std::numeric_limits<float>::quiet_NaN()), R16());
  EXPECT_EQ(R16(std::numeric_limits<float>::infinity()), R16());
  const float tiny = std::numeric_limits<float>::denorm_min();
  EXPECT_EQ(R16(tiny) * R16(2), R16(2 * tiny));
  EXPECT_GT(R16(tiny), R16());
  EXPECT_EQ(TRational<32>(std::numeric_limits<float>::max()) / TRational<32>(0.5f),
            TRational<32>(std::numeric_limits<float>::max()) * TRational<32>(2));
}

template <class Pair>
class KRQuery2Test : public ::testing::Test {
protected:
  using TReal = typename Pair::Real;
  using TOther = typename Pair::Other;
  using Vector = CKRVector2T<float, double>;

  static std::unique_ptr<Query2<TReal, TOther>> Make(Query::Type type, int n, const Vector* v) {
    switch (type) {
      case Query::TYPE_INT64:
        return std::make_unique<Query2Int64<TReal, TOther>>(n, v);
      case Query::TYPE_INTEGER:
        return std::make_unique<Query2TInteger<TReal, TOther>>(n, v);
      case Query::TYPE_RATIONAL:
        return std::make_unique<Query2TRational<TReal, TOther>>(n, v);
      case Query::TYPE_REAL:
        return std::make_unique<Query2<TReal, TOther>>(n, v);
      case Query::TYPE_FILTERED:
        break;
    }
    // 32 units of rounding in Real: the documented minimum for exactness.
    return std::make_unique<Query2Filtered<TReal, TOther>>(n, v, TReal(32) * std::numeric_limits<TReal>::epsilon() / 2);
  }

  // Checks every strategy on a set of integral points, and on the same
  // points scaled by 2^-20 where the strategy is exact for fractions, against
  // exact arithmetic, for the strategies whose range holds the points'
  // magnitude.
  static void Compare(const std::vector<std::int64_t>& points, int magnitudeBits, std::mt19937& random) {
    const int n = int(points.size() / 2);
    std::vector<Vector> vertices[2];  // integral, and scaled
    for (int i = 0; i < n; ++i)
      for (int k = 0; k < 2; ++k)
        vertices[k].emplace_back(std::ldexp(float(points[2 * i]), -20 * k), std::ldexp(float(points[2 * i + 1]), -20 * k));
    constexpr bool single = std::is_same_v<TReal, float>;
    const struct {
      Query::Type type;
      int lineBits, circleBits;  // the documented ranges of integral coordinates
      bool fractions;            // exact for non-integral coordinates too
    } strategies[] = {
        {Query::TYPE_INT64, 29, 13, false},
        {Query::TYPE_INTEGER, 29, 29, false},
        {Query::TYPE_RATIONAL, 64, 64, true},
        {Query::TYPE_REAL, single ? 11 : 25, single ? 4 : 10, false},
        {Query::TYPE_FILTERED, 64, 64, true},
    };
    std::uniform_int_distribution<int> pick(0, n - 1);
    for (const auto& strategy : strategies)
      for (int k = 0; k < (strategy.fractions ? 2 : 1); ++k) {
        SCOPED_TRACE(testing::Message() << "strategy " << int(strategy.type) << (k == 0 ? "" : " scaled"));
        const auto query = Make(strategy.type, n, vertices[k].data());
        ASSERT_EQ(query->GetType(), strategy.type);
        for (int round = 0; round < 4 * n; ++round) {
          const int i = pick(random), a = pick(random), b = pick(random), c = pick(random);
          const std::int64_t* p = &points[2 * i];
          const std::int64_t* v[3] = {&points[2 * a], &points[2 * b], &points[2 * c]};
          if (magnitudeBits < strategy.lineBits) {
            const int line = SKRExact::ToLine(p, v[0], v[1]);
            ASSERT_EQ(query->ToLine(i, a, b), line) << i << " " << a << " " << b;
            ASSERT_EQ(query->ToLine(vertices[k][i], a, b), line);
            const int s0 = SKRExact::ToLine(p, v[1], v[2]), s1 = SKRExact::ToLine(p, v[0], v[2]);
            const int expected = s0 > 0 || s1 < 0 || line > 0 ? 1 : (s0 == 0 || s1 == 0 || line == 0 ? 0 : -1);
            ASSERT_EQ(query->ToTriangle(i, a, b, c), expected);
          }
          if (magnitudeBits < strategy.circleBits) {
            const int circle = SKRExact::ToCircumcircle(p, v);
            ASSERT_EQ(query->ToCircumcircle(i, a, b, c), circle) << i << " " << a << " " << b << " " << c;
            ASSERT_EQ(query->ToCircumcircle(vertices[k][i], a, b, c), circle);
          }
        }
      }
  }
};
TYPED_TEST_SUITE(KRQuery2Test, KRGeometryPairs, KRGeometryPairNames);

TYPED_TEST(KRQuery2Test, StrategiesAgreeWithExactArithmetic) {
  std::mt19937 random(KRTestSeed());
  for (const int bits : {3, 10, 12, 23}) {
    const std::int64_t range = (std::int64_t(1) << bits) - 1;
    std::uniform_int_distribution<std::int64_t> coordinate(-range, range);
    SCOPED_TRACE(testing::Message() << "below 2^" << bits);
    // Random points.
    std::vector<std::int64_t> points;
    for (int i = 0; i < 2 * 64; ++i)
      points.push_back(coordinate(random));
    TestFixture::Compare(points, bits, random);
    // Nearly collinear: steps along a line through two random points,
    // nudged by at most one unit.
    points.clear();
    std::uniform_int_distribution<std::int64_t> step(-range / 64, range / 64);
    std::uniform_int_distribution<std::int64_t> nudge(-1, 1);
    const std::int64_t dx = step(random), dy = step(random);
    for (int i = 0; i < 64; ++i) {
      const std::int64_t t = i - 32;
      points.push_back(std::clamp<std::int64_t>(t * dx + nudge(random), -range, range));
      points.push_back(std::clamp<std::int64_t>(t * dy + nudge(random), -range, range));
    }
    TestFixture::Compare(points, bits, random);
  }
  // Cocircular: the twelve lattice points of the circle of radius 5, and
  // the points of radius 5525 (whose square has many representations as a
  // sum of two squares), some nudged by a unit.
  for (const std::int64_t radius : {5, 5525}) {
    std::vector<std::int64_t> points;
    for (std::int64_t x = -radius; x <= radius; ++x) {
      const std::int64_t y2 = radius * radius - x * x;
      const auto y = std::int64_t(std::llround(std::sqrt(double(y2))));
      if (y * y != y2)
        continue;
      for (const std::int64_t sy : {y, -y}) {
        points.push_back(x + (random() % 8 == 0 ? 1 : 0));
        points.push_back(sy);
      }
    }
    SCOPED_TRACE(testing::Message() << "radius " << radius);
    const int bits = radius == 5 ? 3 : 13;
    TestFixture::Compare(points, bits, random);
  }
}
