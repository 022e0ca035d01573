// Sets the process-wide error list aside for one test and gives it back afterwards, so each
// test starts from a freshly loaded library's list and sees only its own entries.
#ifndef VESTAMO_NESTENGINE_FOUNDATION_TESTS_ERROR_LIST_ASIDE_H
#define VESTAMO_NESTENGINE_FOUNDATION_TESTS_ERROR_LIST_ASIDE_H

#include <stdlib.h>

#include "nestengine/foundation/error_details.h"

struct ErrorListAside {
  NestErrorList saved;
  void set_aside() {
    saved = error_list;
    error_list = NestErrorList{nullptr, 0, -1};
  }
  void give_back() {
    for (int32_t i = 0; i < error_list.count; i++) {
      free(error_list.entries[i]->function_name);
      free(error_list.entries[i]->text);
      free(error_list.entries[i]);
    }
    free(error_list.entries);
    error_list = saved;
  }
};

#endif
