/*
 * order_dump.cpp: the order dump files (provisional, see order_dump.h).
 */
#include "nestengine/placement/order_dump.h"

#include "nestengine/foundation/error_details.h"
#include "nestengine/placement/nesting_request.h"
#include "nestengine/foundation/pass_number.h"

char *write_order_dump(void) {
  append_error_entry("write_order_dump", dl, -1, "Order dump not written: not available yet.");
  return nullptr;
}

int32_t write_failure_dump(const char *zBaseName) {
  (void)zBaseName;
  append_error_entry("write_failure_dump", dl, -1, "Order dump and error file not written: not available yet.");
  return 0;
}
