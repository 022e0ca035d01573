/*
 * mrkplaced_test.cpp: placed pieces, saved versions, stored pieces and the marker's run values
 * through the marker file writer and reader: visible pieces read back field for field with
 * their group rings, links and sorted lists; hidden ones are not written; a cut order that
 * misses a piece is completed; stored pieces come back hidden and in no list.
 */
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <map>
#include <vector>

#include "mrkfixture.h"
#include "marker/files/mrkkept.h"
#include "marker/files/plotsetup.h"
#include "marker/model/mrkoutput.h"
#include "marker/model/placed.h"
#include "marker/model/placedlists.h"
#include "marker/model/versions.h"

namespace {

int32_t be32(const Bytes &b, size_t at) {
  return (int32_t)((uint32_t)b[at] << 24 | (uint32_t)b[at + 1] << 16 | (uint32_t)b[at + 2] << 8 |
                   b[at + 3]);
}
/* The positions of the placed-piece section and of the parameter section after it. */
size_t placedAt(const Bytes &b) { return (size_t)be32(b, 29); }
size_t paramsAt(const Bytes &b) { return (size_t)be32(b, 33); }

MPieceRec **entryWithId(MrkDoc **doc, int32_t id) { return findMPieceById(id, doc); }

PatInstance **place(MrkDoc **doc, int32_t entryId, double x, double y) {
  PatInstance **p = newPatInstance(entryWithId(doc, entryId), x, y, kOrientNormal, 1, doc);
  EXPECT_NE(p, nullptr);
  return p;
}

std::vector<PatInstance **> listOf(MrkListNode **n) {
  std::vector<PatInstance **> out;
  for (; n; n = (*n)->next) out.push_back((PatInstance **)(*n)->item);
  return out;
}
std::vector<int32_t> idsOf(MrkListNode **n) {
  std::vector<int32_t> out;
  for (PatInstance **p : listOf(n)) out.push_back((*p)->id);
  return out;
}

/* The placed pieces of the rich marker: five visible (a group ring of two, a linked pair, odd
   values in every field), one hidden, a cut order that holds three visible pieces, the hidden
   one and one of them twice. */
struct Placed {
  std::vector<PatInstance **> visible;
  PatInstance **hidden = nullptr;
};

Placed placePieces(MrkDoc **doc) {
  Placed out;
  const int32_t entries[5] = {0, 1, 3, 4, 6};
  for (int k = 0; k < 5; k++) out.visible.push_back(place(doc, entries[k], 10.0 * k + 0.5, 3.0 * k));
  out.hidden = place(doc, 2, 70, 5);
  (*out.hidden)->flags |= kInstHidden;
  for (int k = 0; k < 5; k++) {
    PatInstance *r = *out.visible[k];
    r->flags = (uint8_t)(k == 2 ? kInstSelected | kInstSingleOfPair : 0);
    r->rotCos = 0.5 + k;
    r->rotSin = -0.25 * k;
    r->flipParity = (uint8_t)(k & 3);
    r->ownArea = 12.5 * k;
    r->linkCounts = (uint8_t)(k == 3);
    r->anchor = DPoint{1.0 * k, -2.0 * k};
    r->bundle = k == 4 ? -1 : k + 7;
    EXPECT_EQ(setMrkInstanceKept(out.visible[k], MrkInstanceKept{100 + k, -k}), 1);
  }
  (*out.visible[0])->groupNext = out.visible[1];
  (*out.visible[1])->groupNext = out.visible[0];
  (*out.visible[2])->groupNext = out.hidden;  /* not written: no piece has the id */
  (*out.visible[3])->link = out.visible[4];
  (*out.visible[4])->link = out.visible[3];
  MrkListNode **cut = nullptr;
  for (PatInstance **p : {out.visible[3], out.hidden, out.visible[3], out.visible[1], out.visible[0]}) {
    MrkListNode **n = newMrkListNode((Handle)p);
    (*n)->next = cut;
    cut = n;
  }
  (*doc)->listPlaced = cut;  /* 0, 1, 3, hidden, 3 */
  return out;
}

/* Two stored pieces and two saved versions of three pieces each, with the run values. */
void addPlacement(MrkDoc **doc) {
  MrkDoc *d = *doc;
  d->nestSetting1 = 31;
  d->nestGap = 12.75;
  d->nestSetting2 = 2;
  d->nestSetting5 = 5;
  d->nestFlag1 = 1;
  d->nestDouble1 = 8.5;
  d->nestSetting6 = 9;
  d->nestFlag2 = 1;
  d->nestFlag3 = 1;
  d->nestDouble2 = 14.25;
  d->nestDouble3 = 15.5;
  d->nestFlag4 = 1;
  d->versionLimit = 5;
  ASSERT_EQ(setMrkRunKept(doc, MrkRunKept{11.5, 12, 1, 18}), 1);
  d = *doc;
  d->versionPieceCount = 3;
  d->versionPieceArray = NewPtrClear(12);
  for (int k = 0; k < 3; k++) ((int32_t *)(*doc)->versionPieceArray)[k] = 40 + k;
  for (int n = 0; n < 2; n++) {
    MrkVersionRec *v = addMarkerVersion(doc, 0);
    ASSERT_NE(v, nullptr);
    v->text[0] = 2;
    v->text[1] = 'V';
    v->text[2] = (char)('1' + n);
    v->keep = (uint8_t)n;
    v->extraCount = n;
    for (int k = 0; k < 3; k++) {
      v->pieceInts[k] = n * 10 + k;
      v->pieceX[k] = 1.5 * k;
      v->pieceY[k] = -1.5 * k + n;
      v->pieceAngle[k] = 90.0 * n;
      DPoint pt{k + 0.25, n + 0.75};
      memcpy(v->pieceExtra[k].bytes, &pt, sizeof pt);
    }
    ASSERT_EQ(setMrkVersionKept(v, 3, MrkVersionKept{2.5 + n, 7 + n, 81.25 + n, -4.0}), 1);
  }
  char *table = newMrkStoredTable(2);
  ASSERT_NE(table, nullptr);
  (*doc)->storedInstances = table;
  (*doc)->storedCount = 2;
  for (int k = 0; k < 2; k++) {
    PatInstance **p = (PatInstance **)NewHandleClear((Size)sizeof(PatInstance));
    (*p)->flags = kInstHidden;
    (*p)->id = 500 + k;
    (*p)->entry = entryWithId(doc, 5);
    (*p)->outline = (*(*p)->entry)->outline;
    (*p)->bundle = -1;
    (*p)->position = DPoint{5.0 * k, 1};
    (*p)->left = k;
    (*p)->right = k + 20;
    ((MrkStoredInstance *)(*doc)->storedInstances)[k].piece = p;
    MrkStoredKept *kept = mrkStoredKept(doc, k);
    kept->entry = entryWithId(doc, k);
    kept->point1 = DPoint{1, 2.0 + k};
    kept->point2 = DPoint{3, 4};
    for (int i = 0; i < 4; i++) kept->values[i] = i * 0.5 + k;
  }
  /* The first stored piece's group link is cleared when written. */
  (*((MrkStoredInstance *)(*doc)->storedInstances)[0].piece)->groupNext =
      ((MrkStoredInstance *)(*doc)->storedInstances)[1].piece;
}

/* The values the marker file once dropped: a section gap of half a centimetre, pieces left
   out of the cut, the repeat switches with their mode. */
void setOnceDroppedFields(MrkDoc **doc, const Placed &placed) {
  (*doc)->nestGap = 0.5;
  (*doc)->nestDouble1 = 73.0;
  (*placed.visible[3])->cutFlags = kInstNoCut;  /* the piece whose linkCounts is 1 */
  (*placed.visible[1])->cutFlags = kInstNoCut;
  (*(*doc)->params)->matchX = 1;
  (*(*doc)->options)->repeatMode = 3;
}

bool sortedBy(MrkListNode **head, int order) {
  std::vector<PatInstance **> v = listOf(head);
  for (size_t k = 1; k < v.size(); k++) {
    const PatInstance &a = **v[k - 1], &b = **v[k];
    bool fine = order == kOrderRight ? a.right >= b.right
                : order == kOrderTop ? a.top <= b.top
                                     : a.bottom >= b.bottom;
    if (!fine) return false;
  }
  return true;
}

class MrkPlacedTest : public MrkFileTest {};

TEST_F(MrkPlacedTest, PlacedPiecesVersionsAndStoredPiecesReadBack) {
  buildRichMarker(gCurMarker);
  Placed built = placePieces(gCurMarker);
  addPlacement(gCurMarker);
  std::vector<int32_t> ids = idsOf((*gCurMarker)->listByLeft);
  ids.erase(std::find(ids.begin(), ids.end(), (*built.hidden)->id));
  std::map<int32_t, PatInstance> before;
  std::map<int32_t, std::pair<int32_t, int32_t>> refs;  /* entry id, outline index */
  for (PatInstance **p : built.visible) {
    before[(*p)->id] = **p;
    refs[(*p)->id] = {(*(*p)->entry)->id, (*(*p)->outline)->index};
  }
  const int32_t counter = (*gCurMarker)->nextInstanceId;
  const int32_t id0 = (*built.visible[0])->id, id1 = (*built.visible[1])->id,
                id3 = (*built.visible[3])->id, id4 = (*built.visible[4])->id;

  Bytes b = writeMarkerBytes();
  ASSERT_FALSE(b.empty());
  EXPECT_EQ(be32(b, placedAt(b) + 4), 5) << "the count is the pieces written";
  /* The cut order was completed in memory: 0, 1, 3, hidden, then the missing ones in list-1
     order; the repeat of 3 is gone. */
  std::vector<int32_t> cut = idsOf((*gCurMarker)->listPlaced);
  ASSERT_EQ(cut.size(), 6u);
  EXPECT_EQ(std::vector<int32_t>(cut.begin(), cut.begin() + 3), (std::vector<int32_t>{id0, id1, id3}));
  std::vector<int32_t> expectedCut = {id0, id1, id3};
  for (int32_t id : ids)
    if (std::find(expectedCut.begin(), expectedCut.end(), id) == expectedCut.end())
      expectedCut.push_back(id);

  freshMarker();
  ASSERT_EQ(readMarkerBytes(b), 1) << gMrkLastRefusal.text;
  MrkDoc **doc = gCurMarker;
  EXPECT_TRUE(markerHolds(doc));
  EXPECT_EQ((*doc)->nextInstanceId, counter);
  EXPECT_EQ((*doc)->instanceCount, 5);
  EXPECT_EQ(idsOf((*doc)->listByLeft), ids);
  for (PatInstance **p : listOf((*doc)->listByLeft)) {
    SCOPED_TRACE((*p)->id);
    const PatInstance &was = before[(*p)->id];
    const PatInstance &r = **p;
    EXPECT_EQ(r.flags, was.flags);
    EXPECT_EQ(std::vector<int32_t>({r.left, r.right, r.top, r.bottom}),
              std::vector<int32_t>({was.left, was.right, was.top, was.bottom}));
    EXPECT_EQ(r.orientation, was.orientation);
    EXPECT_EQ(r.position.x, was.position.x);
    EXPECT_EQ(r.position.y, was.position.y);
    ASSERT_NE(r.entry, nullptr);
    EXPECT_EQ((*r.entry)->id, refs[r.id].first);
    ASSERT_NE(r.outline, nullptr);
    EXPECT_EQ((*r.outline)->index, refs[r.id].second);
    EXPECT_EQ(r.bundle, was.bundle);
    EXPECT_EQ(r.rotCos, was.rotCos);
    EXPECT_EQ(r.rotSin, was.rotSin);
    EXPECT_EQ(r.flipParity, was.flipParity);
    EXPECT_EQ(r.ownArea, was.ownArea);
    EXPECT_EQ(r.linkCounts, was.linkCounts);
    EXPECT_EQ(r.anchor.x, was.anchor.x);
    EXPECT_EQ(r.anchor.y, was.anchor.y);
    MrkInstanceKept kept = mrkInstanceKept(p);
    EXPECT_EQ(kept.i5 - 100, -kept.i7);
  }
  std::map<int32_t, PatInstance **> byId;
  for (PatInstance **p : listOf((*doc)->listByLeft)) byId[(*p)->id] = p;
  EXPECT_EQ((*byId[id0])->groupNext, byId[id1]);
  EXPECT_EQ((*byId[id1])->groupNext, byId[id0]);
  for (PatInstance **p : listOf((*doc)->listByLeft))
    if ((*p)->id != id0 && (*p)->id != id1) {
      EXPECT_EQ((*p)->groupNext, nullptr) << "no piece has the id";
    }
  EXPECT_EQ((*byId[id3])->link, byId[id4]);
  EXPECT_EQ((*byId[id4])->link, byId[id3]);
  /* Lists 2, 4 and 8 are built again and sorted. */
  for (int order : {kOrderRight, kOrderTop, kOrderBottom}) {
    MrkListNode **head = placedList(order, doc);
    EXPECT_EQ(listOf(head).size(), 5u) << order;
    EXPECT_TRUE(sortedBy(head, order)) << order;
  }
  EXPECT_EQ(idsOf((*doc)->listPlaced), expectedCut);

  /* The placement block. */
  MrkDoc *d = *doc;
  EXPECT_EQ(d->nestGap, 12.75) << "the section gap is a double in the file";
  EXPECT_EQ(d->nestSetting1, 31);
  EXPECT_EQ(d->nestSetting2, 2);
  EXPECT_EQ(d->nestSetting5, 5);
  EXPECT_EQ(d->nestFlag1, 1);
  EXPECT_EQ(d->nestDouble1, 8.0) << "the minimum yield, stored as an integer, keeps its whole part";
  EXPECT_EQ(d->nestSetting6, 9);
  EXPECT_EQ(d->nestFlag2, 1);
  EXPECT_EQ(d->nestFlag3, 1);
  EXPECT_EQ(d->nestDouble2, 14.25);
  EXPECT_EQ(d->nestDouble3, 15.5);
  EXPECT_EQ(d->nestFlag4, 1);
  MrkRunKept run = mrkRunKept(doc);
  EXPECT_EQ(run.r11, 11.5);
  EXPECT_EQ(run.r12, 12);
  EXPECT_EQ(run.r16, 1);
  EXPECT_EQ(run.r18, 18);
  EXPECT_EQ(d->versionLimit, 5);
  ASSERT_EQ(d->versionPieceCount, 3);
  EXPECT_EQ(((int32_t *)d->versionPieceArray)[2], 42);
  ASSERT_EQ(d->versionCount, 2);
  int n = 1;  /* newest first, as they were */
  for (MrkVersionRec *v = d->versions; v; v = v->next, n--) {
    SCOPED_TRACE(n);
    EXPECT_EQ(v->text[0], 2);
    EXPECT_EQ(v->text[2], '1' + n);
    EXPECT_EQ(v->keep, n);
    EXPECT_EQ(v->extraCount, n);
    for (int k = 0; k < 3; k++) {
      EXPECT_EQ(v->pieceInts[k], n * 10 + k);
      EXPECT_EQ(v->pieceX[k], 1.5 * k);
      EXPECT_EQ(v->pieceY[k], -1.5 * k + n);
      EXPECT_EQ(v->pieceAngle[k], 90.0 * n);
      DPoint pt;
      memcpy(&pt, v->pieceExtra[k].bytes, sizeof pt);
      EXPECT_EQ(pt.x, k + 0.25);
      EXPECT_EQ(pt.y, n + 0.75);
    }
    MrkVersionKept kept = mrkVersionKept(v, 3);
    EXPECT_EQ(kept.minutes, 2.5 + n);
    EXPECT_EQ(kept.value2, 7 + n);
    EXPECT_EQ(kept.efficiency, 81.25 + n);
    EXPECT_EQ(kept.value4, -4.0);
  }
  EXPECT_EQ(n, -1);
  ASSERT_EQ(d->storedCount, 2);
  for (int k = 0; k < 2; k++) {
    SCOPED_TRACE(k);
    PatInstance **p = ((MrkStoredInstance *)(*doc)->storedInstances)[k].piece;
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE((*p)->flags & kInstHidden);
    EXPECT_EQ((*p)->id, 500 + k);
    EXPECT_EQ((*p)->groupNext, nullptr);
    EXPECT_EQ((*p)->right, k + 20);
    EXPECT_EQ((*(*p)->entry)->id, 5);
    for (int order : {kOrderLeft, kOrderRight, kOrderTop, kOrderBottom, kOrderPlaced})
      for (PatInstance **q : listOf(placedList(order, doc))) EXPECT_NE(q, p) << order;
    const MrkStoredKept *kept = mrkStoredKept(doc, k);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->second, nullptr);
    EXPECT_EQ((*kept->entry)->id, k);
    EXPECT_EQ(kept->point1.y, 2.0 + k);
    EXPECT_EQ(kept->point2.x, 3.0);
    EXPECT_EQ(kept->values[3], 1.5 + k);
  }

