/*
 * mrkfixture.h: the marker file tests' fixture: a marker built in memory with every kind of
 * content the file stores (garment entries with pieces and tables, outlines with inner
 * polygons, segments, attachments and matching links, piece entries with partners, guide
 * lines, settings, parameters and costing fields), writing and reading through memory streams,
 * a consistency check of a read marker and a leak check around every test.
 */
#ifndef VESTAMO_MARKER_FILES_TESTS_MRKFIXTURE_H
#define VESTAMO_MARKER_FILES_TESTS_MRKFIXTURE_H

#include <gtest/gtest.h>

#include <string.h>

#include <functional>
#include <set>
#include <vector>

#include "marker/files/mrkfile.h"
#include "marker/model/matchlink.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/mrklist.h"
#include "marker/model/pieceoutline.h"
#include "marker/model/piecepoly.h"
#include "patmodel/annot.h"
#include "platform/base/tests/alloc_sweep.h"
#include "patmodel/current.h"
#include "patmodel/garment.h"
#include "patmodel/sizelists.h"
#include "patmodel/patdoc.h"
#include "patmodel/patlinks.h"
#include "patmodel/pattern.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/drawtext.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/regions.h"
#include "services/ui/alerts.h"
#include "services/ui/memfail.h"
#include "services/ui/strutils.h"
#include "storage/files/docfiles.h"
#include "storage/files/docstream.h"
#include "storage/files/fileheader.h"
#include "storage/patfile/pendinglinks.h"

using Bytes = std::vector<unsigned char>;

/* ---- Building ---- */

inline PiecePolyRec *testPoly(double x0, double y0, double w, double h, int notches) {
  const DPoint corners[4] = {{x0, y0}, {x0 + w, y0}, {x0 + w, y0 + h}, {x0, y0 + h}};
  PiecePolyRec *p = newPiecePoly(4);
  DPoint *pts = polyPoints(p);
  for (int i = 0; i < 4; i++) pts[i] = corners[i];
  pts[4] = corners[0];
  for (int i = 0; i <= 4; i++) {
    polyAngles(p)[i] = 0.25 * i;
    polyMarks(p)[i] = (uint8_t)(i & 3);
    polyVertexNumbers(p)[i] = (int16_t)(i == 4 ? 0 : i);
  }
  updateIsConcave(p);
  p->vertexCount = 4;
  if (notches > 0) {
    p->notchCount = notches;
    p->notchTips = NewHandleClear((Size)notches * (Size)sizeof(DPoint));
    p->notchKinds = (int32_t *)NewPtrClear((Size)notches * 4);
    p->notchWidths = (double *)NewPtrClear((Size)notches * 8);
    for (int i = 0; i < notches; i++) {
      polyNotchTips(p)[i] = DPoint{x0 + i, y0 + 0.5};
      p->notchKinds[i] = i + 1;
      p->notchWidths[i] = 0.3 + i;
    }
  }
  return p;
}

inline AttachLinkRec *testLink(void *object, uint8_t a, uint8_t b, AttachLinkRec *next) {
  AttachLinkRec *l = (AttachLinkRec *)NewPtrClear((Size)sizeof(AttachLinkRec));
  l->object = object;
  l->linkFlags = a;
  l->linkFlags2 = b;
  l->next = next;
  return l;
}

