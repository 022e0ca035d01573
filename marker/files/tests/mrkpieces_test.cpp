/*
 * mrkpieces_test.cpp: piece entries in the file: partners by id, the per-copy array, the group
 * runs, and the rebuilding of outline slots whose outline the file does not hold.
 */
#include "mrkfixture.h"
#include "marker/files/mrkrebuild.h"
#include "services/menubar/cmdtrace.h"

namespace {

/* Big-endian long at a position. */
int32_t longAt(const Bytes &b, size_t at) {
  return (int32_t)((uint32_t)b[at] << 24 | (uint32_t)b[at + 1] << 16 | (uint32_t)b[at + 2] << 8 | b[at + 3]);
}
void putLong(Bytes &b, size_t at, int32_t v) {
  for (int i = 0; i < 4; i++) b[at + i] = (unsigned char)(((uint32_t)v >> (24 - 8 * i)) & 0xFF);
}

/* One garment entry of one piece, one outline, one entry with pieces per garment p; the entry
   names outline index 0 in slot 1 and `slot2` in slot 2. */
void buildOneEntry(MrkDoc **doc, int32_t perGarment) {
  MGarmentRec **g = testGarment(doc, 1, 2, false, 0);
  addPieceOutline(testOutline(3, (*g)->patDoc), doc);
  MPieceRec **e = testEntry(doc, g, 0, 0, 9, findOutlineByIndex(0, doc), nullptr, nullptr);
  (*e)->perGarment = perGarment;
  if (perGarment == 0) {
    DisposePtr((Ptr)(*e)->copyCounts);
    (*e)->copyCounts = nullptr;
  }
  (*(*doc)->params)->layerCount = 2;
}

/* Where the piece-entry section's slot 2 reference lies: after rows 1 to 18. */
size_t slot2At(const Bytes &b) {
  size_t pieces = (size_t)longAt(b, 13 + 4 * 3);
  return pieces + 4 + 1 + 5 * 4 + 32 + 16 + 16 + 4 + 8 + 4 + 4 + 1 + 1 + 4 + 4 + 4 + 4;
}

TEST_F(MrkFileTest, PartnersByIdAndTheCopyArrayOnlyWithPiecesPerGarment) {
  buildOneEntry(gCurMarker, 0);
  Bytes zero = writeMarkerBytes();
  freshMarker();
  buildOneEntry(gCurMarker, 2);
  Bytes two = writeMarkerBytes();
  /* total 4 / 2 per garment: two copy values more */
  EXPECT_EQ(two.size(), zero.size() + 8);
  /* A partner id that no entry has gives no partner and no message. */
  size_t partner = slot2At(two) - 8;
  ASSERT_EQ(longAt(two, partner), -1);
  putLong(two, partner, 12345);
  freshMarker();
  alertLogClear();
  ASSERT_EQ(readMarkerBytes(two), 1);
  EXPECT_EQ((*(*gCurMarker)->pieces)->partner, nullptr);
  EXPECT_EQ(alertLogCount(), 0);
  EXPECT_EQ((*(*gCurMarker)->pieces)->copyCounts[0], 9);
}

TEST_F(MrkFileTest, TwoGroupsWriteTwoRunsFromValuesZeroAndSix) {
  buildOneEntry(gCurMarker, 1);
  MGarmentRec **g = (*gCurMarker)->garments;
  for (int s = 0; s < kMrkMaxSizes; s++)
    for (int l = 0; l < kMrkMaxLayers; l++) (*g)->layerCounts[s][l] = 6 * s + l < 86 ? 6 * s + l : 0;
  Bytes b = writeMarkerBytes();
  /* The runs end the garment entry, just before the outline section. */
  size_t outlines = (size_t)longAt(b, 13 + 4 * 2);
  for (int k = 0; k < 80; k++) {
    EXPECT_EQ(longAt(b, outlines - 640 + 4 * (size_t)k), k) << k;
    EXPECT_EQ(longAt(b, outlines - 320 + 4 * (size_t)k), 6 + k) << k;
  }
}

PieceOutlineRec **fakeMirror(PieceOutlineRec **rec, int code) {
  PieceOutlineRec **copy = copyPieceOutline(rec);
  if (copy) (*copy)->flags = (uint8_t)(0x40 | code);
  return copy;
}

PieceOutlineRec **fakeFold(PieceOutlineRec **rec, PieceOutlineRec ***first, int, int) {
  *first = copyPieceOutline(rec);
  return copyPieceOutline(rec);
}

TEST_F(MrkFileTest, AMissingSlotIsBuiltFromTheOthersWithItsStoredIndex) {
  buildOneEntry(gCurMarker, 1);
  Bytes b = writeMarkerBytes();
  size_t at = slot2At(b);
  ASSERT_EQ(longAt(b, at - 4), 0);  /* slot 1: outline 0 */
  ASSERT_EQ(longAt(b, at), -1);
  putLong(b, at, 7);      /* slot 2 names an outline the file does not hold */
  putLong(b, at + 12, 3); /* so does slot 5 */

  /* Without the transforms the slots stay empty and the rebuilds are recorded. */
  gMrkMirrorOutline = nullptr;
  gMrkFoldOutline = nullptr;
  clearCmdTrace();
  freshMarker();
  ASSERT_EQ(readMarkerBytes(b), 1);
  EXPECT_EQ((*(*gCurMarker)->pieces)->orientOutlines[0], nullptr);
  ASSERT_EQ(cmdTraceCount(), 2);
  EXPECT_STREQ(cmdTraceAt(0)->name, "mirrorOutlineCopy");
  EXPECT_STREQ(cmdTraceAt(1)->name, "makeFoldedPoly");

  gMrkMirrorOutline = fakeMirror;
  gMrkFoldOutline = fakeFold;
  freshMarker();
  int ok = readMarkerBytes(b);
  gMrkMirrorOutline = mirrorOutlineCopy;
  gMrkFoldOutline = foldOutlineCopy;
  ASSERT_EQ(ok, 1);
  MPieceRec *e = *(*gCurMarker)->pieces;
  ASSERT_NE(e->orientOutlines[0], nullptr);
  EXPECT_EQ((*e->orientOutlines[0])->index, 7);
  EXPECT_EQ((*e->orientOutlines[0])->flags, 0x42);  /* mirrored with code 2 */
  ASSERT_NE(e->orientOutlines[3], nullptr);          /* slot 5 and its pair, slot 6 */
  ASSERT_NE(e->orientOutlines[4], nullptr);
  EXPECT_EQ((*e->orientOutlines[3])->index, 3);
  EXPECT_EQ((*e->orientOutlines[4])->index, 4);
  EXPECT_EQ(findOutlineByIndex(7, gCurMarker), e->orientOutlines[0]);
  EXPECT_TRUE(markerHolds(gCurMarker));

  /* With the model's own transforms: slot 2 is the outline mirrored top-bottom in its own box,
     slots 5 and 6 the two fold halves. */
  freshMarker();
  ASSERT_EQ(readMarkerBytes(b), 1);
  e = *(*gCurMarker)->pieces;
  ASSERT_NE(e->orientOutlines[0], nullptr);
  ASSERT_NE(e->orientOutlines[3], nullptr);
  ASSERT_NE(e->orientOutlines[4], nullptr);
  PieceOutlineRec *base = *e->outline, *mirrored = *e->orientOutlines[0];
  for (int k = 0; k < 4; k++) EXPECT_NEAR(mirrored->box[k], base->box[k], 1e-9) << k;
  EXPECT_EQ((*e->orientOutlines[3])->index, 3);
  EXPECT_TRUE(markerHolds(gCurMarker));
}

}  // namespace
