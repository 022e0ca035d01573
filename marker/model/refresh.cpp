/*
 * refresh.cpp: filling a marker with pieces from its garments (see refresh.h).
 */
#include "marker/model/refresh.h"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "geometry/bound.h"
#include "geometry/cutlineswap.h"
#include "geometry/dartgeom.h"
#include "geometry/dartopen.h"
#include "geometry/vertex.h"
#include "marker/model/bundles.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/outlinebuild.h"
#include "marker/model/outlinespots.h"
#include "marker/model/outlinexform.h"
#include "marker/model/piecepoly.h"
#include "marker/model/pieceoutline.h"
#include "marker/model/placed.h"
#include "marker/model/placedlists.h"
#include "marker/model/mrklist.h"
#include "marker/model/refreshhooks.h"
#include "patmodel/darts.h"
#include "patmodel/garment.h"
#include "patmodel/geommove.h"
#include "patmodel/gradedbound.h"
#include "patmodel/notches.h"
#include "patmodel/patlinks.h"
#include "patmodel/patsizes.h"
#include "patmodel/pattern.h"
#include "patmodel/ringutil.h"
#include "patmodel/seam.h"
#include "patmodel/sizelist.h"
#include "platform/toolbox/cursors.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/resources.h"
#include "services/menubar/cmdtrace.h"
#include "services/ui/alerts.h"
#include "services/ui/memfail.h"
#include "services/ui/messages.h"
#include "storage/files/progress.h"

int32_t gPieceBuildCount = 0;
int32_t gGradeProblem = 0;
int32_t gApplyShrink = 1;
int32_t gOutlineBuildBusy = 0;
double gMarkerDartParam = 0;
int32_t gMarkerBundleMode = 0;

