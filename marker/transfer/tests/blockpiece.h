/*
 * blockpiece.h: a rectangle piece made in the marker round a placed piece, and what the
 * transfer tests compare of it: its outline points and its placed pieces.
 */
#ifndef VESTAMO_MARKER_TRANSFER_TESTS_BLOCKPIECE_H
#define VESTAMO_MARKER_TRANSFER_TESTS_BLOCKPIECE_H

#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "marker/files/mrkmarkermade.h"
#include "marker/files/mrkaddgarment.h"
#include "marker/files/mrkremove.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/placed.h"
#include "marker/model/placedlists.h"
#include "patmodel/pattern.h"
#include "patmodel/tests/seamtest.h"

inline std::vector<DPoint> outlineOf(PatRec **pat) { return ringPoints((*pat)->outline); }

inline MGarmentRec **lastGarment(MrkDoc **doc) {
  MGarmentRec **g = (*doc)->garments;
  while (g && (*g)->next) g = (*g)->next;
  return g;
}

/* The visible placed pieces of the garment. */
inline std::vector<PatInstance **> placedOf(MrkDoc **doc, MGarmentRec **g) {
  std::vector<PatInstance **> out;
  MrkCursor c;
  for (PatInstance **p = getFirstVisPatInstance(kOrderLeft, doc, &c); p;
       p = getNextVisPatInstance(&c))
    if ((*(*p)->entry)->garment == g) out.push_back(p);
  return out;
}

/* A rectangle piece "Block" with 1 cm on every side round the selected piece, carrying the
   second mark: the current marker's new last garment, its piece placed and nothing selected;
   nil when it could not be made. */
inline MGarmentRec **blockRound(PatInstance **selected) {
  (*selected)->flags |= kInstSelected;
  for (double &m : gRectMargins) m = 5;
  gRectAroundBox = 1;
  strcpy(gRectPieceName, "Block");
  if (makeRectPiece(1, 0) != 1) return nullptr;
  MGarmentRec **block = lastGarment(gCurMarker);
  MrkCursor c;
  for (PatInstance **p = getFirstVisPatInstance(kOrderLeft, gCurMarker, &c); p;
       p = getNextVisPatInstance(&c))
    (*p)->flags &= (uint8_t)~kInstSelected;
  return block;
}

/* The garment is a rectangle made in the marker as blockRound makes it, with that outline. */
inline void expectBlock(MGarmentRec **g, const std::vector<DPoint> &outline) {
  ASSERT_NE(g, nullptr);
  EXPECT_TRUE((*g)->flags & kGarmentMarkerMade);
  EXPECT_TRUE((*g)->flags & kGarmentSecondMark) << "the second mark goes with it";
  EXPECT_STREQ((*(*g)->garmentRec)->styleName, "Block");
  ASSERT_EQ((*g)->pieceCount, 1);
  const std::vector<DPoint> rebuilt = outlineOf((*g)->piecePats[0]);
  ASSERT_EQ(rebuilt.size(), outline.size());
  for (size_t i = 0; i < outline.size(); i++) {
    EXPECT_NEAR(rebuilt[i].x, outline[i].x, 1e-9) << i;
    EXPECT_NEAR(rebuilt[i].y, outline[i].y, 1e-9) << i;
  }
}

#endif