/* Outline k of the rich marker: k 0 has everything, the others less. */
inline PieceOutlineRec **testOutline(int k, PatDoc **annotDoc) {
  PieceOutlineRec **rec = newEmptyPieceOutline();
  PieceOutlineRec *r = *rec;
  r->flags = (uint8_t)(kOutlineDrawStale | (k << 3));  /* drawn stale, as every read one is */
  r->main = testPoly(0, 0, 10 + k, 20, k == 0 ? 2 : 0);
  polyBounds(r->main, &r->box[0], &r->box[1], &r->box[2], &r->box[3]);
  r->region = polyToRegion(r->main);
  r->labelSpot = DPoint{1.5 + k, 2.5};
  r->origin = DPoint{0.25, -k * 1.0};
  for (int i = 0; i < 3; i++) r->grain[i] = DPoint{i * 1.0, k + i * 0.5};
  r->bumpInfo = makeVertexBumpInfo(r->main);
  if (k == 0 || k == 2) {
    r->innerCount = 2;
    r->innerPoints = NewHandleClear(2 * (Size)sizeof(InnerPointRec));
    InnerPointRec *s = (InnerPointRec *)*r->innerPoints;
    s[0] = InnerPointRec{2, {1, 1}, {2, 2}};
    s[1] = InnerPointRec{3, {3, 1}, {4, 5}};
  }
  if (k == 0) {
    r->sew = testPoly(1, 1, 8, 18, 1);
    r->sewBumpInfo = makeVertexBumpInfo(r->sew);
    r->innerLinks = testLink(testPoly(2, 2, 3, 3, 0), 0x20, 1,
                             testLink(testPoly(5, 5, 1, 2, 0), 0x40, 2, nullptr));
    PatDoc **saved = gCurPatDoc;
    gCurPatDoc = annotDoc;
    AnnotRec *a1 = newAnnot(), *a2 = newAnnot();
    gCurPatDoc = saved;
    a1->text = newCStrCopy("first");
    a1->textLen = 5;
    a2->text = newCStrCopy("second");
    a2->textLen = 6;
    r->annotLinks = testLink(a1, 0, 3, testLink(a2, 0x20, 4, nullptr));
  }
  if (k == 0 || k == 3) {
    r->matchCount = 2;
    r->matches = (MatchLinkRec *)NewPtrClear(2 * (Size)sizeof(MatchLinkRec));
    for (int i = 0; i < 2; i++) {
      MatchLinkRec &m = r->matches[i];
      m.matchId = 7 + i;
      m.kind = 1 + i;
      m.modeX = i;
      m.modeY = 2 - i;
      m.offsetX = 0.5 * i;
      m.offsetY = -1.25;
      m.point = DPoint{3.0 + i, 4.0};
      m.name[0] = 2;
      m.name[1] = 'M';
      m.name[2] = (unsigned char)('0' + i);
    }
  }
  return rec;
}

/* A garment entry with pieces square patterns; marker-made when made is set. */
inline MGarmentRec **testGarment(MrkDoc **doc, int pieces, int sizes, bool made, int seed) {
  PatDoc **pats = newPatDoc();
  MGarmentRec **tail = appendMGarment(pats, doc);
  MGarmentRec **g = tail ? (*tail)->next : (*doc)->garments;
  GarmentRec **gar = newDefaultGarment();
  (*gar)->sizeCount = sizes;
  (*g)->garmentRec = gar;
  PatDoc **saved = gCurPatDoc;
  gCurPatDoc = pats;
  for (int p = 0; p < pieces; p++) {
    double s = 10.0 + p + seed;
    DPoint pts[4] = {{0, 0}, {s, 0}, {s, s + 1}, {0, s + 1}};
    Handle h = NewHandle((Size)sizeof pts);
    memcpy(*h, pts, sizeof pts);
    makePatFromPoints(pats, 4, h, 0);
    DisposeHandle(h);
    (*g)->piecePats[p] = (*pats)->firstPat;
  }
  gCurPatDoc = saved;
  MGarmentRec *r = *g;
  r->pieceCount = pieces;
  for (int s = 0; s < kMrkMaxSizes; s++) {
    r->sizeQty[s] = s < sizes ? 1 + (s + seed) % 3 : 0;
    r->sizeWords[s] = s % 2;
    r->sizeIds[s] = 100 + s;
    r->sizeBytes[s] = (uint8_t)(s & 1);
    r->firstBundle[s] = 1 + s * 2;
    for (int l = 0; l < kMrkMaxLayers; l++) r->layerCounts[s][l] = seed * 1000 + s * 6 + l;
  }
  r->bundleCount = 2;
  for (int s = 0; s < sizes; s++) {
    (*g)->bundleReversed[s] = (int32_t *)NewPtrClear(8);
    (*g)->bundleReversed[s][0] = s;
    (*g)->bundleReversed[s][1] = -s;
  }
  r = *g;
  for (int p = 0; p < pieces; p++) {
    for (int side = 0; side < 4; side++) bufferSides(r, side)[p] = 0.5 * side + p;
    r->pieceFlags[p] = (uint32_t)(p + 1);
    r->pieceByte1[p] = (uint8_t)p;
    r->pieceByte2[p] = (uint8_t)(p & 1);
    r->rotationStep[p] = 90;
    r->pieceZero[p] = -p;
    r->pieceOnes[p] = (int16_t)(p + 2);
    r->pieceByte3[p] = (uint8_t)(p == 1);
    r->pieceLayerBits[p] = 0x10u << p;
    r->pieceDouble[p] = 1.5 * p;
  }
  r->flags = made ? 1u : 0u;
  r->filesWord = 1234567 + seed;
  r->note = newCStrCopy(made ? "VariousFabrics" : "Denim");
  return g;
}

