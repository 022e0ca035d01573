/*
 * patorient.cpp: owner links of a pattern's records and the orientation rule of outlines
 * (see pattern.h): outlines run counter-clockwise, so that offsets to the left are outward.
 */
#include "geometry/bound.h"
#include "patmodel/dims.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/ringcopy.h"
#include "patmodel/ringutil.h"
#include "platform/toolbox/pstrings.h"
#include "shell/ui/alerts.h"

void setBoundOwner(VertexRec *ring, PatRec **pat) {
  if (!ring) return;
  VertexRec *v = ring;
  do {
    v->owner = pat;
    if (v->outEdge) v->outEdge->owner = pat;
    v = v->next;
  } while (v && v != ring);
}

/* The split line, linked copies and attachments come with their modules. */
void fixPatOwnerLinks(PatRec **pat) {
  setBoundOwner((*pat)->outline, pat);
  setBoundOwner((*pat)->innerPoints, pat);
}

int isPatCcw(PatRec **pat) { return calcPatArea(pat) >= 0.0; }

/* The split line's end references are re-pointed by the split module once it exists; until
   then no pattern has a split, so there is nothing to carry over. */
int assureCcwise(PatRec **pat) {
  if (!(*pat)->split) (*pat)->attrs &= (uint8_t)~kAttrSplitApplied;
  if (((*pat)->attrs & kAttrSplitApplied) || isPatCcw(pat)) return 1;
  VertexRec *old = (*pat)->outline;
  VertexRec *rev = revBound(old, pat, (*pat)->attrs & kAttrOpen, 1);
  if (!rev) {
    Str255 text;
    CopyCStringToPascal("assure ccwise: revBound failed.", text);
    internalMessage(text);
    return 0;
  }
  /* The image of the old first vertex is the copy's last one. */
  remapPatDims(pat, rev->prev, 1);
  disposeBound(old);
  (*pat)->outline = rev;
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