namespace {

constexpr int kMsgNoArticle = 23;       /* error list 1000 */
constexpr int kMsgGradeProblem = 39;    /* message list 1001 */
constexpr short kMarkerStrings = 1004;
constexpr short kBuildTitleEntry = 15;
constexpr int kSlotMirrorY = 1;         /* the cached outline of code 3 */
constexpr int kSlotMirrorX = 2;         /* of code 2 */

MrkDoc **doc() { return gCurMarker; }

bool isCutLinePiece(PatRec **pat) { return ((*pat)->upkeep & kPatCutAlongCutLine) != 0; }

bool hasVisibleDarts(const DartRec *d) {
  for (; d; d = d->next)
    if (!(d->flags & kDartHidden)) return true;
  return false;
}

/* Exchanges the pattern's sew and cut lines and keeps the exchange bit in step. */
void exchangeLines(PatRec **pat) {
  swapSewCutLines(pat);
  (*pat)->seamMode ^= kSeamExchanged;
}

void releaseRings(VertexRec **ring, VertexRec **inner) {
  disposeBound(*ring);
  disposeVertexRing(*inner);
  *ring = *inner = nullptr;
}

/* The darts of the working ring closed by the marker's dart parameter. The pattern's own darts
   name its own rings, so the working rings get a dart list of their own for the closing: the
   visible darts of source's chain moved onto ring and inner, which were copied from source and
   the pattern's inner points vertex for vertex (or, for a graded cut line, the list built with
   it). The pattern's list is put back and the working list freed; the pattern is unchanged. */
void applySizeDarts(PatRec **pat, const VertexRec *source, VertexRec *ring, VertexRec *inner,
                    bool inStep, DartRec *ownList) {
  DartRec *const saved = (*pat)->darts;
  DartRec *const chain = source == (*pat)->cutLine ? (*pat)->cutDarts : saved;
  if (!ownList && (!inStep || !hasVisibleDarts(chain))) return;
  (*pat)->darts = ownList;
  if (!ownList) {
    (*pat)->darts = nullptr;
    if (!copyPatDarts(chain, pat)) {
      (*pat)->darts = saved;
      return;
    }
    /* The marks and references move onto the copies as the rings are walked in step. */
    copyBoundDartMarks(const_cast<VertexRec *>(source), ring, 1);
    copyBoundDartMarks((*pat)->innerPoints, inner, 3);
  }
  /* Only a dart wholly on the working rings is closed; any other still names the pattern's
     own vertices and leaves the list untouched (no marks cleared). */
  for (DartRec **link = &(*pat)->darts; *link;) {
    DartRec *d = *link;
    const bool onRings = d->legStart && d->legEnd && d->mid && d->tip &&
                         isNodeInRing(d->legStart, ring) && isNodeInRing(d->legEnd, ring) &&
                         isNodeInRing(d->mid, ring) && inner && isNodeInRing(d->tip, inner);
    if (onRings) {
      link = &d->next;
      continue;
    }
    *link = d->next;
    disposeDart(d);
  }
  /* Closing purges hidden darts of the patterns after the pattern too: they are not its own. */
  PatRec **const next = (*pat)->next;
  (*pat)->next = nullptr;
  closeDartList((*pat)->darts, 5.0 * gMarkerDartParam);
  (*pat)->next = next;
  disposeDartList((*pat)->darts);
  (*pat)->darts = saved;
}

/* The vertex reached from v walking forward (or back) along the ring until the path from v is
   at least distance long, or after most steps; *steps the vertices walked. */
VertexRec *vertexAtPath(VertexRec *v, double distance, bool forward, long most, long *steps) {
  double path = 0;
  *steps = 0;
  do {
    VertexRec *w = forward ? v->next : v->prev;
    path += std::hypot(w->pos.x - v->pos.x, w->pos.y - v->pos.y);
    v = w;
    ++*steps;
  } while (path < distance && *steps < most);
  return v;
}

/* Closes the dart by turning the outline on both sides of it about its tip, half the opening
   each: before it from the first vertex at least distance along the outline behind its first
   leg, after it up to the first such vertex beyond its second leg; those two stay where they
   are. 1 when it was closed, 0 when it stays open (the two runs would meet, or the geometry
   refuses). */
int closeDartAtDistance(DartRec *d, double distance) {
  if (isDartIncomplete(d) || !d->legStart || !d->legEnd) return 0;
  /* The legs in ring order: the outline runs from the first over the cap to the second. */
  VertexRec *first = d->legStart, *second = d->legEnd;
  if (!isNodeInSpan(d->mid, first, second)) std::swap(first, second);
  long ring = 0;
  for (VertexRec *v = first;;) {
    ring++;
    v = v->next;
    if (v == first) break;
  }
  long span = 0;  /* edges from the first leg over the cap to the second */
  for (VertexRec *v = first; v != second && span <= ring; v = v->next) span++;
  const long budget = ring - span;  /* edges outside the dart */
  long back = 0, ahead = 0;
  VertexRec *before = vertexAtPath(first, distance, false, budget, &back);
  if (back >= budget) return 0;
  VertexRec *after = vertexAtPath(second, distance, true, budget, &ahead);
  /* The two fixed vertices must lie apart with at least one edge between them. */
  if (back + ahead >= budget) return 0;
  int code = 0;
  return closeDart(d, after, before, kRunSideAfter, &code, 1) == kDartOK;
}

void applyShrinkage(VertexRec *ring, VertexRec *inner) {
  if (!doc() || !((*(*doc())->options)->flags & offsetFlag) || !gApplyShrink) return;
  double sx = 1, sy = 1;
  shrinkFactors(&sx, &sy);
  if (sx == 1 && sy == 1) return;
  scaleRingWithDirPoints(ring, sx, sy, 1);
  scaleBoundSplines(ring, sx, sy);
  if (inner) scaleBound(inner, sx, sy, 1);
}

ArticleRec **nextMatchingArticle(ArticleRec **a, MGarmentRec **g) {
  for (; a; a = (*a)->next)
    if ((*a)->quantity > 0 && gRefreshHooks.isFabricMatch((*g)->fabricName, (*a)->text2))
      return a;
  return nullptr;
}

bool excludesSize(PatRec **pat, int32_t s) {
  const SizeListRec *l = (*pat)->sizeList;
  return l && s >= 0 && s < kMaxSizes && s < l->count && l->sizeFlags[s] == 0;
}

/* Each entry's outlines of codes 2 and 3 are the other's half-turn and orientation-0 ones. */
void crossLink(MPieceRec **a, MPieceRec **b) {
  orientSlot(a, kSlotMirrorY) = (*b)->outline;
  orientSlot(a, kSlotMirrorX) = orientSlot(b, kOrientHalfTurnSlot);
  orientSlot(b, kSlotMirrorY) = (*a)->outline;
  orientSlot(b, kSlotMirrorX) = orientSlot(a, kOrientHalfTurnSlot);
  (*a)->partner = b;
  (*b)->partner = a;
}

int buildGarmentSizeOutlines(MGarmentRec **g, int32_t s) {
  if ((*g)->pieceCount <= 0) return 1;
  const bool setAside = ((*g)->flags & kGarmentSetAside) != 0;
  ArticleRec **art = (*g)->garmentRec ? (*(*g)->garmentRec)->articles : nullptr;
  for (int32_t i = 0; i < (*g)->pieceCount; i++) {
    if (!setAside) art = nextMatchingArticle(art, g);
    if (!art) {
      static const unsigned char kEmpty[] = {0};
      errorMessage(kMsgNoArticle, kEmpty);
      return 0;
    }
    PatRec **pat = (*g)->piecePats[i];
    if (!pat) return 0;
    const double d[4] = {(*g)->bufferLeft[i], (*g)->bufferRight[i], (*g)->bufferBottom[i],
                         (*g)->bufferTop[i]};
    const int32_t savedShrink = gApplyShrink;
    if (setAside) gApplyShrink = 0;
    PieceOutlineRec **rec = buildEntrySizeOutline(pat, s, (*g)->pieceFlags[i], d, (*art)->value3);
    gApplyShrink = savedShrink;
    if (!rec) return 0;
    const ArticleRec *a = *art;
    int32_t q = a->quantity, qm = a->quantity2;
    if (excludesSize(pat, s)) q = qm = 0;
    const double angle = a->value3;
    const uint8_t noFlip = (a->value1 & 0x01) ? 1 : 0, swapped = (a->value1 & 0x02) ? 1 : 0;
    if (!makePieceEntry(rec, g, q, noFlip, swapped, s, i, angle, doc())) return 0;
    advanceProgress(1);
    if (qm > 0 && i + 1 < (*g)->pieceCount) {
      MPieceRec **e1 = (*g)->entries[i][s];
      i += 1;
      PieceOutlineRec **rec2 = makeMirroredOutline(rec, angle, swapped);
      if (!rec2) return 0;
      if (!makePieceEntry(rec2, g, qm, noFlip, swapped, s, i, angle, doc())) return 0;
      advanceProgress(1);
      crossLink(e1, (*g)->entries[i][s]);
    }
    art = (*art)->next;
  }
  return 1;
}

void updateMarkedVertexFlags(void) {
  for (MPieceRec **e = (*doc())->pieces; e; e = (*e)->next) {
    MGarmentRec **g = (*e)->garment;
    PieceOutlineRec **o = (*e)->outline;
    if (!g || !outlineHoldsData(o)) continue;
    const PiecePolyRec *poly = (*o)->sew ? (*o)->sew : (*o)->main;
    uint8_t &b = (*g)->pieceByte1[(*e)->pieceIndex];
    if (poly && findMarkedPolyVertex(poly) >= 1)
      b |= kPieceMarkedVertex;
    else
      b &= (uint8_t)~kPieceMarkedVertex;
  }
}

int buildAllGarmentSizes(void) {
  int r = 1;
  for (MGarmentRec **g = (*doc())->garments; g; g = (*g)->next) {
    gRefreshHooks.advanceBusyCursor();
    if ((*g)->garmentRec) installGarmentSizes((*g)->garmentRec);
    for (int32_t s = 0; s < kMrkMaxSizes; s++) {
      if ((*g)->sizeQty[s] <= 0 || (*g)->sizeBytes[s]) continue;
      r = buildGarmentSizeOutlines(g, s);
      (*g)->sizeBytes[s] = (uint8_t)r;
    }
  }
  gRefreshHooks.syncPaletteSizes();
  updateMarkedVertexFlags();
  gRefreshHooks.invalPieceBar();
  gRefreshHooks.invalStatusStrip();
  return r;
}

void syncPieceEntries(void) {
  bool flagged = false;
  for (MPieceRec **e = (*doc())->pieces; e; e = (*e)->next) {
    MGarmentRec **g = (*e)->garment;
    if (!g) continue;
    const int32_t s = (*e)->sizeIndex;
    const int32_t q = (*g)->sizeQty[s];
    if (q == 0) {
      (*g)->sizeBytes[s] = 0;
      (*e)->flags |= kEntryMarkedForRemoval;
      flagged = true;
      continue;
    }
    const int32_t total = q * (*e)->perGarment, old = (*e)->total;
    if (total == old) continue;
    (*e)->remaining += total - old;
    (*e)->total = total;
    (*e)->requested = total;
    resizeGarmentCopyCounts(e, old);
  }
  if (!flagged) return;
  removeMarkedPieceEntries(doc());
  if ((*(*doc())->options)->flags & kMrkOptPalette)
    gRefreshHooks.rebuildPaletteImages((*doc())->pieces, doc());
}

}  // namespace

