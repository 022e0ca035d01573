/*
 * patorder.cpp: the drawing order of the current document's patterns (see pattern.h).
 *
 * The list runs from back to front: moving a pattern to the front moves it towards the end.
 */
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"

static PatRec ***firstLink(void) { return &(*gCurPatDoc)->firstPat; }

static bool isLocked(PatRec **p) { return (*p)->attrs & kAttrLocked; }

/* Takes pat out of the list; the link that pointed at it, or nil when it was not there. */
static PatRec ***unlinkPat(PatRec **pat) {
  for (PatRec ***link = firstLink(); *link; link = &(**link)->next)
    if (*link == pat) {
      *link = (*pat)->next;
      (*pat)->next = nullptr;
      return link;
    }
  return nullptr;
}

int bringPatToFront(PatRec **pat) {
  PatRec **first = *firstLink();
  if (!first || !(*first)->next || isLocked((*first)->next)) return 0;
  if (!(*pat)->next) return 0;  /* already last */
  PatRec ***link = unlinkPat(pat);
  if (!link) return 0;
  /* Forward from its old place up to the first locked pattern, or to the end. */
  while (*link && !isLocked(*link)) link = &(**link)->next;
  (*pat)->next = *link;
  *link = pat;
  return 1;
}

int sendPatToBack(PatRec **pat) {
  PatRec **first = *firstLink();
  if (!first || !(*first)->next || first == pat) return 0;
  if (!unlinkPat(pat)) return 0;
  (*pat)->next = *firstLink();
  *firstLink() = pat;
  return 1;
}

void movePatAfter(PatRec **pat, PatRec **after) {
  if (!*firstLink() || !pat || !after || pat == after) return;
  if (!unlinkPat(pat)) return;
  (*pat)->next = (*after)->next;
  (*after)->next = pat;
}

void swapFirstTwoPats(void) {
  PatRec **a = *firstLink();
  PatRec **b = (*a)->next;
  (*a)->next = (*b)->next;
  (*b)->next = a;
  *firstLink() = b;
}

void moveFirstPatBehindThird(void) {
  PatRec **a = *firstLink();
  if (!a || !(*a)->next || !(*(*a)->next)->next || !(*(*(*a)->next)->next)->next) return;
  PatRec **third = (*(*a)->next)->next;
  *firstLink() = (*a)->next;
  (*a)->next = (*third)->next;
  (*third)->next = a;
}
