/*
 * patdelete.cpp: deleting patterns and the selected vertices of outlines (see pattern.h).
 */
#include "geometry/bound.h"
#include "geometry/edge.h"
#include "geometry/ringedit.h"
#include "geometry/vertex.h"
#include "patmodel/darts.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "platform/toolbox/tbtime.h"
#include "shell/ui/beeps.h"

/* Explanations of the refusals (beep string list) */
enum {
  kBeepTooFewClosed = 13, kBeepSplitEnd = 44, kBeepDartVertex = 47, kBeepLocked = 55,
  kBeepTooFewOpen = 61
};

/* Attachments (linked copies, annotations, images) come with the link module; until then no
   pattern has any, so withOwned has nothing more to delete. */
void deletePat(PatRec **pat, int withOwned) {
  (void)withOwned;
  for (PatRec ***link = &(*gCurPatDoc)->firstPat; *link; link = &(**link)->next)
    if (*link == pat) {
      *link = (*pat)->next;
      disposePat(pat);
      return;
    }
}

PatRec **deleteFirstPat(PatRec **first, int withOwned) {
  PatRec **next = (*first)->next;
  (void)withOwned;
  disposePat(first);
  return next;
}

PatRec **deleteNextPat(PatRec **pat, int withOwned) {
  PatRec **gone = (*pat)->next;
  if (gone) (*pat)->next = deleteFirstPat(gone, withOwned);
  return pat;
}

int deleteSelectedPats(PatRec **first) {
  if (!first) return 0;
  int any = 0;
  while (first && ((*first)->status & kStatusSel1)) {
    first = deleteFirstPat(first, 0);
    any = 1;
  }
  (*gCurPatDoc)->firstPat = first;
  for (PatRec **p = first; p && (*p)->next;) {
    if ((*(*p)->next)->status & kStatusSel1) {
      deleteNextPat(p, 0);
      any = 1;
    } else {
      p = (*p)->next;
    }
  }
  return any;
}

static bool isSel1(const VertexRec *v) { return v->flags & kVFlagSel1; }

/* The refusal explanation, or 0 when the outline may lose its selected vertices. The split
   line comes with the split module; until then no pattern has one to guard. */
static int canDeleteSelectedVertices(PatRec **pat) {
  if ((*pat)->attrs & kAttrLocked) return kBeepLocked;
  long unselected = 0;
  VertexRec *v = (*pat)->outline;
  do {
    if (!isSel1(v)) unselected++;
    v = v->next;
  } while (v != (*pat)->outline);
  bool open = (*pat)->attrs & kAttrOpen;
  if (open && unselected < 2) return kBeepTooFewOpen;
  if (!open && unselected < 3) return kBeepTooFewClosed;
  for (const DartRec *d = (*pat)->darts; d; d = d->next)
    if (!(d->flags & kDartHidden) && dartHasVertexIn(d, kVFlagSel1)) return kBeepDartVertex;
  return 0;
}

static bool hasSelectedVertex(PatRec **pat) {
  VertexRec *v = (*pat)->outline;
  if (!v) return false;
  do {
    if (isSel1(v)) return true;
    v = v->next;
  } while (v != (*pat)->outline);
  return false;
}

/* Removes every selected vertex of the pattern's outline; returns whether a gap edge took
   part, so that the caller can move the outline's start behind the gap again. */
static bool removeSelectedOutlineVertices(PatRec **pat, uint32_t now) {
  bool gap = false;
  long n = countVertices((*pat)->outline);
  VertexRec *v = (*pat)->outline;
  for (long i = 0; i < n; i++) {
    VertexRec *next = v->next;
    if (isSel1(v)) {
      EdgeRec *in = v->inEdge, *out = v->outEdge;
      bool wasSelP = isSel1(v->prev), wasSelN = isSel1(v->next);
      if (v == (*pat)->outline) (*pat)->outline = v->prev;
      if (unlinkVertex(v, nullptr)) {
        if ((in->edgeFlags | out->edgeFlags) & kEdgeGap) {
          v->prev->outEdge->edgeFlags |= kEdgeGap;
          gap = true;
        }
        if (!wasSelP) next->prev->flags &= (uint16_t)~(kVFlagSel1 | kVFlagMark);
        if (!wasSelN) next->flags &= (uint16_t)~(kVFlagSel1 | kVFlagMark);
        disposeEdge(in);
        disposeEdge(out);
        disposeVertex(v);
        (*pat)->status |= kStatusRgnStale;
        (*pat)->modTime = now;
      }
    }
    v = next;
  }
  return gap;
}

int deleteSelectedVertices(PatDoc **doc) {
  uint32_t now;
  GetDateTime(&now);
  int any = 0;
  for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next) {
    if (((*p)->status & kStatusSel1) || !hasSelectedVertex(p)) continue;
    int refusal = canDeleteSelectedVertices(p);
    if (refusal) {
      beepWithMessage((short)refusal);
      continue;
    }
    any = 1;
    if (removeSelectedOutlineVertices(p, now)) {
      VertexRec *v = (*p)->outline;
      while (!(v->inEdge->edgeFlags & kEdgeGap)) v = v->next;
      (*p)->outline = v;
    }
  }
  return any;
}

void removeVerticesBetween(VertexRec *a, VertexRec *b) {
  if (a->next == b) {
    disposeEdgeCurve(a->outEdge);
    a->outEdge->curveType = kCurveLine;
    return;
  }
  EdgeRec *keep = b->inEdge;
  for (VertexRec *v = a->next; v != b;) {
    VertexRec *next = v->next;
    disposeEdge(v->inEdge);
    disposeVertex(v);
    v = next;
  }
  disposeEdgeCurve(keep);
  keep->curveType = kCurveLine;
  keep->start = a;
  keep->prev = a->inEdge;
  a->inEdge->next = keep;
  a->outEdge = keep;
  a->next = b;
  b->prev = a;
  if (a->owner) (*a->owner)->outline = a;
}
