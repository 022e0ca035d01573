/*
 * selsummary.cpp: the selection summary, counted from the document (see selsummary.h).
 */
#include "design/tools/selsummary.h"

#include "geometry/edge.h"
#include "geometry/vertex.h"
#include "patmodel/current.h"
#include "shell/windows/docwindows.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/patwalk.h"
#include "patmodel/windowinfo.h"
#include "platform/toolbox/scrap.h"

unsigned char gToolWaiting = 0;
unsigned char gSplineToggleState = 0;

namespace {

struct Summary {
  long count[kSummaryKinds];
  void *first[kSummaryKinds];
};

void note(Summary *s, int kind, void *obj) {
  if (s->count[kind]++ == 0) s->first[kind] = obj;
}

void countPat(Summary *s, PatRec **pat) {
  if (!isPatVisible(pat)) return;
  if (isPatSelected(pat, 1)) note(s, 11, pat);
  VertexRec *first = (*pat)->outline;
  for (VertexRec *v = first; v; v = nextVertex(v, pat))
    if (isVertexVisible(v) && isVertexSelected(v, 1)) note(s, 4, v);
  if (first)
    for (EdgeRec *e = first->outEdge; e; e = nextEdge(e, pat)) {
      if (!isEdgeVisible(e) || !isEdgeSelected(e, 1)) continue;
      note(s, 5, e);
      note(s, e->curveType == kCurveSpline ? 9 : 6, e);
    }
  for (VertexRec *p = firstPatPoint(pat); p; p = nextPatPoint(p, pat))
    if (isVertexVisible(p) && isVertexSelected(p, 1)) note(s, 3, p);
  for (DartRec *d = firstDart(pat); d; d = nextDart(d, pat))
    if (isDartVisible(d) && isDartSelected(d, 1)) note(s, 10, d);
}

Summary summarize(void) {
  Summary s = {};
  PatDoc **doc = gCurPatDoc;
  if (!doc) return s;
  for (PatRec **pat = (*doc)->firstPat; pat; pat = nextPat(pat)) countPat(&s, pat);
  DocObjLists **lists = (*doc)->objLists;
  if (!lists) return s;
  for (AnnotRec *a = (*lists)->annots; a; a = nextAnnot(a))
    if (isAnnotVisible(a) && isAnnotSelected(a, 1)) note(&s, 1, a);
  for (ImageObjRec *img = (*lists)->images; img; img = nextImage(img))
    if (isImageVisible(img) && isImageSelected(img, 1)) note(&s, 2, img);
  for (ConstrLineRec *c = (*lists)->constrLines; c; c = nextConstr(c))
    if (isConstrVisible(c) && isConstrSelected(c, 1)) note(&s, 12, c);
  return s;
}

/* The bits a kind brings with it: an edge its two vertices, an edge sub-kind its edge. */
uint32_t impliedBits(int kind) {
  uint32_t bits = 1u << kind;
  if (kind == 6 || kind == 8 || kind == 9) bits |= 1u << 5;
  if (kind == 5 || kind == 6 || kind == 8 || kind == 9) bits |= (1u << 4) | (1u << 6) | (1u << 9);
  return bits;
}

} // namespace

int isKindSelected(int kind) {
  if (kind < 1 || kind >= kSummaryKinds) return 0;
  return summarize().count[kind] > 0;
}

int isOnlyKindSelected(int kind) {
  if (kind < 1 || kind >= kSummaryKinds) return 0;
  Summary s = summarize();
  if (s.count[kind] == 0) return 0;
  uint32_t allowed = impliedBits(kind);
  for (int k = 1; k < kSummaryKinds; k++)
    if (s.count[k] > 0 && !(allowed & (1u << k))) return 0;
  return 1;
}

long selCount(int kind) {
  if (kind < 1 || kind >= kSummaryKinds) return 0;
  return summarize().count[kind];
}

void invalSelSummary(void) {
  if (gCurPatDoc && (*gCurPatDoc)->state) (*(*gCurPatDoc)->state)->selSummary &= ~1;
  gSplineToggleState = 0;
}

void *getFirstSelVisObj(int kind) {
  if (kind < 1 || kind >= kSummaryKinds) return nullptr;
  return summarize().first[kind];
}

int innerPointSelected(void) { return isKindSelected(3); }
int isAnyPatSelected(void) { return isKindSelected(11); }

int selVertsInOnePat(void) {
  PatDoc **doc = gCurPatDoc;
  if (!doc) return 0;
  PatRec **owner = nullptr;
  for (PatRec **pat = (*doc)->firstPat; pat; pat = nextPat(pat)) {
    if (!isPatVisible(pat)) continue;
    for (VertexRec *v = (*pat)->outline; v; v = nextVertex(v, pat)) {
      if (!isVertexVisible(v) || !isVertexSelected(v, 1)) continue;
      if (owner && owner != pat) return 0;
      owner = pat;
    }
  }
  return owner != nullptr;
}

int hasSelEdge(PatRec **pat, int32_t) {
  if (!pat || !(*pat)->outline) return 0;
  for (EdgeRec *e = (*pat)->outline->outEdge; e; e = nextEdge(e, pat))
    if (isEdgeVisible(e) && isEdgeSelected(e, 1)) return 1;
  return 0;
}

int scrapHasData(void) {
  long offset = 0;
  if (GetScrap(nullptr, FOUR_CC('D', 'A', 'V', 'U'), &offset) > 0) return 1;
  offset = 0;
  return GetScrap(nullptr, FOUR_CC('T', 'E', 'X', 'T'), &offset) > 0;
}

void deselectAll(PatDoc **doc, int sel) {
  if (!doc) return;
  deselectDocObjects(doc, sel);
  if (doc == gCurPatDoc) invalSelSummary();
}

void selectAllPats(PatDoc **doc, int sel) {
  if (!doc) return;
  for (PatRec **pat = (*doc)->firstPat; pat; pat = nextPat(pat)) selectPat(pat, sel);
  if (doc == gCurPatDoc) invalSelSummary();
}

namespace {
PatDoc **docOfWindow(WindowPtr window) {
  WindowInfoRec **info = getWindowInfo(window);
  return info ? (*info)->doc : nullptr;
}
} // namespace

void setDocModified(WindowPtr window) {
  PatDoc **doc = docOfWindow(window);
  if (!doc || !(*doc)->state) return;
  (*(*doc)->state)->dispA |= kDispAModified;
  (*(*doc)->state)->autosaveDirty = 1;
}

int isDocModified(WindowPtr window) {
  PatDoc **doc = docOfWindow(window);
  return doc && (*doc)->state && ((*(*doc)->state)->dispA & kDispAModified) != 0;
}

Boolean waitEvent(EventMask mask, EventRecord *event, uint32_t sleep, RgnHandle mouseRgn,
                  short tracking) {
  gToolWaiting = tracking ? 1 : 0;
  return WaitNextEvent(mask, event, sleep, mouseRgn);
}
