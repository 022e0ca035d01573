/*
 * patorient.cpp: owner links of a pattern's records and the orientation rule of outlines
 * (see pattern.h): outlines run counter-clockwise, so that offsets to the left are outward.
 */
#include "geometry/bound.h"
#include "patmodel/annot.h"
#include "patmodel/dims.h"
#include "patmodel/patdoc.h"
#include "patmodel/imageobj.h"
#include "patmodel/patlinks.h"
#include "patmodel/pattern.h"
#include "patmodel/ringcopy.h"
#include "patmodel/ringutil.h"
#include "patmodel/split.h"
#include "platform/toolbox/pstrings.h"
#include "services/ui/alerts.h"
#include "patmodel/objkinds.h"

void setBoundOwner(VertexRec *ring, PatRec **pat) {
  if (!ring) return;
  clearPatSelFree(pat);
  VertexRec *v = ring;
  do {
    v->owner = pat;
    if (v->outEdge) v->outEdge->owner = pat;
    v = v->next;
  } while (v && v != ring);
}

/* The whole split ring is re-owned, not only its ends, and the second ring too: every node of
   a pattern names it as owner; linked copies, annotations and images are re-parented. */
void fixPatOwnerLinks(PatRec **pat) {
  setBoundOwner((*pat)->outline, pat);
  setBoundOwner((*pat)->cutLine, pat);
  if ((*pat)->split) setBoundOwner((*pat)->split->ring, pat);
  setBoundOwner((*pat)->innerPoints, pat);
  for (AttachLinkRec *l = (*pat)->copyLinks; l; l = l->next) (*(PatRec **)l->object)->parent = pat;
  for (AttachLinkRec *l = (*pat)->annotLinks; l; l = l->next) ((AnnotRec *)l->object)->owner = pat;
  for (AttachLinkRec *l = (*pat)->imageLinks; l; l = l->next) ((ImageObjRec *)l->object)->owner = pat;
}

/* An outline whose area is within the rounding of its sum has no orientation to correct: it
   keeps the way it runs, which reversing would only swap for another rounding of the same
   nothing (and a file would not read back as it was written). */
int isPatCcw(PatRec **pat) {
  const VertexRec *first = pat ? (*pat)->outline : nullptr;
  double rounding;
  const double area = ringDoubleAreaErr(first, &rounding);
  return area >= -rounding;
}

/* A pattern shown as its two split parts is left as it is. Otherwise the split line's end
   references are noted as ring positions before the old ring goes, and re-pointed at the
   images of the same edges afterwards. */
int assureCcwise(PatRec **pat) {
  if (!(*pat)->split) (*pat)->attrs &= (uint8_t)~kAttrSplitApplied;
  if (((*pat)->attrs & kAttrSplitApplied) || isPatCcw(pat)) return 1;
  SplitEdgesNote note;
  noteSplitEdges(pat, &note);
  VertexRec *old = (*pat)->outline;
  VertexRec *rev = revBound(old, pat, (*pat)->attrs & kAttrOpen, 1);
  if (!rev) {
    internalMessageC("assure ccwise: revBound failed.");
    return 0;
  }
  /* The image of the old first vertex is the copy's last one. */
  remapPatDims(pat, rev->prev, 1);
  disposeBound(old);
  (*pat)->outline = rev;
  restoreSplitEdges(pat, &note);
  return 1;
}

int assureAllCcwise(PatDoc **doc) {
  for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next) {
    if (!((*p)->attrs & kAttrTestOrient)) continue;
    assureCcwise(p);
    (*p)->attrs &= (uint8_t)~kAttrTestOrient;
  }
  return 1;
}
