/*
 * split.cpp: provisional split-line questions (see split.h).
 */
#include "patmodel/split.h"

#include "patmodel/pattern.h"
#include "shell/ui/alerts.h"

static const unsigned char kNoSplitRecord[] = "\x2A" "isPatSplitHidden: split records not built";
static_assert(sizeof kNoSplitRecord == 0x2A + 2, "length byte of kNoSplitRecord");

int isPatSplitHidden(PatRec **pat) {
  if (!pat || !(*pat)->split) return 0;
  internalMessage(kNoSplitRecord);
  return 0;
}
