/*
 * cutpath.cpp: the knife path of one placed piece (see cutpath.h): its marked points, its
 * internal lines, then its outline, and the notched cut polygons the writer keeps in the
 * outline records during a run.
 *
 * The outline is the buffered polygon unless the piece's buffer mode asks for the piece
 * polygon, or the cut polygon built from that one when it has notches. A folded piece is cut
 * by cutpathfold.cpp; a fold-cut piece as its two halves; any other piece as one closed cut
 * from its start corner, or, when a point of its outline is marked as the meeting point, in
 * two runs from point 0 that meet there.
 *
 * Leaves the runs to cutpathruns.cpp, the notched polygons to cutpathnotch.cpp.
 */
#include "marker/files/cutpath.h"

#include "marker/files/cutcmds.h"
#include "marker/files/cutpathInt.h"
#include "marker/files/cutprefs.h"
#include "marker/files/mrkaddgarment.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/outlinebuild.h"
#include "marker/model/pieceoutline.h"
#include "marker/model/piecepoly.h"
#include "marker/model/placed.h"
#include "marker/model/placedlists.h"
#include "patmodel/pattern.h"
#include "patmodel/patlinks.h"

namespace {

/* Bit of MGarmentRec.pieceFlags (the buffer mode): cut the piece polygon, not the buffered one */
constexpr uint32_t kBufferCutPiecePoly = 0x02;
/* Bit of MGarmentRec.pieceByte1: the piece is cut as the two halves of its outline */
constexpr uint8_t kPieceFoldCut = 0x01;

/* The marker plot's default for the symbols of pieces. */
int plotSymbolsDefault(void) { return 1; }

bool isFoldedCode(int32_t code) {
  return code == kOrientFoldFirst || code == kOrientFoldSecond || code == kOrientFoldFirstX ||
         code == kOrientFoldSecondX;
}

/* What the piece's garment entry says of it. */
struct PieceFacts {
  bool markerMade;
  bool bufferBit;
  bool foldCut;
  const char *name;
};

PieceFacts pieceFactsOf(PatInstance **piece) {
  PieceFacts f{false, false, false, ""};
  MPieceRec **entry = (*piece)->entry;
  if (!entry) return f;
  MGarmentRec **g = (*entry)->garment;
  const int32_t p = (*entry)->pieceIndex;
  if (!g) return f;
  f.markerMade = ((*g)->flags & kGarmentMarkerMade) != 0;
  if (p >= 0 && p < kMrkMaxPieces) {
    f.bufferBit = ((*g)->pieceFlags[p] & kBufferCutPiecePoly) != 0;
    f.foldCut = ((*g)->pieceByte1[p] & kPieceFoldCut) != 0;
    PatRec **pat = (*g)->piecePats[p];
    if (pat && (*pat)->name) f.name = (*pat)->name;
  }
  return f;
}

/* The polygon before any cut polygon: the buffered one unless the bit asks otherwise. */
const PiecePolyRec *plainOutlinePoly(PieceOutlineRec **rec, bool bufferBit) {
  const PieceOutlineRec *r = *rec;
  if (!r->sew) return r->main;   /* no buffer: main is the piece polygon */
  return bufferBit ? r->sew : r->main;
}

int cutMarkedPoints(PatInstance **piece, PieceOutlineRec **rec) {
  const DPoint pos = (*piece)->position;
  for (int32_t i = 0; i < (*rec)->innerCount && (*rec)->innerPoints; i++) {
    const InnerPointRec pt = ((const InnerPointRec *)*(*rec)->innerPoints)[i];
    if (!isPointInOutlineBox(pt.pos, rec)) continue;
    const LongPt p = cutPointOf(pt.pos, pos);
    if (!cutCmdPointMark(p.x, p.y, pt.kind)) return 0;
  }
  return 1;
}

int cutInternalLines(PatInstance **piece, PieceOutlineRec **rec) {
  const DPoint pos = (*piece)->position;
  for (AttachLinkRec *l = (*rec)->innerLinks; l; l = l->next) {
    if (!(l->linkFlags & kInnerLinkCutOut) || !l->object) continue;
    const PiecePolyRec *line = (const PiecePolyRec *)l->object;
    PiecePolyRec *notched = buildNotchedCutPoly(line);
    CutRing ring;
    int ok = cutCmdPenUp();
    if (ok && cutRingOf(notched ? notched : line, &ring))
      ok = cutClosedOutline(&ring, -1, pos, 1, ring.n);
    freePiecePoly(notched);
    if (!ok) return 0;
  }
  return 1;
}

}  // namespace

