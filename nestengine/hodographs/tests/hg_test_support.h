/*
 * hg_test_support.h: small helpers shared by the hodograph tests.
 *
 * Polygons are std::vector<double> of x, y pairs, like the engine's point arrays. The helpers
 * read the error list the engine's routines record into, and compare polygons vertex by
 * vertex.
 */
#ifndef VESTAMO_NESTENGINE_HODOGRAPHS_TESTS_HG_TEST_SUPPORT_H
#define VESTAMO_NESTENGINE_HODOGRAPHS_TESTS_HG_TEST_SUPPORT_H

#include <gtest/gtest.h>
#include <math.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "nestengine/foundation/error_details.h"
#include "nestengine/foundation/polygon_measure.h"
#include "nestengine/foundation/polygon_set_operations.h"

typedef std::vector<double> Points;

inline int32_t point_count(const Points &pts) { return (int32_t)(pts.size() / 2); }

inline double signed_area(const Points &pts) {
  double a = 0.0;
  polygon_signed_area(pts.data(), point_count(pts), &a);
  return a;
}

inline Points points_of(const double *aPts, int32_t n) {
  return n > 0 ? Points(aPts, aPts + 2 * n) : Points();
}

/* The text and name of the newest error-list entry, "" when the list is empty. */
inline std::string last_error_text() {
  return error_list.count > 0 ? error_list.entries[error_list.count - 1]->text : "";
}
inline std::string last_error_name() {
  return error_list.count > 0 ? error_list.entries[error_list.count - 1]->function_name : "";
}

/* Frees what the engine keeps between calls by design: the error list (what failures record)
   and the set operations' working storage, which the first operation of the process makes and
   later ones only grow. A leak check calls it before it counts the live blocks and again before
   it compares, so that only leaks count, whichever test ran a set operation first. */
inline void release_kept_storage() {
  clear_error_list();
  release_set_operation_pool();
}

/* Expects the same vertices in the same order, each coordinate within tol. */
inline void expect_same_points(const Points &actual, const Points &expected, double tol) {
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < actual.size(); i++) EXPECT_NEAR(actual[i], expected[i], tol) << i;
}

/* Expects the same closed polygon: the same vertices in the same cyclic order, starting
   anywhere. */
inline void expect_same_cycle(const Points &actual, const Points &expected, double tol) {
  ASSERT_EQ(actual.size(), expected.size());
  size_t n = actual.size() / 2;
  if (n == 0) return;
  for (size_t shift = 0; shift < n; shift++) {
    bool bSame = true;
    for (size_t i = 0; i < 2 * n && bSame; i++) {
      bSame = fabs(actual[(i + 2 * shift) % (2 * n)] - expected[i]) <= tol;
    }
    if (bSame) return;
  }
  ADD_FAILURE() << "not the same cycle of " << n << " vertices";
}

#endif
