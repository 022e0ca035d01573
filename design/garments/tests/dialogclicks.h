/*
 * dialogclicks.h: input for the garment dialogs' tests: the program's resource sources, and the
 * clicks and keys of services/ui/tests/dialogclicks.h.
 */
#ifndef VESTAMO_DESIGN_GARMENTS_TESTS_DIALOGCLICKS_H
#define VESTAMO_DESIGN_GARMENTS_TESTS_DIALOGCLICKS_H

#include <fstream>
#include <sstream>
#include <string>

#include "services/ui/tests/dialogclicks.h"

inline std::string readSource(const char *zName) {
  std::ifstream in(std::string(VESTAMO_SOURCE_DIR) + "/resources/design/" + zName);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

#endif