int (*gCutPlotSymbolsHook)(void) = plotSymbolsDefault;

bool isPointInOutlineBox(DPoint p, PieceOutlineRec **rec) {
  if (!outlineHoldsData(rec)) return false;
  const double *b = (*rec)->box;
  return b[0] <= p.x && p.x <= b[2] && b[1] <= p.y && p.y <= b[3];
}

const PiecePolyRec *cutOutlinePoly(PieceOutlineRec **rec, bool bufferBit, bool useCutPoly) {
  if (!outlineHoldsData(rec)) return nullptr;
  const PiecePolyRec *poly = plainOutlinePoly(rec, bufferBit);
  if (useCutPoly && poly && poly->notchCount > 0 && (*rec)->cutPoly) return (*rec)->cutPoly;
  return poly;
}

int cutPlacedPiece(PatInstance **piece, int32_t *pieceNumber) {
  if (!piece) return 0;
  if (!outlineHoldsData((*piece)->outline)) {
    /* Nothing to cut, and nothing wrong with the file: the number moves on as for any piece. */
    (*pieceNumber)++;
    return cutCmdPenUp();
  }
  PieceOutlineRec **rec = (*piece)->outline;
  const PieceFacts facts = pieceFactsOf(piece);
  const DPoint pos = (*piece)->position;
  const int32_t code = (*piece)->orientation;

  if (!gCutSkipMarkedPoints && gCutPlotSymbolsHook() && (*rec)->innerCount > 0 &&
      !facts.markerMade && !cutMarkedPoints(piece, rec))
    return 0;
  if (!gCutSkipInternalLines && !cutInternalLines(piece, rec)) return 0;

  const PiecePolyRec *poly = cutOutlinePoly(rec, facts.bufferBit, true);
  if (!cutCmdPenUp()) return 0;
  (*pieceNumber)++;
  CutRing ring;
  if (!cutRingOf(poly, &ring)) return 1;   /* an outline without points leaves nothing to cut */

  int result;
  if (isFoldedCode(code)) {
    gCutWriter.foldedMode = 1;
    const double *box = (*rec)->box;
    result = cutFoldedOutline(&ring, pos, box[1], box[3],
                              code == kOrientFoldFirst || code == kOrientFoldFirstX);
  } else if (facts.foldCut) {
    result = cutFoldPieceHalves(rec, pos, code, facts.bufferBit, facts.name);
  } else {
    const int32_t m = findMarkedPolyVertex(poly);
    if (m <= 0) {
      result = cutClosedOutline(&ring, -1, pos, 1, ring.n);
    } else {
      /* Two runs from point 0 that meet at m; the forward one cuts m's notch. */
      result = cutRunForward(&ring, -1, pos, 1, m, true, true, true, true) &&
               cutRunBackwardTo(&ring, -1, pos, ring.n, m, true, false, true, true);
    }
  }
  gCutWriter.foldedMode = 0;
  return result;
}

int prepareCutPolys(MrkDoc **doc) {
  MrkCursor cursor = nullptr;
  for (PatInstance **p = getFirstVisPatInstance(kOrderLeft, doc, &cursor); p;
       p = getNextVisPatInstance(&cursor)) {
    PieceOutlineRec **rec = (*p)->outline;
    if (!outlineHoldsData(rec) || (*rec)->cutPoly) continue;
    const PiecePolyRec *poly = plainOutlinePoly(rec, pieceFactsOf(p).bufferBit);
    if (!poly || poly->notchCount <= 0) continue;
    gCutWriter.foldedMode = isFoldedCode((*p)->orientation) ? 1 : 0;
    PiecePolyRec *cut = buildNotchedCutPoly(poly);
    gCutWriter.foldedMode = 0;
    if (!cut) return 0;
    (*rec)->cutPoly = cut;
  }
  return 1;
}

void disposeCutPolys(MrkDoc **doc) {
  MrkCursor cursor = nullptr;
  for (PatInstance **p = getFirstVisPatInstance(kOrderLeft, doc, &cursor); p;
       p = getNextVisPatInstance(&cursor)) {
    PieceOutlineRec **rec = (*p)->outline;
    if (!outlineHoldsData(rec)) continue;
    freePiecePoly((*rec)->cutPoly);
    (*rec)->cutPoly = nullptr;
  }
}