  expectRewritesSettle([&] { freshMarker(); });
}

/* The section gap's half centimetre, the no-cut bit, the repeat mode and the plot settings
   come back, the rest of each byte as it was, and the file read back writes the same bytes. */
TEST_F(MrkPlacedTest, OnceDroppedFieldsReadBackAndTheFileRewritesByteForByte) {
  buildRichMarker(gCurMarker);
  Placed built = placePieces(gCurMarker);
  addPlacement(gCurMarker);
  setOnceDroppedFields(gCurMarker, built);
  (*built.visible[2])->groupNext = nullptr;  /* the link to the hidden piece is not written */
  /* The plot part of the output settings. */
  PlotConfig **plot = mrkPlotConfig(gCurMarker);
  ASSERT_NE(plot, nullptr);
  (*plot)->deviceType = 12;
  (*plot)->plotWidth = 120.5;
  (*plot)->plotLength = 310.25;
  (*plot)->scaleX = 0.995;
  (*plot)->scaleY = 1.0025;
  (*plot)->labelSize = 0.75;
  (*plot)->penToolNumber = 4;
  const int32_t noCut1 = (*built.visible[1])->id, noCut3 = (*built.visible[3])->id;
  Bytes first = writeMarkerBytes();
  ASSERT_FALSE(first.empty());
  freshMarker();
  ASSERT_EQ(readMarkerBytes(first), 1) << gMrkLastRefusal.text;
  MrkDoc **doc = gCurMarker;
  EXPECT_EQ((*doc)->nestGap, 0.5);
  EXPECT_EQ((*doc)->nestDouble1, 73.0);
  EXPECT_EQ((*(*doc)->options)->repeatMode, 3);
  for (PatInstance **p : listOf((*doc)->listByLeft)) {
    const bool noCut = (*p)->id == noCut1 || (*p)->id == noCut3;
    EXPECT_EQ((*p)->cutFlags, noCut ? kInstNoCut : 0) << (*p)->id;
    EXPECT_EQ((*p)->linkCounts, (*p)->id == noCut3 ? 1 : 0) << (*p)->id;
  }
  ASSERT_NE((*(*doc)->patDoc)->outputRec, nullptr);
  const PlotConfig &readPlot = (*(*(*doc)->patDoc)->outputRec)->plot;
  EXPECT_EQ(readPlot.deviceType, 12);
  EXPECT_EQ(readPlot.plotWidth, 120.5);
  EXPECT_EQ(readPlot.plotLength, 310.25);
  EXPECT_EQ(readPlot.scaleX, 0.995);
  EXPECT_EQ(readPlot.scaleY, 1.0025);
  EXPECT_EQ(readPlot.labelSize, 0.75);
  EXPECT_EQ(readPlot.penToolNumber, 4);
  /* Every section comes back byte for byte but the outlines and the guide lines, whose lists
     the reader builds by putting each node at the head (so their order turns with every read
     and comes back with the next). */
  const Bytes second = writeMarkerBytes();
  ASSERT_EQ(second.size(), first.size());
  auto section = [&](const Bytes &f, int entry) {
    const size_t from = (size_t)be32(first, 13 + 4 * entry);
    const size_t to = entry < 7 ? (size_t)be32(first, 17 + 4 * entry) : first.size();
    return Bytes(f.begin() + (long)from, f.begin() + (long)to);
  };
  EXPECT_EQ(Bytes(second.begin(), second.begin() + 45), Bytes(first.begin(), first.begin() + 45));
  for (int entry : {0, 1, 3, 4, 5, 7}) EXPECT_EQ(section(second, entry), section(first, entry)) << entry;
  /* Read and written twice more, the file is what it was. */
  freshMarker();
  ASSERT_EQ(readMarkerBytes(second), 1);
  const Bytes third = writeMarkerBytes();
  freshMarker();
  ASSERT_EQ(readMarkerBytes(third), 1);
  EXPECT_EQ(writeMarkerBytes(), second);

  /* Switching the repeat off is what the file keeps of the mode. */
  (*(*gCurMarker)->params)->matchX = 0;
  Bytes off = writeMarkerBytes();
  freshMarker();
  ASSERT_EQ(readMarkerBytes(off), 1);
  EXPECT_EQ((*(*gCurMarker)->options)->repeatMode, 0);
}

