/*
 * namelist.cpp: name lists (see namelist.h).
 */
#include "services/util/namelist.h"

#include <string.h>

namespace {
constexpr size_t kFullAt = 251;  /* a name that would pass this length is not added */
constexpr size_t kNoMoreAt = 252;
}  // namespace

void appendNameToList(char *list, const char *name) {
  if (!list || !name || !name[0]) return;
  /* A list handed in without its terminator inside the buffer is cut there first. */
  size_t len = strnlen(list, kNameListBytes - 1);
  list[len] = 0;
  size_t nName = strlen(name);
  if (len + nName > kFullAt) {
    if (len < kNoMoreAt && !strstr(list, "...")) memcpy(list + len, "...", 4);
    return;
  }
  if (strstr(list, name)) return;
  if (len > 0) {
    memcpy(list + len, ", ", 2);
    len += 2;
  }
  memcpy(list + len, name, nName + 1);
}
