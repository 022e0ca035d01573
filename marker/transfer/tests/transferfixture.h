/*
 * transferfixture.h: markers made in memory for the transfer tests: one garment of named
 * rectangular pieces in named sizes, placed as the shell places them.
 */
#ifndef VESTAMO_MARKER_TRANSFER_TESTS_TRANSFERFIXTURE_H
#define VESTAMO_MARKER_TRANSFER_TESTS_TRANSFERFIXTURE_H

#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "geometry/bound.h"
#include "marker/model/bundles.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/outlinebuild.h"
#include "marker/model/pieceoutline.h"
#include "marker/model/placed.h"
#include "marker/model/placedlists.h"
#include "patmodel/garment.h"
#include "patmodel/pattern.h"
#include "patmodel/sizelists.h"
#include "platform/toolbox/memory.h"

inline char *dupCText(const char *s) {
  Ptr p = NewPtr((Size)strlen(s) + 1);
  memcpy(p, s, strlen(s) + 1);
  return p;
}

/* A marker with one garment named garmentName in the sizes given; pieces are added by name. */
struct TestMarker {
  TestMarker(const char *garmentName, std::vector<std::string> sizes) {
    if (!gSizeNames[0]) initSizeTables();
    doc = newMarkerDoc();
    addGarment(garmentName, sizes);
  }
  /* A further garment at the end of the list; piece, entry and rect then work on it. */
  void addGarment(const char *garmentName, std::vector<std::string> sizes) {
    MrkDoc **saved = gCurMarker;
    gCurMarker = doc;
    MGarmentRec **tail = appendMGarment(nullptr, doc);
    garment = tail ? (*tail)->next : (*doc)->garments;
    GarmentRec **rec = newDefaultGarment();
    DisposePtr((*rec)->styleName);
    (*rec)->styleName = dupCText(garmentName);
    std::vector<char *> names;
    for (auto &s : sizes) names.push_back(const_cast<char *>(s.c_str()));
    setGarmentSizes((int32_t)names.size(), 0, names.data(), rec);
    (*garment)->garmentRec = rec;
    gCurMarker = saved;
  }
  ~TestMarker() {
    if (gCurMarker == doc) gCurMarker = nullptr;
    disposeMarkerDoc(doc);
    for (PatRec **p : pats) {
      DisposePtr((*p)->name);
      DisposeHandle((Handle)p);
    }
  }
  /* Piece p of the garment named name, a w by h rectangle (or the ring given). */
  void piece(int32_t p, const char *name) {
    PatRec **pat = (PatRec **)NewHandleClear((Size)sizeof(PatRec));
    (*pat)->name = dupCText(name);
    pats.push_back(pat);
    (*garment)->piecePats[p] = pat;
    if ((*garment)->pieceCount <= p) (*garment)->pieceCount = p + 1;
  }
  /* The entry of piece p in size s: qty garments of perGarment pieces, outline the points. */
  MPieceRec **entry(int32_t p, int32_t s, const std::vector<DPoint> &ring, int32_t qty = 4,
                    int32_t perGarment = 1) {
    MrkDoc **saved = gCurMarker;
    gCurMarker = doc;
    (*garment)->sizeQty[s] = qty;
    Handle h = NewHandle((Size)(ring.size() * sizeof(DPoint)));
    memcpy(*h, ring.data(), ring.size() * sizeof(DPoint));
    VertexRec *v = makeBoundFromPts(nullptr, (long)ring.size(), h);
    DisposeHandle(h);
    PieceOutlineRec **rec = makePieceOutline((*garment)->piecePats[p], v, nullptr, nullptr, 0);
    disposeBound(v);
    EXPECT_EQ(makePieceEntry(rec, garment, perGarment, 0, 0, s, p, 0, doc), 1);
    (*garment)->bundleCount = qty;
    if (!(*garment)->bundleReversed[s])
      (*garment)->bundleReversed[s] = (int32_t *)NewPtrClear((Size)(qty * sizeof(int32_t)));
    gCurMarker = saved;
    return (*garment)->entries[p][s];
  }
  MPieceRec **rect(int32_t p, int32_t s, double w, double hgt, int32_t qty = 4) {
    return entry(p, s, {{0, 0}, {w, 0}, {w, hgt}, {0, hgt}}, qty);
  }
  /* Taken from stock and placed, unselected, as the shell places. */
  PatInstance **place(MPieceRec **e, double x, double y, int32_t orientation) {
    MrkDoc **saved = gCurMarker;
    gCurMarker = doc;
    takePieceFromStock(e, &orientation);
    PatInstance **p = newPatInstance(e, x, y, orientation, 1, doc);
    if (p) (*p)->flags &= (uint8_t)~kInstSelected;
    gCurMarker = saved;
    return p;
  }
  /* The visible placed pieces in list order 1. */
  std::vector<PatInstance **> visible() const {
    std::vector<PatInstance **> out;
    MrkCursor c;
    for (PatInstance **p = getFirstVisPatInstance(kOrderLeft, doc, &c); p; p = getNextVisPatInstance(&c))
      out.push_back(p);
    return out;
  }
  MrkDoc **doc;
  MGarmentRec **garment;
  std::vector<PatRec **> pats;
};

/* The outline box centre of a placed piece on the marker. */
inline DPoint placedCentre(PatInstance **p) {
  const double *b = (*(*p)->outline)->box;
  return DPoint{(*p)->position.x + (b[0] + b[2]) / 2, (*p)->position.y + (b[1] + b[3]) / 2};
}

#endif