/* A placed piece of an old file that names a stale outline and box takes both again from its
   entry; a piece turned freely keeps its own outline. */
TEST_F(MrkPlacedTest, OldPlacedPiecesAreRecomputedFromTheirEntries) {
  buildRichMarker(gCurMarker);
  MrkDoc **doc = gCurMarker;
  PatInstance **a = place(doc, 0, 10, 4);
  PatInstance **b = place(doc, 1, 40, 8);
  ASSERT_TRUE(a && b);
  PieceOutlineRec **right = (*a)->outline;
  const PatInstance before = **a;
  (*a)->outline = (*b)->outline;  /* another entry's */
  (*a)->left = (*a)->right = (*a)->top = (*a)->bottom = 0;
  /* b turned freely, on an outline of its own. */
  PieceOutlineRec **own = (*b)->outline;
  (*b)->orientation = kOrientFree;
  refreshPlacedFromEntries(doc);
  EXPECT_EQ((*a)->outline, right);
  EXPECT_EQ(std::vector<int32_t>({(*a)->left, (*a)->right, (*a)->top, (*a)->bottom}),
            std::vector<int32_t>({before.left, before.right, before.top, before.bottom}));
  EXPECT_EQ((*b)->outline, own) << "a freely turned piece keeps its own outline";
}

