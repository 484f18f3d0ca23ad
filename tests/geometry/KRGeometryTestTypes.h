// The two precision pairs every geometry test runs through and the classes
// of a pair by their short names.
#pragma once

#include <krCoreLib/math/CKRPoint2T.h>
#include <krCoreLib/math/CKRPoint3T.h>
#include <krCoreLib/math/CKRVector2T.h>
#include <krCoreLib/math/CKRVector3T.h>

#include "KRTestSeed.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

// Bundles a coordinate type with its partner type; the suites list it both ways round, so each
// template runs as float with double and as double with float.
template <class TReal, class TOther>
struct KRGeometryPair {
  using Real = TReal;
  using Other = TOther;
};

using KRGeometryPairs = ::testing::Types<KRGeometryPair<float, double>, KRGeometryPair<double, float>>;

// Names each typed-test instance, so a failure report shows which pair failed.
struct KRGeometryPairNames {
  template <class Pair>
  static std::string GetName(int) {
    // Only Real decides the name and the index is ignored; the two pairs differ in Real, so their
    // names never clash.
    return std::is_same_v<typename Pair::Real, float> ? "float" : "double";
  }
};

// Meant inside a TYPED_TEST body, where TypeParam is the pair; [[maybe_unused]] keeps tests that
// use only some aliases free of warnings.
#define KR_GEOMETRY_TEST_TYPES                              \
  using Real [[maybe_unused]] = typename TypeParam::Real;   \
  using Other [[maybe_unused]] = typename TypeParam::Other; \
  using P2 [[maybe_unused]] = CKRPoint2T<Real, Other>;      \
  using P3 [[maybe_unused]] = CKRPoint3T<Real, Other>;      \
  using V3 [[maybe_unused]] = CKRVector3T<Real, Other>