void numberRingVertices(VertexRec *start) {
  if (!start) return;
  int16_t n = 0;
  VertexRec *v = start;
  do {
    v->auxShort = n++;
    v = v->next;
  } while (v && v != start);
}

int closeDartList(DartRec *darts, double distance) {
  if (distance < 0) distance = 0;
  int all = 1;
  DartRec *d = darts;
  while (d) {
    /* closeDart purges the dart it closes from its pattern's list: the next one first. */
    DartRec *const next = d->next;
    if (!(d->flags & kDartHidden) && !closeDartAtDistance(d, distance)) all = 0;
    d = next;
  }
  return all;
}

int makeSizeRing(PatRec **pat, VertexRec **ring, VertexRec **inner, int32_t s, int withCutLine,
                 int withImages) {
  *ring = *inner = nullptr;
  if (!pat || !(*pat)->outline) return 0;
  int32_t base = 0;
  getPatBaseSize(pat, &base);
  const bool cutPiece = withCutLine && isCutLinePiece(pat) && (*pat)->cutLine;
  /* The graded cut line is computed from the graded sew line, so the sew line is the outline
     while the size is worked out. */
  const bool reExchange = cutPiece && ((*pat)->seamMode & kSeamExchanged);
  if (reExchange) exchangeLines(pat);
  const VertexRec *source = (cutPiece && s == base) ? (*pat)->cutLine : (*pat)->outline;
  VertexRec *r = copyBound(source, pat);
  VertexRec *in = nullptr;
  DartRec *cutDarts = nullptr;  /* of a graded cut line, built with it */
  bool ok = r != nullptr;
  if (ok && (*pat)->innerPoints) {
    in = duplicateVertexRing((*pat)->innerPoints, pat);
    ok = in != nullptr;
  }
  if (ok) numberRingVertices(r);
  if (ok && s != base) {
    /* The relative rules are resolved first; those that cannot be are graded as they stand
       and reported after the refresh. */
    int error = 0, relative = 0, failed = 0;
    r = gradeBoundForSize(pat, r, in, s, 1, 0, nullptr, &relative, &failed, &error);
    if (failed) gGradeProblem = 1;
    if (cutPiece) {
      VertexRec *cut = computeCutLineFor(pat, r, in, withCutLine ? &cutDarts : nullptr);
      disposeBound(r);
      r = cut;
      ok = r != nullptr;
      if (ok) numberRingVertices(r);
    }
  }
  if (ok && withCutLine) {
    applySizeDarts(pat, source, r, in, !(cutPiece && s != base), cutDarts);
    cutDarts = nullptr;
  }
  disposeDartList(cutDarts);
  if (ok && withImages && (*pat)->imageLinks) gRefreshHooks.addPictureFrames(pat, r, s);
  if (ok) applyShrinkage(r, in);
  if (reExchange) exchangeLines(pat);
  if (!ok) {
    disposeBound(r);
    disposeVertexRing(in);
    return 0;
  }
  *ring = r;
  *inner = in;
  return 1;
}

