/*
 * savedstate.cpp: putting a saved state on view and back (see savedstate.h).
 *
 * While a state is on view its lists are the document's lists, and the document's own lists
 * wait in the stash; every other routine works on the heads without knowing which is shown.
 */
#include "patmodel/savedstate.h"

#include "patmodel/patdoc.h"

static bool isStateIndex(const PatDoc *d, int i) { return i >= 0 && i < d->savedStateCount; }

int switchShownState(int newIndex, int writeBackIndex) {
  PatDoc *d = *gCurPatDoc;
  DocObjLists *lists = *d->objLists;
  if (newIndex != -1 && !isStateIndex(d, newIndex)) return 0;
  if (writeBackIndex != -1 && !isStateIndex(d, writeBackIndex)) return 0;
  if (newIndex == -1) {
    /* The own content on view already: there is no stash to take back, and writing its heads
       into a state would give one list two owners. */
    if (d->shownState == -1) return 1;
    if (writeBackIndex != -1) {
      SavedStateRec *s = &d->savedStates[writeBackIndex];
      s->pats = d->firstPat;
      s->annots = lists->annots;
      s->images = lists->images;
    }
    d->firstPat = d->stashPats;
    lists->annots = d->stashAnnots;
    lists->images = d->stashImages;
    lists->constrLines = d->stashConstrLines;
    d->stashPats = nullptr;
    d->stashAnnots = nullptr;
    d->stashImages = nullptr;
    d->stashConstrLines = nullptr;
  } else {
    if (d->shownState == -1) {
      d->stashPats = d->firstPat;
      d->stashAnnots = lists->annots;
      d->stashImages = lists->images;
      d->stashConstrLines = lists->constrLines;
    }
    const SavedStateRec *s = &d->savedStates[newIndex];
    d->firstPat = s->pats;
    lists->annots = s->annots;
    lists->images = s->images;
    lists->constrLines = nullptr;
  }
  d->shownState = newIndex;
  return 1;
}

void savedStateName(PatDoc **, int n, unsigned char *name) {
  char digits[16];
  int len = 0;
  unsigned value = (unsigned)(n < 0 ? 0 : n) + 1;
  do {
    digits[len++] = (char)('0' + value % 10);
    value /= 10;
  } while (value && len < (int)sizeof(digits));
  name[0] = (unsigned char)len;
  for (int i = 0; i < len; i++) name[1 + i] = (unsigned char)digits[len - 1 - i];
}
