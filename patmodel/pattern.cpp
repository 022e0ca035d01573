/*
 * pattern.cpp: making, disposing, naming and finding patterns (see pattern.h).
 */
#include "patmodel/pattern.h"

#include <stdio.h>
#include <string.h>

#include <initializer_list>

#include "geometry/bound.h"
#include "geometry/boundcheck.h"
#include "patmodel/darts.h"
#include "patmodel/dims.h"
#include "patmodel/grainline.h"
#include "patmodel/groups.h"
#include "patmodel/innerpts.h"
#include "patmodel/patattrs.h"
#include "patmodel/patdoc.h"
#include "patmodel/patlinks.h"
#include "patmodel/sizelist.h"
#include "patmodel/split.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/polygons.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/regions.h"
#include "services/prefs/newdocprefs.h"
#include "services/ui/memfail.h"
#include "services/util/chartables.h"

/* ---- Creation and disposal ---- */

PatRec **newPat(void) {
  PatRec **pat = (PatRec **)NewHandleClear(sizeof(PatRec));
  if (allocFailed(pat)) return nullptr;
  /* The size list is the only other block; make it before the id is taken, so a failure
     frees the record and uses up no id. */
  SizeListRec *sizes = newSizeList();
  if (!sizes) {
    DisposeHandle((Handle)pat);
    return nullptr;
  }
  PatRec *p = *pat;
  p->sizeList = sizes;
  p->rotCos = 1.0;
  p->id = (*gCurPatDoc)->nextPatId++;
  setDefaultPatName(pat);
  if (gNewPatOption) (*pat)->seamMode |= kSeamExchanged;
  (*pat)->seamMode |= kSeamFollows;
  (*pat)->upkeep |= kUpkeepPolyStale;
  stampPatTimes(pat);
  setPatColor(pat, -1, &gPatColor);
  return pat;
}

void disposePat(PatRec **pat) {
  if (!pat) return;
  PatRec *p = *pat;
  disposeBound(p->outline);
  disposeBound(p->cutLine);
  DisposeRgn(p->region);
  KillPoly(p->polygon);
  disposeGradedBoundList(p->gradedBounds);
  disposePatSplit(p->split);
  disposeVertexRing(p->innerPoints);
  DisposePtr(p->name);
  disposeDimList(p->dims);
  disposeDartList(p->darts);
  disposeDartList(p->cutDarts);
  disposeAttachLinkList(p->copyLinks);
  disposeAttachLinkList(p->annotLinks);
  disposeAttachLinkList(p->imageLinks);
  disposeSizeList(p->sizeList);
  disposePatInfoBlock(pat);
  removeFromGroup(pat);
  DisposeHandle((Handle)pat);
}

void disposePatList(PatRec **first, int withProgress) {
  (void)withProgress;  /* the busy cursor comes with the shell's cursors */
  while (first) {
    PatRec **next = (*first)->next;
    disposePat(first);
    first = next;
  }
}

int addPatWithBound(PatDoc **doc, PatRec **pat, VertexRec *ring, int open) {
  if (!ring) {
    disposePat(pat);
    return 0;
  }
  (*pat)->outline = ring;
  setBoundOwner(ring, pat);
  (*pat)->status |= kStatusSel1;
  if (open) {
    (*pat)->attrs |= kAttrOpen;
    ring->inEdge->edgeFlags |= kEdgeGap;
  }
  if (!updatePatAfterEdit(pat)) {
    disposePat(pat);
    return 0;
  }
  calcPatGrainLine(doc, pat);
  (*pat)->next = (*doc)->firstPat;
  (*doc)->firstPat = pat;
  return 1;
}

int makePatFromPoints(PatDoc **doc, long count, Handle points, int open) {
  PatRec **pat = newPat();
  if (!pat) return 0;
  if (!addPatWithBound(doc, pat, makeBoundFromPts(pat, count, points), open)) return 0;
  /* A new piece that cannot be made is refused; nothing of the document is lost. */
  if (!tryAddPatRefPoint(pat)) {
    /* addPatWithBound put it at the head of the list. */
    (*doc)->firstPat = (*pat)->next;
    disposePat(pat);
    return 0;
  }
  return 1;
}

/* ---- Naming ---- */