TEST_F(MrkPlacedTest, AnEmptyCutOrderWritesItsByteAloneAndHiddenPiecesAreLeftOut) {
  buildRichMarker(gCurMarker);
  PatInstance **a = place(gCurMarker, 0, 1, 1);
  PatInstance **h = place(gCurMarker, 1, 5, 5);
  (*h)->flags |= kInstHidden;
  ASSERT_NE(a, nullptr);
  Bytes b = writeMarkerBytes();
  ASSERT_FALSE(b.empty());
  const size_t at = placedAt(b);
  ASSERT_EQ(be32(b, at + 4), 1);
  /* Counter, count, one record; then the cut-order byte 0, and the parameters follow it. */
  const size_t end = paramsAt(b);
  EXPECT_EQ(b[end - 1], 0);
  freshMarker();
  ASSERT_EQ(readMarkerBytes(b), 1);
  EXPECT_EQ(listOf((*gCurMarker)->listByLeft).size(), 1u);
  EXPECT_EQ((*gCurMarker)->listPlaced, nullptr);
  /* The same marker with a cut order: V ids follow the byte 1. */
  freshMarker();
  buildRichMarker(gCurMarker);
  PatInstance **c = place(gCurMarker, 0, 1, 1);
  (*gCurMarker)->listPlaced = newMrkListNode((Handle)c);
  Bytes withCut = writeMarkerBytes();
  EXPECT_EQ(withCut.size(), b.size() + 4);
  const size_t cutEnd = paramsAt(withCut);
  EXPECT_EQ(withCut[cutEnd - 5], 1);
  EXPECT_EQ(be32(withCut, cutEnd - 4), (*c)->id);
}

