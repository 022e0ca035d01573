/*
 * altsets.cpp: provisional switching of grade-rule sets (see altsets.h).
 */
#include "patmodel/altsets.h"

#include "platform/toolbox/pstrings.h"
#include "shell/ui/alerts.h"

int switchNodeSet(int32_t from, int32_t to, VertexRec *) {
  if (from == to) return 1;
  internalMessageC("switchNodeSet: alternate grade sets not supported yet");
  return 0;
}
