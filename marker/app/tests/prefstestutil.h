/*
 * prefstestutil.h: what the preference and dialog tests of the marker shell share: the marker's
 * resource sources and the text of dialog items.
 */
#ifndef VESTAMO_MARKER_APP_TESTS_PREFSTESTUTIL_H
#define VESTAMO_MARKER_APP_TESTS_PREFSTESTUTIL_H

#include <fstream>
#include <sstream>
#include <string>

#include "platform/toolbox/dialogs.h"
#include "services/ui/strutils.h"

namespace prefstest {

/* A resource source of resources/marker. */
inline std::string readSource(const char *name) {
  std::ifstream in(std::string(VESTAMO_SOURCE_DIR) + "/resources/marker/" + name);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

/* String list 1003 of the start-up resources (the rest of that file needs its images). */
inline std::string namesList() {
  std::string all = readSource("startup.txt");
  size_t at = all.find("'STR#' 1003");
  size_t end = all.find("}", at);
  return all.substr(at, end + 1 - at) + "\n";
}

inline std::string itemText(DialogPtr d, short item) {
  Str255 t;
  GetDialogItemText(d, item, t);
  return std::string(reinterpret_cast<const char *>(t) + 1, t[0]);
}

inline void setText(DialogPtr d, short item, const char *s) {
  Str255 t;
  cStrToPStr(s, t);
  SetDialogItemText(d, item, t);
}

}  // namespace prefstest

#endif
