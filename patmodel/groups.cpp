/*
 * groups.cpp: group rings of patterns (see groups.h).
 */
#include "patmodel/groups.h"

#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"

void removePatFromGroup(PatRec **pat) {
  PatRec **next = (*pat)->groupNext;
  if (!next) return;
  PatRec **p = next;
  while ((*p)->groupNext && (*p)->groupNext != pat) p = (*p)->groupNext;
  /* A ring of two leaves the other pattern alone, so it is ungrouped too. */
  (*p)->groupNext = (p == next && (*next)->groupNext == pat) ? nullptr : next;
  (*pat)->groupNext = nullptr;
}

int selectWholeGroups(void) {
  if (gCurPatDoc == nullptr) return 0;
  int any = 0;
  long count = 0;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p != nullptr; p = (*p)->next) count++;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p != nullptr; p = (*p)->next) {
    if ((*p)->groupNext == nullptr || !isPatSelected(p, 1)) continue;
    /* The ring is walked from the selected member until it comes back, breaks off or has
       taken more steps than there are patterns (a damaged ring). */
    long steps = 0;
    for (PatRec **q = (*p)->groupNext; q != nullptr && q != p && steps++ < count; q = (*q)->groupNext)
      if (!isPatSelected(q, 1) && selectPat(q, 1)) any = 1;
  }
  return any;
}