PieceOutlineRec **buildSizeOutline(PatRec **pat, int32_t s, uint32_t mode, const double d[4]) {
  if (!pat) return nullptr;
  if (isCutLinePiece(pat) && !(*pat)->cutLine) (*pat)->upkeep &= (uint8_t)~kPatCutAlongCutLine;
  VertexRec *ring = nullptr, *inner = nullptr;
  int ok;
  if (isCutLinePiece(pat)) {
    exchangeLines(pat);
    ok = makeSizeRing(pat, &ring, &inner, s, 1, 1);
    exchangeLines(pat);
  } else {
    ok = makeSizeRing(pat, &ring, &inner, s, 1, 1);
  }
  if (!ok) return nullptr;
  /* A notch points into its piece whatever way its file drew it: an outward one would make
     the laid, plotted and cut outline larger than the piece. */
  turnRingNotchesInward(ring);
  int done = 0;
  VertexRec *notched = cutNotchesIntoRing(ring, 0, &done);
  if (notched && done && notched != ring) {
    disposeBound(ring);
    ring = notched;
  }
  VertexRec *buffered = nullptr;
  if (gRefreshHooks.needsBuffer(pat, mode, d)) {
    buffered = gRefreshHooks.makeBufferedRing(ring, mode, d);
    if (!buffered) internalMessageC("Couldn't make buffer.");
  }
  PieceOutlineRec **rec = makePieceOutline(pat, ring, buffered, inner, s);
  disposeBound(buffered);
  releaseRings(&ring, &inner);
  return rec;
}

