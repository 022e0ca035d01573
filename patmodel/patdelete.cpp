/*
 * patdelete.cpp: deleting patterns and the selected vertices of outlines (see pattern.h).
 */
#include <unordered_set>

#include "geometry/bound.h"
#include "geometry/edge.h"
#include "geometry/ringedit.h"
#include "geometry/vertex.h"
#include "patmodel/annot.h"
#include "patmodel/dims.h"
#include "patmodel/imageobj.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/patlinks.h"
#include "patmodel/pattern.h"
#include "patmodel/split.h"
#include "platform/toolbox/tbtime.h"
#include "services/ui/beeps.h"

/* Explanations of the refusals (beep string list) */
enum {
  kBeepTooFewClosed = 13, kBeepSplitEnd = 44, kBeepDartVertex = 47, kBeepLocked = 55,
  kBeepTooFewOpen = 61, kBeepStrayAttachment = 69
};

/* Takes a copy out of its parent's copy list; it is a free pattern afterwards. */
static void unlinkFromParent(PatRec **pat) {
  if (!((*pat)->attrs & kAttrLinkedCopy) || !(*pat)->parent) return;
  for (AttachLinkRec **l = &(*(*pat)->parent)->copyLinks; *l; l = &(*l)->next)
    if ((*l)->object == pat) {
      AttachLinkRec *gone = *l;
      *l = gone->next;
      gone->next = nullptr;
      disposeAttachLinkList(gone);
      break;
    }
  (*pat)->attrs &= (uint8_t)~kAttrLinkedCopy;
  (*pat)->parent = nullptr;
}

/* Before a pattern is freed on its own, the links that name it go: a copy is taken out of its
   parent's copy list, and copies that outlive their parent become free patterns, so that no
   link or parent reference names a freed pattern. */
static void unhookPat(PatRec **pat) {
  unlinkFromParent(pat);
  for (AttachLinkRec *l = (*pat)->copyLinks; l; l = l->next) {
    PatRec **copy = (PatRec **)l->object;
    (*copy)->attrs &= (uint8_t)~kAttrLinkedCopy;
    (*copy)->parent = nullptr;
  }
  /* Annotations and images still attached stay in the document, anchored to nothing. */
  for (AttachLinkRec *l = (*pat)->annotLinks; l; l = l->next) {
    AnnotRec *annot = (AnnotRec *)l->object;
    annot->flags &= (uint16_t)~kAnnotAttached;
    annot->owner = nullptr;
  }
  for (AttachLinkRec *l = (*pat)->imageLinks; l; l = l->next) {
    ImageObjRec *image = (ImageObjRec *)l->object;
    image->flags &= (uint16_t)~kImageAttached;
    image->owner = nullptr;
  }
}

/* A pattern that is not in the current list is left alone. */
void deletePat(PatRec **pat, int withOwned) {
  bool listed = false;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p && !listed; p = (*p)->next) listed = p == pat;
  if (!listed) return;
  /* Deleting the attachments changes the list (copies are patterns of it), so the pattern is
     looked up again afterwards. */
  if (withOwned) deleteAllAttachments(pat);
  for (PatRec ***link = &(*gCurPatDoc)->firstPat; *link; link = &(**link)->next)
    if (*link == pat) {
      *link = (*pat)->next;
      unhookPat(pat);
      disposePat(pat);
      return;
    }
}

void deletePatsOfList(PatRec **const *pats, long n) {
  if (n <= 0 || !gCurPatDoc) return;
  std::unordered_set<PatRec **> gone(pats, pats + n);
  for (PatRec ***link = &(*gCurPatDoc)->firstPat; *link;) {
    PatRec **pat = *link;
    if (!gone.count(pat)) {
      link = &(*pat)->next;
      continue;
    }
    *link = (*pat)->next;
    unhookPat(pat);
    disposePat(pat);
  }
}

PatRec **deleteFirstPat(PatRec **first, int withOwned) {
  if (withOwned) deleteAllAttachments(first);
  PatRec **next = (*first)->next;  /* read after the copies went: one may have followed */
  unhookPat(first);
  disposePat(first);
  return next;
}

PatRec **deleteNextPat(PatRec **pat, int withOwned) {
  PatRec **gone = (*pat)->next;
  if (!gone) return pat;
  /* pat is the caller's place in the list: when it is one of the copies that would go with
     the next pattern, it stays, as a free pattern. */
  if (withOwned && (*pat)->parent == gone) unlinkFromParent(pat);
  (*pat)->next = deleteFirstPat(gone, withOwned);
  return pat;
}

