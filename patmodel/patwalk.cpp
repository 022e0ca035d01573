/*
 * patwalk.cpp: the walks over a pattern's nodes and edges, and over a pattern with its linked
 * copies (see patwalk.h).
 */
#include "patmodel/patwalk.h"

#include "geometry/edge.h"
#include "geometry/vertex.h"
#include "patmodel/darts.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/patlinks.h"
#include "patmodel/pattern.h"
#include "platform/toolbox/pstrings.h"
#include "services/ui/alerts.h"


/* The first outline vertex of the first pattern from p on that has one. */
static VertexRec *firstOutlineFrom(PatRec **p) {
  for (; p != nullptr; p = (*p)->next)
    if ((*p)->outline != nullptr) return (*p)->outline;
  return nullptr;
}

VertexRec *nextVertex(VertexRec *v, PatRec **pat) {
  if (v == nullptr) return nullptr;
  PatRec **owner = pat != nullptr ? pat : v->owner;
  if (owner == nullptr) return nullptr;
  VertexRec *split = patSplitRing(owner);
  if (split != nullptr && (v->flags & kVFlagSplitLine)) {
    /* On the split line: its last vertex ends the pattern. */
    if (v->next != nullptr && v->next != split) return v->next;
  } else {
    if (v->next != nullptr && v->next != (*owner)->outline) return v->next;
    if (split != nullptr) return split;
  }
  if (pat != nullptr) return nullptr;
  return firstOutlineFrom((*owner)->next);
}

EdgeRec *nextEdge(EdgeRec *e, PatRec **pat) {
  if (e == nullptr) return nullptr;
  PatRec **owner = pat != nullptr ? pat : e->owner;
  if (owner == nullptr) return nullptr;
  VertexRec *split = patSplitRing(owner);
  if (split != nullptr && (e->flags & kEFlagSplitLine)) {
    /* The split line is open: the edge that closes its ring back to the first vertex is not
       part of it. */
    if (e->end != split && e->next != nullptr && e->next->end != split) return e->next;
  } else {
    if (e->end != (*owner)->outline && e->next != nullptr) return e->next;
    if (split != nullptr && split->outEdge != nullptr && split->outEdge->end != split)
      return split->outEdge;
  }
  if (pat != nullptr) return nullptr;
  VertexRec *v = firstOutlineFrom((*owner)->next);
  return v != nullptr ? v->outEdge : nullptr;
}

VertexRec *firstPatPoint(PatRec **pat) {
  if (pat != nullptr) return (*pat)->innerPoints;
  if (gCurPatDoc == nullptr) return nullptr;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p != nullptr; p = (*p)->next)
    if ((*p)->innerPoints != nullptr) return (*p)->innerPoints;
  return nullptr;
}

static DartRec *firstDartFrom(PatRec **p) {
  for (; p != nullptr; p = (*p)->next)
    if ((*p)->darts != nullptr) return (*p)->darts;
  return nullptr;
}

DartRec *firstDart(PatRec **pat) {
  if (pat != nullptr) return (*pat)->darts;
  return gCurPatDoc != nullptr ? firstDartFrom((*gCurPatDoc)->firstPat) : nullptr;
}

DartRec *nextDart(DartRec *d, PatRec **pat) {
  if (d == nullptr) return nullptr;
  if (d->next != nullptr || pat != nullptr) return d->next;
  PatRec **owner = d->tip != nullptr ? d->tip->owner : nullptr;
  return owner != nullptr ? firstDartFrom((*owner)->next) : nullptr;
}

VertexRec *nextPatPoint(VertexRec *p, PatRec **pat) {
  if (p == nullptr) return nullptr;
  PatRec **owner = pat != nullptr ? pat : p->owner;
  if (owner == nullptr) return nullptr;
  if (p->next != nullptr && p->next != (*owner)->innerPoints) return p->next;
  if (pat != nullptr) return nullptr;
  for (PatRec **q = (*owner)->next; q != nullptr; q = (*q)->next)
    if ((*q)->innerPoints != nullptr) return (*q)->innerPoints;
  return nullptr;
}

/* The copies are reached through the owner's copy list. The next link is read before the
   callback runs, so a callback that changes the copy it is given cannot break the walk. */

int forEachPatNode(PatRec **pat, int stopOnFalse, int (*callback)(VertexRec *node)) {
  if (pat == nullptr) return 0;
  for (VertexRec *v = (*pat)->outline; v != nullptr; v = nextVertex(v, pat))
    if (!callback(v) && stopOnFalse) return 0;
  for (VertexRec *p = (*pat)->innerPoints; p != nullptr; p = nextPatPoint(p, pat))
    if (!callback(p) && stopOnFalse) return 0;
  for (AttachLinkRec *l = (*pat)->copyLinks; l != nullptr;) {
    AttachLinkRec *next = l->next;
    if (!forEachPatNode((PatRec **)l->object, stopOnFalse, callback) && stopOnFalse) return 0;
    l = next;
  }
  return 1;
}

/* annotProc on each annotation attached to pat; the next link is read first, so the callback
   may detach the one it is given. */
static void walkAnnots(PatRec **pat, void (*annotProc)(AnnotRec *)) {
  if (annotProc == nullptr) return;
  for (AttachLinkRec *l = (*pat)->annotLinks; l != nullptr;) {
    AttachLinkRec *next = l->next;
    annotProc((AnnotRec *)l->object);
    l = next;
  }
}

/* patProc on each linked copy of pat, in the order of the copy list. */
static void walkCopies(PatRec **pat, int (*patProc)(PatRec **pat)) {
  for (AttachLinkRec *l = (*pat)->copyLinks; l != nullptr;) {
    AttachLinkRec *next = l->next;
    patProc((PatRec **)l->object);
    l = next;
  }
}

int forPatAndCopies(PatRec **pat, int (*patProc)(PatRec **pat), void (*annotProc)(AnnotRec *)) {
  int result = patProc(pat);
  walkCopies(pat, patProc);
  walkAnnots(pat, annotProc);
  return result;
}

int forEachRingNode(VertexRec *ring, int stopOnFalse, int (*callback)(VertexRec *node)) {
  if (ring == nullptr) return 1;
  VertexRec *v = ring;
  do {
    VertexRec *next = v->next;  /* read first: the callback may change v's links */
    if (!callback(v) && stopOnFalse) return 0;
    v = next;
  } while (v != nullptr && v != ring);
  return 1;
}

int forEachPatEdge(PatRec **pat, int stopOnFalse, int (*callback)(EdgeRec *edge)) {
  if (pat == nullptr) return 0;
  for (VertexRec *v = (*pat)->outline; v != nullptr; v = nextVertex(v, pat))
    if (v->outEdge != nullptr && !callback(v->outEdge) && stopOnFalse) return 0;
  for (AttachLinkRec *l = (*pat)->copyLinks; l != nullptr;) {
    AttachLinkRec *next = l->next;
    if (!forEachPatEdge((PatRec **)l->object, stopOnFalse, callback) && stopOnFalse) return 0;
    l = next;
  }
  return 1;
}

void forPatAndCopiesNoResult(PatRec **pat, int (*patProc)(PatRec **pat),
                             void (*annotProc)(AnnotRec *)) {
  if (patProc != nullptr) {
    patProc(pat);
    walkCopies(pat, patProc);
  }
  walkAnnots(pat, annotProc);
}