TEST_F(MrkPlacedTest, EveryAllocationFailureOfAReadWithPlacedPiecesFailsCleanly) {
  buildRichMarker(gCurMarker);
  placePieces(gCurMarker);
  addPlacement(gCurMarker);
  Bytes good = writeMarkerBytes();
  ASSERT_FALSE(good.empty());
  expectEveryAllocationFailureOfAReadFailsCleanly(good, [&] { freshMarker(); });
}

TEST_F(MrkPlacedTest, ADamagedPlacedSectionIsRefused) {
  buildRichMarker(gCurMarker);
  placePieces(gCurMarker);
  addPlacement(gCurMarker);
  Bytes good = writeMarkerBytes();
  gQuietAlerts = 1;
  /* The count of placed pieces made huge or negative. */
  for (int32_t v : {-1, 0x7FFFFFFF, 1000}) {
    SCOPED_TRACE(v);
    Bytes b = good;
    const size_t at = placedAt(b) + 4;
    for (int i = 0; i < 4; i++) b[at + i] = (unsigned char)((uint32_t)v >> (24 - 8 * i));
    freshMarker();
    EXPECT_EQ(readMarkerBytes(b), 0);
  }
  gQuietAlerts = 0;
}

/* A small marker with every placed kind: three visible pieces in a group ring with a cut
   order, a hidden one, one saved version of two pieces and one stored piece. */
