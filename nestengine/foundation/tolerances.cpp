/*
 * tolerances.cpp: the table of powers of ten behind the engine's precision exponents.
 *
 * Owns tolerance_table; the fixed tolerances are plain constants in tolerances.h.
 */
#include "nestengine/foundation/tolerances.h"

#include <math.h>

#include "platform/base/checks.h"

const double tolerance_table[21] = {1.0,   1e-1,  1e-2,  1e-3,  1e-4,  1e-5,  1e-6,
                                    1e-7,  1e-8,  1e-9,  1e-10, 1e-11, 1e-12, 1e-13,
                                    1e-14, 1e-15, 1e-16, 1e-17, 1e-18, 1e-19, 1e-20};

double nest_tolerance(int32_t k) {
  if (k >= 0 && k <= 20) return tolerance_table[k];
  testcase(k < 0 || k > 20);
  return pow(10.0, -(double)k);
}
