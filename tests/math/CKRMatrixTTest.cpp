// CKRMatrixT and CKRMatrix2T, CKRMatrix4T in both precision pairs (the 3 x 3
// operations of their own are in CKRMatrix3TTest.cpp): layout and access,
// products, inverses, 2-D rotations and eigen decomposition, the 4 x 4
// builders.
#include "KRMathTestTypes.h"

#include <cstring>

template <class Pair>
class CKRMatrixTTest : public ::testing::Test {
protected:
  using TReal = typename Pair::Real;
  static constexpr double kEpsilon = std::numeric_limits<TReal>::epsilon();

  // Calls test(matrix type) for the 2 x 2, 3 x 3 and 4 x 4 matrices.
  template <class Test>
  static void ForEachSize(Test&& test) {
    using Other = typename Pair::Other;
    test(CKRMatrix2T<TReal, Other>());
    test(CKRMatrix3T<TReal, Other>());
    test(CKRMatrix4T<TReal, Other>());
  }
};
TYPED_TEST_SUITE(CKRMatrixTTest, KRPrecisionPairs);

TYPED_TEST(CKRMatrixTTest, ConstructionAndAccessShareTheRowMajorLayout) {
  KR_MATH_TEST_TYPES;
  const Real entries[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  const Mat3 rows(entries);
  EXPECT_EQ(Mat3(entries, false), Mat3(rows.Transpose()));
  EXPECT_EQ(Mat4(static_cast<const Real*>(nullptr)), Mat4::ZERO);
  // Vectors as rows or columns.
  const V3 vectors[3] = {rows.GetRow(0), rows.GetRow(1), rows.GetRow(2)};
  EXPECT_EQ(Mat3(vectors[0], vectors[1], vectors[2], false), rows);
}

// Products of random matrices: the transposed forms bit for bit the
// products with the transposed factors, points and vectors multiplied alike.
TYPED_TEST(CKRMatrixTTest, ProductsAreConsistent) {
  std::mt19937 random(KRTestSeed());
  TestFixture::ForEachSize([&](auto size) {
    using Matrix = decltype(size);
    using Vector = typename Matrix::Vector;
    using Point = typename Matrix::Point;
    using Real = typename TestFixture::TReal;
    constexpr int N = Vector::GetN();
    SCOPED_TRACE(N);
    for (int i = 0; i < 200; ++i) {
      const Matrix a = KRRandomMatrix<Matrix>(random), b = KRRandomMatrix<Matrix>(random);
      const Matrix column = KRRandomMatrix<Matrix>(random);
      const Vector v = column.GetColumn(0);
      const Matrix ab = a * b;
      ASSERT_EQ(Matrix(ab.Transpose()), Matrix(b.Transpose() * a.Transpose()));
      ASSERT_EQ(a.TransposeTimes(b), a.Transpose() * b);
      ASSERT_EQ(a.TimesTranspose(b), a * b.Transpose());
      const Point moved = a * Point(v.GetTuple());
      ASSERT_EQ(0, std::memcmp(moved.GetTuple(), Vector(a * v).GetTuple(), N * sizeof(Real)));
    }
  });
}

// Small integer matrices have an exact determinant and adjoint (every
// intermediate stays below 2^24), so m * Adjoint() is det I exactly and the
// inverse, rounded once from adjoint / det, leaves a residual below
// (N + 2) N eps max|m| max|inverse|. A determinant of 0, not above EPSILON
// or not finite gives ZERO.
TYPED_TEST(CKRMatrixTTest, InverseIsTheAdjointOverTheDeterminant) {
  std::mt19937 random(KRTestSeed());
  TestFixture::ForEachSize([&](auto size) {
    using Matrix = decltype(size);
    using Real = typename TestFixture::TReal;
    constexpr int N = Matrix::Vector::GetN();
    SCOPED_TRACE(N);
    std::uniform_int_distribution<int> entry(-9, 9);
    const Matrix identity(false);
    for (int i = 0; i < 500; ++i) {
      Matrix m;
      for (int e = 0; e < N * N; ++e)
        m(e / N, e % N) = Real(entry(random));
      if (i % 10 == 0)
        m.SetRow(1, m.GetRow(0) * Real(2));
      const Real determinant = m.Determinant();
      ASSERT_EQ(KRMaxDifference(Matrix(m * m.Adjoint()), Matrix(identity * determinant)), 0.0)
          << ::testing::PrintToString(m);
      const Matrix inverse = m.Inverse();
      if (determinant == 0) {
        ASSERT_EQ(inverse, Matrix::ZERO);
        continue;
      }
      const double bound = (N + 2) * N * TestFixture::kEpsilon * KRMaxEntry(m) * KRMaxEntry(inverse);
      ASSERT_LE(KRMaxDifference(Matrix(m * inverse), identity), bound) << ::testing::PrintToString(m);
    }
    // Singular by the absolute threshold, and not finite.
    for (const Real diagonal : {Real(N == 2 ? 1e-4 : 1e-3), std::numeric_limits<Real>::quiet_NaN()}) {
      EXPECT_EQ(Matrix(identity * diagonal).Inverse(), Matrix::ZERO) << diagonal;
    }
  });
}

TYPED_TEST(CKRMatrixTTest, Matrix2RotationsAndEigenDecomposition) {
  KR_MATH_TEST_TYPES;
  for (double a = -3.14159; a <= 3.14159; a += 0.01) {
    Real angle;
    Mat2(Real(a)).ToAngle(angle);
    ASSERT_NEAR(angle, a, 4 * TestFixture::kEpsilon);
  }

  std::mt19937 random(KRTestSeed());
  std::uniform_real_distribution<double> exponent(-20, 20);
  for (int i = 0; i < 500; ++i) {
    // Symmetric, at scales from 1e-9 to 1e9; some with a double eigenvalue.
    Mat2 m = KRRandomMatrix<Mat2>(random) * Real(std::pow(10.0, exponent(random) / 2.2));
    m(1, 0) = m(0, 1);
    if (i % 20 == 0)
      m = Mat2(m(0, 0), m(0, 0));
    Mat2 rot, diag;
    m.EigenDecomposition(rot, diag);
    ASSERT_LE(diag(0, 0), diag(1, 1));
    ASSERT_LE(KROrthogonalityError(rot), 4 * TestFixture::kEpsilon);
    ASSERT_NEAR(rot.Determinant(), 1.0, 4 * TestFixture::kEpsilon);
    ASSERT_LE(KRMaxDifference(Mat2(rot * diag.TimesTranspose(rot)), m), 8 * TestFixture::kEpsilon * KRMaxEntry(m))
        << ::testing::PrintToString(m);
  }
}

// The rotation of the normalised x, y, z (w ignored) is the 3 x 3 one; the
// translation moves points, not directions.
TYPED_TEST(CKRMatrixTTest, Matrix4Builders) {
  KR_MATH_TEST_TYPES;
  const Mat4 translation = Mat4::BuildTranslationMatrix(V4(Real(1), Real(2), Real(3), Real(9)));
  EXPECT_EQ(P4(translation * P4::ZERO), P4(1, 2, 3, 1));
  std::mt19937 random(KRTestSeed());
  for (int i = 0; i < 100; ++i) {
    const V3 axis = KRRandomUnit<V3>(random) * Real(3);
    const Real a = Real(std::uniform_real_distribution<double>(-3, 3)(random));
    const Mat4 rotation = Mat4::BuildRotationMatrix(a, V4(axis.X(), axis.Y(), axis.Z(), Real(7)));
    const Mat3 expected(axis.GetNormalized(), a);
    for (int e = 0; e < 16; ++e) {
      const int r = e / 4, c = e % 4;
      ASSERT_NEAR(rotation(r, c), r < 3 && c < 3 ? expected(r, c) : Real(r == c), 8 * TestFixture::kEpsilon);
    }
  }
  EXPECT_EQ(Mat4::BuildRotationMatrix(Real(1), V4::ZERO), Mat4::IDENTITY);
}