inline MPieceRec **testEntry(MrkDoc **doc, MGarmentRec **g, int piece, int size, int id,
                             PieceOutlineRec **slot1, PieceOutlineRec **slot2,
                             PieceOutlineRec **slot12) {
  MPieceRec **e = newMPiece();
  MPieceRec *r = *e;
  r->flags = (uint8_t)(id & 3);
  r->garment = g;
  r->pieceIndex = piece;
  r->sizeIndex = size;
  r->perGarment = 1 + id % 2;
  r->total = 2 * r->perGarment;
  r->remaining = r->total - 1;
  r->requested = r->total;
  for (int i = 0; i < 4; i++) r->valuesE1[i] = id + 0.125 * i;
  r->pointE2 = DPoint{-1.0 * id, 2.0};
  r->area = 100.0 + id;
  r->perimeter = 40.0 + id;
  r->valueE5 = 5 + id;
  r->creationValue = 0.75;
  r->valueE8 = 8;
  r->noFlip = (uint8_t)(id & 1);
  r->axesSwapped = (uint8_t)(id == 3);
  r->id = id;
  r->outline = slot1;
  r->orientOutlines[0] = slot2;
  r->orientOutlines[10] = slot12;
  r->copyCounts = (int32_t *)NewPtrClear(8);
  r->copyCounts[0] = id;
  r->copyCounts[1] = 1;
  r->next = (*doc)->pieces;
  (*doc)->pieces = e;
  (*doc)->pieceCount++;
  (*g)->entries[piece][size] = e;
  return e;
}

inline PieceOutlineRec **outlineAt(MrkDoc **doc, int index) { return findOutlineByIndex(index, doc); }

/* Three garment entries (the last marker-made), five outlines, seven piece entries with
   partners, three guide lines, the settings, parameters and costing fields. */