void buildSmallPlaced(MrkDoc **doc) {
  MGarmentRec **g = testGarment(doc, 1, 2, false, 3);
  addPieceOutline(testOutline(0, (*g)->patDoc), doc);
  addPieceOutline(testOutline(3, (*g)->patDoc), doc);
  testEntry(doc, g, 0, 0, 0, findOutlineByIndex(0, doc), nullptr, nullptr);
  testEntry(doc, g, 0, 1, 1, findOutlineByIndex(1, doc), nullptr, nullptr);
  (*(*doc)->params)->layerCount = 2;
  for (int s = 0; s < kMrkMaxSizes; s++)
    for (int l = 0; l < kMrkMaxLayers; l++) (*g)->layerCounts[s][l] = 0;
  PatInstance **p[4];
  for (int k = 0; k < 4; k++) p[k] = place(doc, k & 1, 10.0 * k, 1);
  (*p[3])->flags |= kInstHidden;
  (*p[0])->groupNext = p[1];
  (*p[1])->groupNext = p[0];
  (*p[2])->link = p[0];
  (*doc)->listPlaced = newMrkListNode((Handle)p[2]);
  (*doc)->versionPieceCount = 2;
  (*doc)->versionPieceArray = NewPtrClear(8);
  (*doc)->versionLimit = 3;
  MrkVersionRec *v = addMarkerVersion(doc, 0);
  v->pieceX[1] = 3.5;
  (*doc)->storedInstances = newMrkStoredTable(1);
  (*doc)->storedCount = 1;
  PatInstance **stored = (PatInstance **)NewHandleClear((Size)sizeof(PatInstance));
  (*stored)->id = 77;
  (*stored)->bundle = -1;
  (*stored)->entry = findMPieceById(1, doc);
  (*stored)->flags = kInstHidden;
  ((MrkStoredInstance *)(*doc)->storedInstances)[0].piece = stored;
}

