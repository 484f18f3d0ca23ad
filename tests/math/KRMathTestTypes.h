// The two precision pairs every math test runs through, the classes of a
// pair, and tolerances that depend on the precision.
#pragma once

#include <krCoreLib/krCoreLib.h>

#include "KRTestSeed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <limits>
#include <numbers>
#include <ostream>
#include <random>
#include <type_traits>
#include <utility>

template <class TReal, class TOther>
struct KRPrecisionPair {
  using Real = TReal;
  using Other = TOther;
};

// The classes of the pair under test, by their short names, in a typed test.
#define KR_MATH_TEST_TYPES                                   \
  using Real [[maybe_unused]] = typename TypeParam::Real;    \
  using Other [[maybe_unused]] = typename TypeParam::Other;  \
  using M [[maybe_unused]] = CKRMathT<Real, Other>;          \
  using V2 [[maybe_unused]] = CKRVector2T<Real, Other>;      \
  using V3 [[maybe_unused]] = CKRVector3T<Real, Other>;      \
  using V4 [[maybe_unused]] = CKRVector4T<Real, Other>;      \
  using P2 [[maybe_unused]] = CKRPoint2T<Real, Other>;       \
  using P3 [[maybe_unused]] = CKRPoint3T<Real, Other>;       \
  using P4 [[maybe_unused]] = CKRPoint4T<Real, Other>;       \
  using Mat2 [[maybe_unused]] = CKRMatrix2T<Real, Other>;    \
  using Mat3 [[maybe_unused]] = CKRMatrix3T<Real, Other>;    \
  using Mat4 [[maybe_unused]] = CKRMatrix4T<Real, Other>;    \
  using Quat [[maybe_unused]] = CKRQuaternionT<Real, Other>

using KRPrecisionPairs = ::testing::Types<KRPrecisionPair<float, double>, KRPrecisionPair<double, float>>;

// Test names end in /0 for the float pair and /1 for the double one.

// `single` in the float instantiation, `twice` in the double one.
template <class Real>
constexpr double KRByPrecision(double single, double twice) {
  return std::is_same_v<Real, float> ? single : twice;
}

// Failure messages show the entries (the classes also convert to pointers,
// which GoogleTest would print otherwise): tuples by their components,
// matrices row by row.
template <class T>
  requires requires(const T& t) { T::GetN() + t[0]; }
void PrintTo(const T& tuple, std::ostream* out) {
  *out << std::setprecision(std::numeric_limits<std::remove_cvref_t<decltype(tuple[0])>>::max_digits10) << "(";
  for (int i = 0; i < T::GetN(); ++i)
    *out << (i > 0 ? ", " : "") << tuple[i];
  *out << ")";
}
template <class T>
  requires requires(const T& m) { m.GetRow(0).GetN() + m(0, 0); }
void PrintTo(const T& m, std::ostream* out) {
  for (int r = 0; r < T::Vector::GetN(); ++r)
    PrintTo(m.GetRow(r), out);
}
template <class Real, class Other>
void PrintTo(const CKRQuaternionT<Real, Other>& q, std::ostream* out) {
  *out << "(" << q.W() << ", " << q.X() << ", " << q.Y() << ", " << q.Z() << ")";
}

// ---- matrices ----

// The largest magnitude of an entry of a - b, or of a (NaN counts as
// infinite), computed in double.
template <int N, class Real, class Other>
double KRMaxDifference(const CKRMatrixT<N, Real, Other>& a, const CKRMatrixT<N, Real, Other>& b) {
  double largest = 0;
  for (int i = 0; i < N * N; ++i) {
    const double difference = std::fabs(double(a(i / N, i % N)) - double(b(i / N, i % N)));
    largest = std::isnan(difference) ? INFINITY : std::max(largest, difference);
  }
  return largest;
}
template <int N, class Real, class Other>
double KRMaxEntry(const CKRMatrixT<N, Real, Other>& a) {
  return KRMaxDifference(a, CKRMatrixT<N, Real, Other>(true));
}
// How far transpose(m) * m is from the identity.
template <int N, class Real, class Other>
double KROrthogonalityError(const CKRMatrixT<N, Real, Other>& m) {
  return KRMaxDifference(m.TransposeTimes(m), CKRMatrixT<N, Real, Other>(false));
}
// A matrix with entries uniform in [-range, range].
template <class Matrix>
Matrix KRRandomMatrix(std::mt19937& random, double range = 1) {
  using Real = std::remove_cvref_t<decltype(std::declval<Matrix&>()(0, 0))>;
  std::uniform_real_distribution<double> value(-range, range);
  Matrix m;
  for (int r = 0; r < Matrix::Vector::GetN(); ++r)
    for (int c = 0; c < Matrix::Vector::GetN(); ++c)
      m(r, c) = Real(value(random));
  return m;
}
// A unit 3-D vector uniform over the directions.
template <class Vector3>
Vector3 KRRandomUnit(std::mt19937& random) {
  std::normal_distribution<double> value;
  const double x = value(random), y = value(random), z = value(random);
  const double length = std::sqrt(x * x + y * y + z * z);
  using Real = std::remove_cvref_t<decltype(Vector3::ZERO.X())>;
  return Vector3(Real(x / length), Real(y / length), Real(z / length));
}
// A unit quaternion uniform over the rotations.
template <class Quaternion>
Quaternion KRRandomRotation(std::mt19937& random) {
  std::normal_distribution<double> value;
  const double w = value(random), x = value(random), y = value(random), z = value(random);
  const double length = std::sqrt(w * w + x * x + y * y + z * z);
  using Real = std::remove_cvref_t<decltype(Quaternion::IDENTITY.W())>;
  return Quaternion(Real(w / length), Real(x / length), Real(y / length), Real(z / length));
}