inline void buildRichMarker(MrkDoc **doc) {
  MrkParamRec *p = *(*doc)->params;
  p->layerCount = 6;
  p->fabricWidth = 1500.0001;
  p->maxLength = 12000;
  p->halfWidth = 750.00005;
  p->usedArea = 4321.5;
  p->fabricLayout = 2;
  p->grainAngle = 12.5;
  p->napMode = 2;
  double *six[6] = {&p->gapValueA, &p->gapValueB, &p->spacingA,
                    &p->spacingB,  &p->laneMargin, &p->p11};
  for (int i = 0; i < 6; i++) *six[i] = i + 0.5;
  p->stripeRepeatX = 3;
  p->stripeRepeatY = 4;
  p->offsetX = 1.5;
  p->dartPointOffset = 0.2;
  p->matchX = 1;
  p->matchAnyCopy = 1;
  p->p23[2] = 9.75;
  p->p28 = 2.5;
  p->setsOption = 1;
  p->costType = 30;
  p->lanePositions[4] = 1.0;
  p->bandValues[1] = 3.5;
  p->bandCount = 5;
  p->laneChoice = 1;
  p->markerCode = newCStrCopy("MK-17");
  p->fabricCode = newCStrCopy("F-9");
  p = *(*doc)->params;
  p->altCount = 2;
  p->altTable = (MrkAlternativeRec *)NewPtrClear(2 * (Size)sizeof(MrkAlternativeRec));
  for (int i = 0; i < 2; i++) {
    MrkAlternativeRec &a = p->altTable[i];
    a.name[0] = 3;
    memcpy(a.name + 1, i ? "Bxx" : "Axx", 3);
    a.width = 1400 + i;
    a.length = 2.5;
    a.efficiency = -1;
    a.reportFigure = 7;
    a.count = 3 + i;
  }
  p->isAlternative = 1;
  p->masterName[0] = 4;
  memcpy(p->masterName + 1, "alts", 4);
  p->altToWidth = 6.5;
  p->countFactor = 99;
  (*(*doc)->patDoc)->lastFileByte = 2;
  MrkOptionRec *o = *(*doc)->options;
  o->zoomStep = 0.3;
  o->fabricRect = MrkDRect{1, 2, 3, 4};
  o->valueB = -5;
  o->prefByte = 7;
  o->markerLength = 987.5;
  o->matchMode = 3;
  o->showFlag = 2;
  o->prefWords[0] = 41;
  o->prefWords[1] = 81;
  MarkerCostRec &c = (*doc)->costing;
  c.metric = 1;
  c.costByLength = 1;
  c.markerLength = 10.2;
  c.wastePercentMarker = 20;
  c.bundleCount = 3;
  c.fabricWeight = 155.04;
  c.cost = 1.24;
  c.orderQuantity = 500;
  c.dyeingWaste = 2;
  c.greigeFabricRequired = 33;
  c.pricePerMetre = 4.5;
  c.deductSurplus = 1;
  c.laidWidth = 1.52;
  c.extraPerModel = 0.1;

  MGarmentRec **g0 = testGarment(doc, 3, kMrkMaxSizes, false, 0);
  MGarmentRec **g1 = testGarment(doc, 2, 3, false, 1);
  MGarmentRec **g2 = testGarment(doc, 1, 1, true, 2);
  PatDoc **annotDoc = (*g0)->patDoc;
  for (int k = 0; k < 5; k++) addPieceOutline(testOutline(k, annotDoc), doc);
  MPieceRec **e[7];
  e[0] = testEntry(doc, g0, 0, 0, 0, outlineAt(doc, 0), outlineAt(doc, 1), nullptr);
  e[1] = testEntry(doc, g0, 1, 0, 1, outlineAt(doc, 1), nullptr, outlineAt(doc, 4));
  e[2] = testEntry(doc, g0, 2, 79, 2, outlineAt(doc, 2), nullptr, nullptr);
  e[3] = testEntry(doc, g1, 0, 1, 3, outlineAt(doc, 3), outlineAt(doc, 0), nullptr);
  e[4] = testEntry(doc, g1, 1, 2, 4, outlineAt(doc, 3), nullptr, nullptr);
  e[5] = testEntry(doc, g1, 0, 0, 5, outlineAt(doc, 4), nullptr, nullptr);
  e[6] = testEntry(doc, g2, 0, 0, 6, outlineAt(doc, 2), nullptr, nullptr);
  (*e[0])->partner = e[1];
  (*e[1])->partner = e[0];
  (*e[3])->partner = e[5];
  (*e[5])->partner = e[3];
  (*e[4])->partner = e[6];
  for (int i = 0; i < 3; i++) {
    GuideLineRec **gl = (GuideLineRec **)NewHandleClear((Size)sizeof(GuideLineRec));
    (*gl)->flags = (uint8_t)(0x10 * i + 1);
    (*gl)->position = 100.0 * i + 0.5;
    addGuideLine(gl, doc);
  }
}

/* ---- Streams ---- */

/* Writes gCurMarker into memory: the bytes, or nothing when the write failed. */
inline Bytes writeMarkerBytes() {
  MemStreamRec mem;
  short ref = memStreamOpen(&mem, nullptr, 0);
  int ok = writeMarkerDoc(ref);
  closeDocFile(ref, 0);
  Bytes out = ok ? Bytes(mem.aData, mem.aData + mem.nLen) : Bytes();
  memStreamFree(&mem);
  return out;
}

/* Reads the bytes into gCurMarker: readMarkerDoc's result. */
inline int readMarkerBytes(const Bytes &b) {
  MemStreamRec mem;
  short ref = memStreamOpen(&mem, b.data(), (long)b.size());
  int ok = readMarkerDoc(ref);
  closeDocFile(ref, 0);
  memStreamFree(&mem);
  return ok;
}

/* ---- Checks ---- */

/* What a read marker must hold whatever the file was: every reference points into the
   document's own lists and every count is its list's length. */