PieceOutlineRec **buildEntrySizeOutline(PatRec **pat, int32_t s, uint32_t mode, const double d[4],
                                        double angle) {
  PieceOutlineRec **rec = buildSizeOutline(pat, s, mode, d);
  if (rec && !turnOutlineGrain(rec, angle)) {
    freeOutlineData(rec);
    DisposeHandle((Handle)rec);
    return nullptr;
  }
  return rec;
}

PieceOutlineRec **makeMirroredOutline(PieceOutlineRec **rec, double a, int vertical) {
  gOutlineBuildBusy = 1;
  PieceOutlineRec **result;
  if (std::fabs(a) < 0.0001 || !vertical) {
    result = mirrorPieceOutline(rec, vertical ? 1 : 0);
  } else {
    const double t = a / 180.0 * M_PI;
    PieceOutlineRec **r1 = rotatePieceOutline(rec, std::cos(t), -std::sin(t));
    PieceOutlineRec **r2 = r1 ? mirrorPieceOutline(r1, 0) : nullptr;
    result = r2 ? rotatePieceOutline(r2, std::cos(t), std::sin(t)) : nullptr;
    for (PieceOutlineRec **x : {r1, r2}) {
      if (!x) continue;
      freeOutlineData(x);
      DisposeHandle((Handle)x);
    }
  }
  const double g = doc() ? (*(*doc())->params)->grainAngle : 0;
  if (result && std::fabs(g) >= 0.0001) {
    const double t = g / 180.0 * M_PI * 2;
    PieceOutlineRec **turned = rotatePieceOutline(result, std::cos(t), std::sin(t));
    freeOutlineData(result);
    DisposeHandle((Handle)result);
    result = turned;
  }
  gOutlineBuildBusy = 0;
  return result;
}

