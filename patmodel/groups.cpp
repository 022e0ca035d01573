/*
 * groups.cpp: group rings of patterns (see groups.h).
 */
#include "patmodel/groups.h"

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