inline ::testing::AssertionResult markerHolds(MrkDoc **doc) {
  std::set<Handle> outlines, entries, garments;
  for (MrkListNode **n = (*doc)->outlines; n; n = (*n)->next) outlines.insert((*n)->item);
  int32_t gc = 0;
  for (MGarmentRec **g = (*doc)->garments; g; g = (*g)->next, gc++) {
    garments.insert((Handle)g);
    if ((*g)->pieceCount < 0 || (*g)->pieceCount > kMrkMaxPieces)
      return ::testing::AssertionFailure() << "piece count";
  }
  if (gc != (*doc)->garmentCount) return ::testing::AssertionFailure() << "garment count";
  int32_t pc = 0;
  for (MPieceRec **e = (*doc)->pieces; e; e = (*e)->next, pc++) entries.insert((Handle)e);
  if (pc != (*doc)->pieceCount) return ::testing::AssertionFailure() << "entry count";
  for (MPieceRec **e = (*doc)->pieces; e; e = (*e)->next) {
    MPieceRec *r = *e;
    if (!garments.count((Handle)r->garment)) return ::testing::AssertionFailure() << "garment";
    if (r->partner && !entries.count((Handle)r->partner))
      return ::testing::AssertionFailure() << "partner";
    if (r->sizeIndex < 0 || r->sizeIndex >= kMrkMaxSizes || r->pieceIndex < 0 ||
        r->pieceIndex >= kMrkMaxPieces)
      return ::testing::AssertionFailure() << "indices";
    if (r->outline && !outlines.count((Handle)r->outline))
      return ::testing::AssertionFailure() << "outline";
    for (PieceOutlineRec **o : r->orientOutlines)
      if (o && !outlines.count((Handle)o)) return ::testing::AssertionFailure() << "slot";
  }
  for (MrkListNode **n = (*doc)->outlines; n; n = (*n)->next) {
    PieceOutlineRec **o = (PieceOutlineRec **)(*n)->item;
    if (!outlineHoldsData(o) || !(*o)->main || (*o)->main->count < 0)
      return ::testing::AssertionFailure() << "outline data";
  }
  return ::testing::AssertionSuccess();
}

/* A fresh current marker around every test, and no block left behind. */
class MrkFileTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    initSizeTables();  /* the program-wide size buffers live for the program */
    static const unsigned char kEmpty[] = {0};
    errorMessage(10, kEmpty);
    internalMessageC("");
    alertLogClear();
    RgnHandle r = NewRgn();
    OpenRgn();
    CloseRgn(r);
    DisposeRgn(r);
    resetPendingLinks();
    growPendingLinks();
    /* A first read and write make the blocks the file layer keeps for the program. */
    MrkDoc **doc = newMarkerDoc();
    gCurMarker = doc;
    Bytes b = writeMarkerBytes();
    disposeMarkerDoc(doc);
    doc = newMarkerDoc();
    gCurMarker = doc;
    readMarkerBytes(b);
    disposeMarkerDoc(doc);
    alertLogClear();
  }
  void SetUp() override {
    /* No port current, as in a process of its own, so that nothing a read does can depend on
       a port an earlier case left (the desk of the window tests). */
    SetPort(nullptr);
    TextState ts;
    GetPortTextState(&ts);  /* the toolbox's fallback port, made once, before the blocks are counted */
    gMemFailed = 0;
    gQuietAlerts = 0;
    alertLogClear();
    live = tbMemLiveBlocks();
    gCurMarker = newMarkerDoc();
    ASSERT_NE(gCurMarker, nullptr);
  }
  void TearDown() override {
    disposeMarkerDoc(gCurMarker);
    gCurMarker = nullptr;
    gCurGarment = nullptr;
    gCurPatDoc = nullptr;
    resetPendingLinks();
    alertLogClear();
    EXPECT_EQ(tbMemLiveBlocks(), live) << "every block made by the test is freed";
  }
  /* A new current marker, the old one disposed. */
  void freshMarker() {
    disposeMarkerDoc(gCurMarker);
    gCurMarker = newMarkerDoc();
  }
  long live = 0;
};

/* Reads the bytes once for every allocation the read makes, that allocation failing: each
   such read fails, reports its shortage and clears the flag; fresh makes a new current marker
   before each read. */
inline void expectEveryAllocationFailureOfAReadFailsCleanly(const Bytes &good,
                                                            const std::function<void()> &fresh) {
  gQuietAlerts = 1;
  sweepAllocationFailures(tbMemFailAfter, tbMemFaultFired, [&](AllocationSweep &sweep) {
    fresh();
    gMemFailed = 0;
    int ok = sweep.run([&] { return readMarkerBytes(good); });
    if (!sweep.fired()) {
      EXPECT_EQ(ok, 1);
      return;
    }
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(gMemFailed, 0) << "reported and cleared";
  });
  gQuietAlerts = 0;
}

/* From the current marker, read from a file: written, read and written twice more, the
   bytes of the first rewrite come back (lists are then in read order). */
inline void expectRewritesSettle(const std::function<void()> &fresh) {
  Bytes second = writeMarkerBytes();
  fresh();
  ASSERT_EQ(readMarkerBytes(second), 1);
  Bytes third = writeMarkerBytes();
  fresh();
  ASSERT_EQ(readMarkerBytes(third), 1);
  EXPECT_EQ(writeMarkerBytes(), second);
}

#endif