int deleteSelectedPats(PatRec **first) {
  if (!first) return 0;
  /* Copies and attachments go with their owners; a selected one whose owner stays is kept. */
  if (deselectStrayAttachments()) beepWithMessage(kBeepStrayAttachment);
  unlockAttachmentsOfSelected();
  selectAttachmentsOfSelected();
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

static long countUnselected(const VertexRec *ring) {
  long n = 0;
  if (!ring) return 0;
  const VertexRec *v = ring;
  do {
    if (!isVertexSelected(v, 1)) n++;
    v = v->next;
  } while (v != ring);
  return n;
}

static bool ringHasSelected(const VertexRec *ring) {
  return ring && countUnselected(ring) < countVertices(ring);
}

/* A selected outline vertex whose incoming or outgoing edge carries an end of a split line.
   A hidden split is guarded too: its end references must never name a freed edge. */
static bool splitEdgeVertexSelected(PatRec **pat) {
  const SplitRec *s = (*pat)->split;
  const VertexRec *v = (*pat)->outline;
  do {
    if (isVertexSelected(v, 1)) {
      const EdgeRec *in = v->inEdge, *out = v->outEdge;
      if (in == s->startEdge || in == s->endEdge || out == s->startEdge || out == s->endEdge)
        return true;
    }
    v = v->next;
  } while (v != (*pat)->outline);
  return false;
}

/* The refusal explanation, or 0 when the outline may lose its selected vertices. The vertices
   of the split line count among those that stay. */
static int canDeleteSelectedVertices(PatRec **pat) {
  if ((*pat)->attrs & kAttrLocked) return kBeepLocked;
  long unselected = countUnselected((*pat)->outline);
  if (patHasSplit(pat)) unselected += countUnselected((*pat)->split->ring);
  bool open = (*pat)->attrs & kAttrOpen;
  if (open && unselected < 2) return kBeepTooFewOpen;
  if (!open && unselected < 3) return kBeepTooFewClosed;
  if (dartHasSelectedVertex(pat)) return kBeepDartVertex;
  if (patHasSplit(pat) && splitEndSelected(pat)) return kBeepSplitEnd;
  if ((*pat)->split && splitEdgeVertexSelected(pat)) return kBeepSplitEnd;
  return 0;
}

/* The split line may lose its selected vertices: the pattern is not locked and neither the
   line's ends nor the outline vertices at them are selected. */
static int canDeleteSelectedSplitVertices(PatRec **pat) {
  if ((*pat)->attrs & kAttrLocked) return kBeepLocked;
  if (splitEndSelected(pat)) return kBeepSplitEnd;
  return 0;
}

/* Outline or split-line vertices in selection 1. */
static bool hasSelectedVertex(PatRec **pat) {
  return ringHasSelected((*pat)->outline) ||
         (patHasSplit(pat) && ringHasSelected((*pat)->split->ring));
}

/* Removes every selected vertex of the ring that *first starts (moving *first on when its
   vertex goes); with gaps set, returns whether a gap edge took part, so that the caller can
   move the outline's start behind the gap again. */
static bool removeSelectedRingVertices(PatRec **pat, VertexRec **first, bool gaps, uint32_t now) {
  bool gap = false;
  long n = countVertices(*first);
  VertexRec *v = *first;
  for (long i = 0; i < n; i++) {
    VertexRec *next = v->next;
    if (isVertexSelected(v, 1)) {
      EdgeRec *in = v->inEdge, *out = v->outEdge;
      bool wasSelP = isVertexSelected(v->prev, 1), wasSelN = isVertexSelected(v->next, 1);
      if (v == *first) *first = v->prev;
      if (unlinkVertex(v, nullptr)) {
        if (gaps && ((in->edgeFlags | out->edgeFlags) & kEdgeGap)) {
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
    if (((*p)->status & kStatusSel1) || !(*p)->outline || !hasSelectedVertex(p)) continue;
    int refusal = canDeleteSelectedVertices(p);
    if (refusal) {
      beepWithMessage((short)refusal);
      continue;
    }
    if (ringHasSelected((*p)->outline)) {
      any = 1;
      if (removeSelectedRingVertices(p, &(*p)->outline, true, now)) {
        VertexRec *v = (*p)->outline;
        while (!(v->inEdge->edgeFlags & kEdgeGap)) v = v->next;
        (*p)->outline = v;
      }
    }
    if (patHasSplit(p) && ringHasSelected((*p)->split->ring)) {
      refusal = canDeleteSelectedSplitVertices(p);
      if (refusal) {
        beepWithMessage((short)refusal);
        continue;
      }
      any = 1;
      removeSelectedRingVertices(p, &(*p)->split->ring, false, now);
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
    removeDimsAtVertex(v);  /* no measurement may name a freed vertex */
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