int refreshMarkerPieces(void) {
  if (!doc()) return 0;
  if (CursHandle watch = GetCursor(watchCursor)) SetCursor(*watch);
  if ((*doc())->pieces) syncPieceEntries();
  const bool progress = gPieceBuildCount != 0;
  if (progress) {
    Str255 title;
    GetIndString(title, kMarkerStrings, kBuildTitleEntry);
    openProgressDlog(title, 0, gPieceBuildCount);
  }
  gGradeProblem = 0;
  const int r = buildAllGarmentSizes();
  if (progress) closeProgressDlog();
  if (gGradeProblem) doMessage(kMsgGradeProblem);
  resizeBundleTables();
  (*(*doc())->options)->outlineState = 0;
  return r;
}

namespace {

/* Empties the entry's outlines (counted out of the document) and clears its slots. Partners
   name each other's records, and a marker file may have any entries name one: a record another
   entry still names is only dropped from this entry's slots, so that the other keeps an
   outline that holds data. */
void emptyEntryOutlines(MPieceRec **e) {
  dropSharedEntryOutlines(e, doc());
  freePieceEntryOutlines(e, doc());
}

/* Puts rec and its half turn into the entry, listed and measured. */
bool installOutlines(MPieceRec **e, PieceOutlineRec **rec) {
  PieceOutlineRec **turned = rotatePieceOutline(rec, -1.0, 0.0);
  for (int k = 1; k <= kMrkOutlineSlots; k++) orientSlot(e, k) = nullptr;
  (*e)->outline = rec;
  orientSlot(e, kOrientHalfTurnSlot) = turned;
  outlineMeasures(rec, &(*e)->area, &(*e)->perimeter, &(*e)->measure3);
  bool ok = addPieceOutline(rec, doc());
  if (turned && !addPieceOutline(turned, doc())) {
    freeOutlineData(turned);
    DisposeHandle((Handle)turned);
    orientSlot(e, kOrientHalfTurnSlot) = nullptr;
    ok = false;
  }
  return ok && turned;
}

}  // namespace

void rebuildPieceOutlines(MGarmentRec **g, int32_t i) {
  if (!g || !doc() || i < 0 || i >= (*g)->pieceCount) return;
  PatRec **pat = (*g)->piecePats[i];
  const uint32_t mode = (*g)->pieceFlags[i];
  const double d[4] = {(*g)->bufferLeft[i], (*g)->bufferRight[i], (*g)->bufferBottom[i],
                       (*g)->bufferTop[i]};
  for (int32_t s = 0; s < kMrkMaxSizes; s++) {
    if ((*g)->sizeQty[s] <= 0) continue;
    MPieceRec **e = (*g)->entries[i][s];
    if (!e) continue;
    PieceOutlineRec **rec = buildEntrySizeOutline(pat, s, mode, d, (*e)->creationValue);
    if (!rec) continue;
    if (!(mode & kBufferKeepOutlines)) emptyEntryOutlines(e);
    if (!installOutlines(e, rec)) continue;
    MPieceRec **p = (*e)->partner;
    if (!p || (mode & kBufferKeepOutlines)) continue;
    PieceOutlineRec **rec2 = makeMirroredOutline(rec, (*e)->creationValue, (*e)->axesSwapped);
    if (!rec2) continue;
    emptyEntryOutlines(p);
    if (!installOutlines(p, rec2)) continue;
    crossLink(e, p);
    if (i + 1 < kMrkMaxPieces)
      (*g)->pieceFlags[i + 1] =
          ((*g)->pieceFlags[i + 1] & ~(uint32_t)kBufferTestMain) | (mode & kBufferTestMain);
  }
}