/* A placed piece must name an outline and (when it names one) a piece entry the file holds:
   one that names none is refused as damaged where it is read, instead of reaching the nesting
   and the layout check as a piece without an outline. */
TEST_F(MrkPlacedTest, APlacedPieceNamingNoOutlineOrEntryOfTheFileIsRefused) {
  buildSmallPlaced(gCurMarker);
  const Bytes good = writeMarkerBytes();
  ASSERT_FALSE(good.empty());
  /* The first record: flags, box, orientation, position and id come before the entry id and
     the outline index. */
  const size_t rec = placedAt(good) + 8, entryAt = rec + 1 + 16 + 4 + 16 + 4, outlineAt = entryAt + 4;
  ASSERT_TRUE(be32(good, outlineAt) == 0 || be32(good, outlineAt) == 1);
  ASSERT_TRUE(be32(good, entryAt) == 0 || be32(good, entryAt) == 1);
  struct Case {
    const char *what;
    size_t at;
    int32_t value;
  };
  const Case cases[] = {{"an outline index no outline has", outlineAt, 999},
                        {"no outline", outlineAt, -1},
                        {"an entry id no entry has", entryAt, 999}};
  gQuietAlerts = 1;
  for (const Case &c : cases) {
    Bytes b = good;
    for (int i = 0; i < 4; i++) b[c.at + i] = (unsigned char)((uint32_t)c.value >> (24 - 8 * i));
    freshMarker();
    alertLogClear();
    EXPECT_EQ(readMarkerBytes(b), 0) << c.what;
    EXPECT_GE(alertLogCount(), 1) << c.what << ": the refusal is said";
  }
  gQuietAlerts = 0;
  freshMarker();
  EXPECT_EQ(readMarkerBytes(good), 1);
}

/* Every prefix from the placed section on is refused, and every changed byte there either reads
   a sound marker or is refused with a message. */
constexpr int kPlacedSweepParts = 12;
class MrkPlacedSweep : public MrkFileTest, public ::testing::WithParamInterface<int> {};

TEST_P(MrkPlacedSweep, DamageFromThePlacedSectionOnIsRefusedOrReadsSoundly) {
  buildSmallPlaced(gCurMarker);
  Bytes good = writeMarkerBytes();
  ASSERT_FALSE(good.empty());
  const size_t start = placedAt(good), span = good.size() - start;
  const size_t from = start + span * (size_t)GetParam() / kPlacedSweepParts;
  const size_t to = start + span * (size_t)(GetParam() + 1) / kPlacedSweepParts;
  gQuietAlerts = 1;
  for (size_t n = from; n < to; n++) {
    freshMarker();
    alertLogClear();
    ASSERT_EQ(readMarkerBytes(Bytes(good.begin(), good.begin() + (long)n)), 0) << "a prefix of " << n;
  }
  for (size_t i = from; i < to; i++) {
    Bytes b = good;
    b[i] ^= 0xA5;
    freshMarker();
    if (readMarkerBytes(b)) {
      ASSERT_TRUE(markerHolds(gCurMarker)) << "byte " << i;
      /* Links point at pieces of the marker's own list. */
      std::vector<PatInstance **> pieces = listOf((*gCurMarker)->listByLeft);
      auto known = [&](PatInstance **q) {
        return !q || std::find(pieces.begin(), pieces.end(), q) != pieces.end();
      };
      for (PatInstance **p : pieces) {
        ASSERT_TRUE(known((*p)->groupNext) && known((*p)->link)) << "byte " << i;
        ASSERT_FALSE((*p)->flags & kInstHidden) << "byte " << i;
      }
      for (PatInstance **q : listOf((*gCurMarker)->listPlaced)) ASSERT_TRUE(known(q)) << "byte " << i;
    }
  }
  gQuietAlerts = 0;
}

INSTANTIATE_TEST_SUITE_P(Parts, MrkPlacedSweep, ::testing::Range(0, kPlacedSweepParts));

/* A file whose list 1 is not by left side (as an older writer could leave it after moves) is
   sorted on reading, so that the point and rectangle queries find every piece; pieces of
   equal keys keep the file's order, and a file in order reads back and writes byte for byte. */
