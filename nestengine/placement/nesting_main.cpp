/*
 * nesting_main.cpp: the placement runs (provisional, see nesting_main.h).
 */
#include "nestengine/placement/nesting_main.h"

#include "nestengine/foundation/error_details.h"
#include "nestengine/placement/nesting_request.h"
#include "nestengine/foundation/pass_number.h"

double loop_marker_length[2] = {0.0, 0.0};
double loop_yield = 0.0;
int32_t loop_stop_iteration = -1;
void *template_supplier = nullptr;

/* The one honest answer of a placement that does not exist yet. */
static int32_t report_no_placement(const char *zFunction) {
  error_details_begin(1, 9);
  error_details_add_string("no placement yet");
  report_error_details(zFunction, dl, -1, error_details_get());
  return 1;
}

int32_t nesting_main(int32_t mode) {
  (void)mode;
  return report_no_placement("nesting_main");
}

int32_t textil_db_main(void) { return report_no_placement("textil_db_main"); }