int resizeBundleTables(void) {
  if (!doc()) return 0;
  for (MGarmentRec **g = (*doc())->garments; g; g = (*g)->next) {
    int32_t m = 0;
    for (int32_t s = 0; s < kMrkMaxSizes; s++)
      if ((*g)->sizeQty[s] > m) m = (*g)->sizeQty[s];
    if (m <= 0) continue;
    const int32_t old = (*g)->bundleCount;
    for (int32_t s = 0; s < kMrkMaxSizes; s++) {
      int32_t *was = (*g)->bundleReversed[s];
      int32_t *now = (int32_t *)NewPtrClear((Size)m * (Size)sizeof(int32_t));
      if (allocFailed(now)) return 0;
      if (was) {
        for (int32_t k = 0; k < m && k < old; k++) now[k] = was[k];
        if (gMarkerBundleMode == 2)
          for (int32_t k = old; k < m; k++) now[k] = was[0];
      }
      DisposePtr((Ptr)was);
      (*g)->bundleReversed[s] = now;
    }
    (*g)->bundleCount = m;
  }
  /* A bundle names one garment copy 0..C-1, C = total / perGarment: one at C or beyond would
     index the copy counts past their end on its next release or retake. */
  bool any = false;
  for (MrkListNode **n = (*doc())->listByLeft; n; n = (*n)->next) {
    PatInstance **inst = (PatInstance **)(*n)->item;
    if (((*inst)->flags & kInstHidden) || (*inst)->bundle < 0) continue;
    if ((*inst)->bundle >= garmentCopyCount((*inst)->entry)) {
      (*inst)->bundle = -1;
      any = true;
    }
  }
  if (any) reassignAllBundles(doc());
  return 1;
}

void updatePlacedCounts(void) {
  if (!doc() || !(*doc())->garments || !(*doc())->pieces) return;
  for (MGarmentRec **g = (*doc())->garments; g; g = (*g)->next)
    for (int32_t s = 0; s < kMrkMaxSizes; s++) (*g)->placedGarments[s] = 0;
  for (MPieceRec **e = (*doc())->pieces; e; e = (*e)->next) {
    MGarmentRec **g = (*e)->garment;
    if (!g) continue;
    int32_t placed = (*e)->total - ((*e)->remaining > 0 ? (*e)->remaining : 0);
    const int32_t p = (*e)->perGarment;
    if (p > 0) placed = (placed + p - 1) / p;
    int32_t &c = (*g)->placedGarments[(*e)->sizeIndex];
    if (placed > c) c = placed;
  }
}

/* Two garments' size lists agree when both have the same names in the same places; a garment
   without its record is taken by its quantities alone. */
static bool sameGarmentSizes(MGarmentRec **a, MGarmentRec **b) {
  GarmentRec **ra = (*a)->garmentRec, **rb = (*b)->garmentRec;
  if (!ra || !rb) return true;
  if ((*ra)->sizeCount != (*rb)->sizeCount) return false;
  for (int32_t s = 0; s < (*ra)->sizeCount && s < kMaxSizes; s++) {
    const char *na = (*ra)->sizeNames[s] ? (*ra)->sizeNames[s] : "";
    const char *nb = (*rb)->sizeNames[s] ? (*rb)->sizeNames[s] : "";
    if (strcmp(na, nb) != 0) return false;
  }
  return true;
}

int garmentsFormSets(MrkDoc **doc) {
  if (!doc) return 0;
  MGarmentRec **first = nullptr;
  for (MGarmentRec **g = (*doc)->garments; g; g = (*g)->next) {
    if ((*g)->flags & kGarmentSetAside) continue;
    if (!first) {
      first = g;
      continue;
    }
    if (!sameGarmentSizes(first, g)) return 0;
    for (int32_t s = 0; s < kMrkMaxSizes; s++)
      if (((*g)->sizeQty[s] > 0) != ((*first)->sizeQty[s] > 0) ||
          (*g)->placedGarments[s] != (*first)->placedGarments[s])
        return 0;
  }
  return first != nullptr;
}