void makeDefaultPatName(int32_t id, StringPtr buffer) {
  Str255 name;
  memcpy(name, (*gCurPatDoc)->fileInfo.name, sizeof(Str255));
  int n = name[0];
  static const char kExt[] = ".PAT";
  if (n >= 4) {
    bool ends = true;
    for (int i = 0; i < 4; i++) {
      char c = (char)name[n - 3 + i];
      if (c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
      ends &= c == kExt[i];
    }
    if (ends) n -= 4;
  }
  /* A saved document's name came from the host's file system; pattern names are kept in the
     files' character set. */
  if ((*gCurPatDoc)->fileInfo.dirID != 0) translateChars(n, name + 1, kToFileChars);
  char text[300];
  snprintf(text, sizeof text, "%.*s_%ld", n, (const char *)name + 1, (long)id);
  CopyCStringToPascal(text, buffer);
}

static void replacePatName(PatRec **pat, const char *text) {
  size_t n = strlen(text) + 1;
  char *name = NewPtr((Size)n);
  if (allocFailed(name)) return;
  memcpy(name, text, n);
  DisposePtr((*pat)->name);
  (*pat)->name = name;
}

void setDefaultPatName(PatRec **pat) {
  Str255 pname;
  char cname[256];
  makeDefaultPatName((*pat)->id, pname);
  CopyPascalStringToC(pname, cname);
  replacePatName(pat, cname);
}

void appendPatName(PatRec **pat, const char *suffix) {
  if (!suffix) return;
  const char *old = (*pat)->name ? (*pat)->name : "";
  size_t n = strlen(old) + 1 + strlen(suffix) + 1;
  char *name = NewPtr((Size)n);
  if (allocFailed(name)) return;
  snprintf(name, n, "%s_%s", old, suffix);
  DisposePtr((*pat)->name);
  (*pat)->name = name;
}

/* ---- Lookup ---- */

int isPatVisible(PatRec **pat) { return !((*pat)->status & kStatusHidden); }

PatRec **findOtherPatByName(const char *name, PatDoc **doc, PatRec **except) {
  for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next)
    if (p != except && isPatVisible(p) && (*p)->name && strcmp((*p)->name, name) == 0) return p;
  return nullptr;
}

PatRec **findPatByName(const char *name, PatDoc **doc) {
  return findOtherPatByName(name, doc, nullptr);
}

PatRec **findPatByID(int32_t id, PatDoc **doc) {
  for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next)
    if (isPatVisible(p) && (*p)->id == id) return p;
  return nullptr;
}

/* ---- Consistency ---- */

static bool ringOwnedBy(const VertexRec *first, PatRec **pat) {
  if (!first) return true;
  const VertexRec *v = first;
  do {
    if (v->owner != pat || (v->outEdge && v->outEdge->owner != pat)) return false;
    v = v->next;
  } while (v && v != first);
  return v == first;
}

/* Links to copy in parent's copy list (only used as part of an assert() statement). */
static long countCopyLinksTo(PatRec **parent, PatRec **copy) {
  long n = 0;
  for (const AttachLinkRec *l = (*parent)->copyLinks; l; l = l->next)
    if (l->object == copy) n++;
  return n;
}

/* e is the outgoing edge of a vertex of ring. */
static bool ringHasEdge(const VertexRec *ring, const EdgeRec *e) {
  if (!ring) return false;
  const VertexRec *v = ring;
  do {
    if (v->outEdge == e) return true;
    v = v->next;
  } while (v != ring);
  return false;
}

/* The split ring is whole and marked, and both its ends stand on edges of the sew line (which
   is in cutLine while the rings are exchanged). */
static bool checkPatSplit(PatRec **pat) {
  const SplitRec *s = (*pat)->split;
  if (!s->ring || !checkBound(s->ring)) return false;
  const VertexRec *v = s->ring;
  do {
    if (!(v->flags & kVFlagSplitLine) || !(v->outEdge->flags & kEFlagSplitLine)) return false;
    v = v->next;
  } while (v != s->ring);
  for (const EdgeRec *e : {s->startEdge, s->endEdge})
    if (!ringHasEdge((*pat)->outline, e) && !ringHasEdge((*pat)->cutLine, e)) return false;
  return true;
}

/* Every copy link of pat names a linked copy whose parent is pat. */
static bool copyLinksPointBack(PatRec **pat) {
  for (const AttachLinkRec *l = (*pat)->copyLinks; l; l = l->next) {
    PatRec **copy = (PatRec **)l->object;
    if (!copy || !((*copy)->attrs & kAttrLinkedCopy) || (*copy)->parent != pat) return false;
  }
  return true;
}

bool checkPatList(PatRec **first) {
  long n = 0;
  for (PatRec **p = first; p; p = (*p)->next) {
    if (++n > kCheckMaxVertices) return false;  /* a list that loops */
    if ((*p)->outline && !checkBound((*p)->outline)) return false;
    if (!ringOwnedBy((*p)->outline, p) || !ringOwnedBy((*p)->cutLine, p)) return false;
    if (!ringOwnedBy((*p)->innerPoints, p)) return false;
    if ((*p)->cutLine && !checkBound((*p)->cutLine)) return false;
    if ((*p)->split && (!ringOwnedBy((*p)->split->ring, p) || !checkPatSplit(p))) return false;
    if (!copyLinksPointBack(p)) return false;
    if (((*p)->attrs & kAttrLinkedCopy) && !(*p)->parent) return false;
    if (((*p)->attrs & kAttrLinkedCopy) && countCopyLinksTo((*p)->parent, p) != 1) return false;
    if (!checkPatDims(p) || !checkPatDarts(p)) return false;
  }
  return true;
}