TEST_F(MrkPlacedTest, PiecesStoredOutOfOrderAnswerThePointAndRectangleQueries) {
  buildRichMarker(gCurMarker);
  /* Pushed at the heads unsorted: list 1 holds them right to left, two on the same place. */
  const double xs[5] = {0, 400, 400, 800, 1200};
  std::vector<PatInstance **> made;
  for (double x : xs) {
    PatInstance **p = newPatInstance(entryWithId(gCurMarker, 0), x, 50, kOrientNormal, 0, gCurMarker);
    ASSERT_NE(p, nullptr);
    made.push_back(p);
  }
  ASSERT_LT((**made[1]).right, (**made[3]).left) << "the pieces lie apart";
  const int32_t twinFirst = (*made[2])->id, twinSecond = (*made[1])->id;  /* list-1 order */
  Bytes b = writeMarkerBytes();
  ASSERT_FALSE(b.empty());
  freshMarker();
  ASSERT_EQ(readMarkerBytes(b), 1);
  MrkDoc **doc = gCurMarker;
  std::vector<PatInstance **> read = listOf((*doc)->listByLeft);
  ASSERT_EQ(read.size(), 5u);
  for (size_t k = 1; k < read.size(); k++) EXPECT_LE((*read[k - 1])->left, (*read[k])->left);
  EXPECT_EQ((*read[1])->id, twinFirst) << "equal pieces keep the file's order";
  EXPECT_EQ((*read[2])->id, twinSecond);
  EXPECT_TRUE(sortedBy((*doc)->listByRight, kOrderRight));
  for (PatInstance **p : read) {
    const double cx = ((*p)->left + (*p)->right) / 2.0, cy = ((*p)->top + (*p)->bottom) / 2.0;
    int dir = 0;
    MrkCursor c = nullptr;
    std::vector<int32_t> atPoint;
    for (PatInstance **q = firstPatInstanceAtPoint(doc, cx, cy, &dir, &c); q;
         q = nextPatInstanceAtPoint(doc, cx, cy, dir, &c))
      atPoint.push_back((*q)->id);
    const size_t expected = (*p)->left == (*read[1])->left ? 2u : 1u;
    EXPECT_EQ(atPoint.size(), expected) << "at the centre of piece " << (*p)->id;
    EXPECT_NE(std::find(atPoint.begin(), atPoint.end(), (*p)->id), atPoint.end());
  }
  /* A band over the middle three pieces, and one over all of them from either end. */
  struct Band {
    double x1, x2;
    size_t found;
  } bands[] = {{(double)(*read[1])->left + 1, (double)(*read[3])->right - 1, 3},
               {(double)(*read[0])->left + 1, (double)(*read[4])->right - 1, 5},
               {(double)(*read[3])->left + 1, (double)(*read[4])->right + 100, 2}};
  for (const Band &band : bands) {
    int dir = 0;
    MrkCursor c = nullptr;
    size_t found = 0;
    for (PatInstance **q = firstPatInstanceInRect(doc, band.x1, 0, band.x2, 5000, &dir, &c); q;
         q = nextPatInstanceInRect(doc, band.x1, 0, band.x2, 5000, dir, &c))
      found++;
    EXPECT_EQ(found, band.found) << band.x1 << " to " << band.x2;
  }
  /* Now in order, the marker writes a placed section that reads back and writes again
     unchanged. */
  auto placedSection = [](const Bytes &f) {
    return Bytes(f.begin() + (long)placedAt(f), f.begin() + (long)paramsAt(f));
  };
  Bytes sorted = writeMarkerBytes();
  freshMarker();
  ASSERT_EQ(readMarkerBytes(sorted), 1);
  EXPECT_EQ(placedSection(writeMarkerBytes()), placedSection(sorted));
}

/* The checked-in fixture of the --check command's placed case is this marker written
   (VESTAMO_WRITE_FIXTURES writes it anew); it reads back with its pieces and versions. */
TEST_F(MrkPlacedTest, TheCheckedInPlacedFixtureIsWhatThisMarkerWrites) {
  buildRichMarker(gCurMarker);
  Placed built = placePieces(gCurMarker);
  addPlacement(gCurMarker);
  setOnceDroppedFields(gCurMarker, built);
  Bytes b = writeMarkerBytes();
  const std::string path =
      std::string(VESTAMO_SOURCE_DIR) + "/marker/files/tests/fixtures/rich-placed.MRK";
  if (getenv("VESTAMO_WRITE_FIXTURES"))
    std::ofstream(path, std::ios::binary).write((const char *)b.data(), (std::streamsize)b.size());
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in.good()) << path;
  Bytes fixture((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(fixture.size(), b.size());
  freshMarker();
  ASSERT_EQ(readMarkerBytes(fixture), 1);
  EXPECT_EQ(listOf((*gCurMarker)->listByLeft).size(), 5u);
  EXPECT_EQ((*gCurMarker)->versionCount, 2);
  EXPECT_EQ((*gCurMarker)->storedCount, 2);
}

}  // namespace
