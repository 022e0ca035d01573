/*
 * piecedraw.cpp: one placed piece in the current port, its outline polygons and its marks.
 * Leaves the choice of pieces and layers to mrkdraw.cpp and the colours to mrkcolors.cpp.
 */
#include "marker/app/draw/piecedraw.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "marker/app/draw/mrkcolors.h"
#include "marker/app/draw/mrkdraw.h"
#include "marker/app/shell/mrktools.h"
#include "marker/app/prefs/mrkprefs.h"
#include "marker/model/bundles.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/piecepoly.h"
#include "marker/model/pieceoutline.h"
#include "marker/model/placed.h"
#include "output/draw/drawglobals.h"
#include "output/draw/drawmarks.h"
#include "output/draw/overlays.h"
#include "patmodel/annot.h"
#include "patmodel/garment.h"
#include "patmodel/geommove.h"
#include "patmodel/patlinks.h"
#include "patmodel/textstate.h"
#include "patmodel/viewmap.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/drawtext.h"
#include "platform/toolbox/polygons.h"

namespace {

bool noGrainCross(PatInstance **) { return false; }

/* Link flags of an internal line */
enum { kLineFlaggedOnly = 0x01, kLineThickRed = 0x04 };
// Tested against linkFlags2, so it does not clash with kLineFlaggedOnly, which has the same value
// in linkFlags.
enum { kLineClosesFold = 0x01 };

// The position is added in model units, before the mapping, so point and position are converted as
// one sum.
Point pixelOf(DPoint p, DPoint position) {
  Point q;
  modelToViewPt({p.x + position.x, p.y + position.y}, &q);
  return q;
}

/* The polyline the notches and marked edges are taken from: the inner one when present. */
const PiecePolyRec *markPolyline(PieceOutlineRec **outline) {
  return (*outline)->sew ? (*outline)->sew : (*outline)->main;
}

// A polyline without a kind array, or a notch past its count, gives 0, which the callers draw as a
// plain notch line with no symbol.
int32_t notchKind(const PiecePolyRec *p, int32_t j) {
  return (p->notchKinds && j < p->notchCount) ? p->notchKinds[j] : 0;
}

void drawNotchSymbol(int32_t kind, Point at) {
  if (kind == 2) drawVNotchMark(at);
  else if (kind == 3) drawBarNotchMark(at);
}

MGarmentRec **garmentOf(PatInstance **piece) {
  MPieceRec **e = (*piece)->entry;
  return e ? (*e)->garment : nullptr;
}

bool garmentSetAside(MGarmentRec **g) { return g && ((*g)->flags & kGarmentSetAside); }

// The piece index is checked against kMrkMaxPieces before it indexes the garment's flag array;
// without an entry or garment the answer is false.
bool outerOnlyOf(PatInstance **piece) {
  MPieceRec **e = (*piece)->entry;
  MGarmentRec **g = garmentOf(piece);
  if (!g || (*e)->pieceIndex < 0 || (*e)->pieceIndex >= kMrkMaxPieces) return false;
  return ((*g)->pieceFlags[(*e)->pieceIndex] & 0x2) != 0;
}

// The first matching case wins: picture mode, then for an unselected piece the cut order tool, a
// set-aside garment, the size colour, or black when plain. A set-aside piece also loses its
// translucency through the pointer. The caller ends the colour with restoreForeColor.
void choosePieceColor(PatInstance **piece, uint32_t options, int *translucent) {
  const bool selected = ((*piece)->flags & kInstSelected) != 0;
  if (gDbPictureMode) {
    setColorIndex(gPictureColor4);
  } else if (!selected) {
    if (mrkCurrentTool() == kToolCutOrder) {
      setColorIndex(kMrkLightGrey);
    } else if (garmentSetAside(garmentOf(piece))) {
      setColorIndex(kMrkGreyCyan);
      *translucent = 0;
    } else if (!(options & kMrkShowPlain)) {
      MPieceRec **e = (*piece)->entry;
      setGarmentColor(e ? (*e)->sizeIndex : 0);
    } else {
      setColorIndex(kMrkBlack);
    }
  } else if (options & kMrkShowFilled) {
    setColorIndex(kMrkYellow);
  } else {
    // An unfilled selected piece shows only its outline, so the colour alone must set it apart.
    setColorIndex((options & kMrkShowPlain) ? kMrkRed : kMrkWhite);
  }
}

// OpColor supplies the weights for the blend mode. The mode stays on the pen until the caller puts
// the saved pen state back.
void setBlend(const RGBColor &c) {
  OpColor(&c);
  PenMode(blend);
}

}  // namespace

bool (*gMrkGrainCrossShown)(PatInstance **piece) = noGrainCross;

// Orientations 9 to 12 are drawn as two outlines, and this finds the one the piece does not hold
// itself. Code 9 uses slots 8 and 13, code 11 slots 11 and 15. The range test comes first because
// the code indexes the table. The answer may be null, which the caller tests.
PieceOutlineRec **pairPartnerOutline(PatInstance **piece) {
  static const int kSlots[4][2] = {{0, 5}, {1, 2}, {3, 7}, {4, 6}};
  const int32_t code = (*piece)->orientation;
  MPieceRec **e = (*piece)->entry;
  if (code < 9 || code > 12 || !e) return nullptr;
  /* The pair slots follow the eight plain orientations among the entry's cached outlines. */
  PieceOutlineRec **a = orientSlot(e, 8 + kSlots[code - 9][0]);
  PieceOutlineRec **b = orientSlot(e, 8 + kSlots[code - 9][1]);
  return a == (*piece)->outline ? b : a;
}

void drawPatInstance(PatInstance **piece, MrkDoc **marker, int useLabelFont) {
  if (!piece || ((*piece)->flags & kInstHidden) || !(*piece)->outline) return;
  // Counted after the early return, so hidden pieces and those without an outline are left out.
  gMrkPiecesDrawn++;
  const uint32_t options = (*(*marker)->options)->flags;
  // A local copy, because choosePieceColor may switch translucency off for this piece.
  int translucent = (options & kMrkShowTranslucent) ? 1 : 0;
  MGarmentRec **garment = garmentOf(piece);
  const bool setAside = garmentSetAside(garment);
  const int filled = (options & kMrkShowFilled) ? 1 : 0;
  const int outerOnly = outerOnlyOf(piece) ? 1 : 0;
  const DPoint pos = (*piece)->position;

  choosePieceColor(piece, options, &translucent);
  drawPieceOutline((*piece)->outline, pos, filled, translucent, outerOnly);
  if (PieceOutlineRec **partner = pairPartnerOutline(piece)) {
    restoreForeColor();
    // The colour is chosen again because a filled outline leaves the foreground black, and the
    // partner would otherwise be painted in black.
    choosePieceColor(piece, options, &translucent);
    drawPieceOutline(partner, pos, filled, translucent, outerOnly);
  }
  restoreForeColor();
  if (gDbPictureMode) {
    // A colour index outside the table falls back to red instead of reading past its ends.
    setForeRGB(gMrkColorTable[gPictureColor1 >= 0 && gPictureColor1 < kMrkColorCount
                                  ? gPictureColor1 : kMrkRed]);
    TextFace(bold);
  }
  // A set-aside piece gets its outlines and, when the hook asks for it, the grain cross, but none
  // of the marks below.
  if (!setAside) {
    const int32_t code = (*piece)->orientation;
    // This option also governs the annotations, which drawInternalLines draws after the lines.
    if (options & kMrkShowInternal) drawInternalLines((*piece)->outline, pos, code >= 5 && code <= 8);
    if (options & kMrkShowFlaggedLine) drawFlaggedInternalLine((*piece)->outline, pos);
    if (options & kMrkShowGrain) drawGrainLine(piece);
    if (options & (kMrkShowSizeNames | kMrkShowNumbers)) drawPieceLabel(piece, useLabelFont);
    if (options & kMrkShowDrills) drawDrillMarks(piece);
  }
  drawGrainCross(piece);
  if (gDbPictureMode) {
    restoreForeColor();
    TextFace(normal);
  }
}

void drawPieceOutline(PieceOutlineRec **outline, DPoint position, int filled, int translucent,
                      int outerOnly) {
  if (!outline || !getOutlineDrawPoly(outline)) return;
  // With a sew polygon, first is the inner shape and second the outer one; without it, first is
  // the main polygon and second stays null.
  PolyHandle first = (*outline)->mainDraw, second = nullptr;
  if ((*outline)->sewDraw) {
    first = (*outline)->sewDraw;
    second = (*outline)->mainDraw;
  }
  int32_t dh, dv;
  modelToViewInts(position.x, position.y, &dh, &dv);
  const short h = (short)dh, v = (short)dv;
  // The outline's own polygons are shifted in place and shifted back by the same amount at the
  // end, so no return may come in between. A piece at view offset (120, 40) moves them by that and
  // finally by (-120, -40).
  OffsetPoly(first, h, v);
  if (second) OffsetPoly(second, h, v);
  PenState pen;
  GetPenState(&pen);
  // An unfilled piece is framed in its own colour and gets no notches or marked edges.
  if (!filled) {
    FramePoly(first);
    if (second) FramePoly(second);
    SetPenState(&pen);
  } else {
    if (translucent) setBlend(gBlendColor);
    if (second) {
      // The outer shape may be painted light grey, so the piece's colour is kept here and put back
      // for the inner one.
      RGBColor fore;
      GetForeColor(&fore);
      if (!outerOnly) applyColorIndex(kMrkLightGrey);
      if (translucent) setBlend(outerOnly ? gBlendColor : gBlendColorInner);
      PaintPoly(second);
      RGBForeColor(&fore);
    }
    if (translucent) setBlend(gBlendColor);
    // With outerOnly the outer shape takes the piece's colour and the inner one is framed but not
    // painted.
    if (!(second && outerOnly)) PaintPoly(first);
    applyColorIndex(gDbPictureMode ? gPictureColor2 : kMrkBlack);
    // Ends the blend mode before the frames, so the outlines are drawn solid over the fill.
    SetPenState(&pen);
    FramePoly(first);
    if (second) FramePoly(second);
    drawNotches(outline, position);
    drawMarkedEdges(outline, position);
    if (gDbPictureMode) applyColorIndex(kMrkBlack);
  }
  OffsetPoly(first, (short)-h, (short)-v);
  if (second) OffsetPoly(second, (short)-h, (short)-v);
}

// Marks are indexed by point, tips by the running notch number j, so j must advance once for each
// marked point, whether or not it has a symbol.
void drawNotches(PieceOutlineRec **outline, DPoint position) {
  const PiecePolyRec *p = markPolyline(outline);
  const DPoint *tips = p ? polyNotchTips(p) : nullptr;
  const uint8_t *marks = p ? polyMarks(p) : nullptr;
  if (!tips || !marks) return;
  const DPoint *pts = polyPoints(p);
  // The loop starts at point 1, so when point 0 is marked its tip is passed over. With marks at
  // points 0, 4 and 9, tips 1 and 2 go to points 4 and 9.
  int32_t j = (marks[0] & kPolyMarkNotch) ? 1 : 0;
  for (int32_t i = 1; i <= p->count && j < p->notchCount; i++) {
    if (!(marks[i] & kPolyMarkNotch)) continue;
    const Point a = pixelOf(pts[i], position), b = pixelOf(tips[j], position);
    MoveTo(a.h, a.v);
    LineTo(b.h, b.v);
    if (!gDrawingPicture && notchKind(p, j) != 0) {
      applyColorIndex(kMrkRed);
      drawNotchSymbol(notchKind(p, j), b);
      PenState pen;
      GetPenState(&pen);
      // The notch line is drawn again, thick and red, over the thin one; the saved pen then
      // returns and the ink is set to black for the notches that follow.
      PenSize(2, 2);
      MoveTo(b.h, b.v);
      LineTo(a.h, a.v);
      SetPenState(&pen);
      applyColorIndex(kMrkBlack);
    }
    j++;
  }
}

void drawMarkedEdges(PieceOutlineRec **outline, DPoint position) {
  const PiecePolyRec *p = markPolyline(outline);
  const uint8_t *marks = p ? polyMarks(p) : nullptr;
  if (!marks || !p->points || p->count < 1) return;
  const DPoint *pts = polyPoints(p);
  for (int32_t i = 1; i <= p->count; i++) {
    if (!(marks[i] & kPolyMarkEdge)) continue;
    // The closed ring runs through points 1 to count, and point 0 is not used. With 6 points, a
    // mark on point 6 draws the edge from 6 back to 1.
    const DPoint q = pts[i < p->count ? i + 1 : 1];
    const Point a = pixelOf(pts[i], position), b = pixelOf(q, position);
    PenState pen;
    GetPenState(&pen);
    setColorIndex(kMrkGreen);
    PenSize(2, 2);
    MoveTo(a.h, a.v);
    LineTo(b.h, b.v);
    SetPenState(&pen);
    restoreForeColor();
    // The cross at the edge's middle comes after pen and colour are restored, so it is neither
    // thick nor green by the settings above.
    drawSmallXMark(pixelOf({(pts[i].x + q.x) / 2, (pts[i].y + q.y) / 2}, position));
  }
}

namespace {

/* The points of an internal line with its notch lines; symbols and thick notch lines unless a
   picture is recorded. */
void strokeInternalLine(const PiecePolyRec *p, DPoint position, bool red) {
  // The callers have checked that the polyline has points, so point 0 can be read at once.
  const DPoint *pts = polyPoints(p);
  const uint8_t *marks = polyMarks(p);
  const DPoint *tips = polyNotchTips(p);
  Point a = pixelOf(pts[0], position);
  MoveTo(a.h, a.v);
  // Point 0's mark is not looked at here, so tip 0 goes to the first marked point from 1 on,
  // unlike in drawNotches.
  int32_t j = 0;
  for (int32_t i = 1; i <= p->count; i++) {
    a = pixelOf(pts[i], position);
    LineTo(a.h, a.v);
    if (!marks || !(marks[i] & kPolyMarkNotch) || !tips || j >= p->notchCount) continue;
    const Point b = pixelOf(tips[j], position);
    LineTo(b.h, b.v);
    // Brings the pen back from the tip, so the next segment continues from the line and not from
    // the notch.
    MoveTo(a.h, a.v);
    if (!gDrawingPicture && notchKind(p, j) != 0) {
      // The line may be in any colour, so the current one is read and put back after the symbol
      // instead of assuming black.
      RGBColor line;
      GetForeColor(&line);
      PenState pen;
      GetPenState(&pen);
      if (!red) applyColorIndex(kMrkRed);
      drawNotchSymbol(notchKind(p, j), b);
      PenSize(2, 2);
      MoveTo(a.h, a.v);
      LineTo(b.h, b.v);
      SetPenState(&pen);
      RGBForeColor(&line);
      MoveTo(a.h, a.v);
    }
    j++;
  }
}

}  // namespace

void drawInternalLines(PieceOutlineRec **outline, DPoint position, int foldedCode) {
  for (AttachLinkRec *l = (*outline)->innerLinks; l; l = l->next) {
    const PiecePolyRec *p = (const PiecePolyRec *)l->object;
    if ((l->linkFlags & kLineFlaggedOnly) || !p || !p->points) continue;
    const bool red = (l->linkFlags & kLineThickRed) != 0;
    if (red) {
      setColorIndex(kMrkRed);
      PenSize(2, 2);
    }
    strokeInternalLine(p, position, red);
    // Joins points 0 and 2, for orientations 5 to 8 only. The points run from 0 to count, so a
    // count of 2 is enough for point 2 to exist. It comes before the pen is reset, so a red line's
    // closing stroke is thick and red too.
    if ((l->linkFlags2 & kLineClosesFold) && foldedCode && p->count >= 2) {
      const Point a = pixelOf(polyPoints(p)[0], position), b = pixelOf(polyPoints(p)[2], position);
      MoveTo(a.h, a.v);
      LineTo(b.h, b.v);
    }
    if (red) {
      restoreForeColor();
      PenSize(1, 1);
    }
  }
  for (AttachLinkRec *l = (*outline)->annotLinks; l; l = l->next)
    drawPieceAnnotation((AnnotRec *)l->object, position);
}

// Draws just the first flagged line that has points, then returns. Its notches are plain lines
// without symbols, and the pen and colour are the caller's.
void drawFlaggedInternalLine(PieceOutlineRec **outline, DPoint position) {
  if (!((*outline)->flags & kOutlineCutLineLinks)) return;
  for (AttachLinkRec *l = (*outline)->innerLinks; l; l = l->next) {
    const PiecePolyRec *p = (const PiecePolyRec *)l->object;
    if (!(l->linkFlags & kLineFlaggedOnly) || !p || !p->points) continue;
    const DPoint *pts = polyPoints(p);
    const uint8_t *marks = polyMarks(p);
    const DPoint *tips = polyNotchTips(p);
    Point a = pixelOf(pts[0], position);
    MoveTo(a.h, a.v);
    int32_t j = 0;
    for (int32_t i = 1; i <= p->count; i++) {
      a = pixelOf(pts[i], position);
      LineTo(a.h, a.v);
      if (marks && (marks[i] & kPolyMarkNotch) && tips && j < p->notchCount) {
        const Point b = pixelOf(tips[j++], position);
        LineTo(b.h, b.v);
        MoveTo(a.h, a.v);
      }
    }
    return;
  }
}

void drawPieceAnnotation(AnnotRec *annot, DPoint position) {
  if (!annot || (annot->flags & kAnnotHidden) || gDrawingPicture) return;
  /* Placed at the piece's whole-unit position for the drawing, then put back. */
  const DPoint d = {(double)nint(position.x), (double)nint(position.y)};
  // The annotation record itself is moved, so the same rounded d must be used both ways: a piece
  // at (120.4, 35.7) moves it by (120, 36) and then by (-120, -36).
  offsetAnnot(annot, d);
  drawAnnotInView(annot);
  offsetAnnot(annot, {-d.x, -d.y});
}

// Joins size name and bundle number as the current marker's options ask: size M with number 12
// gives M:12, and numbers alone give :12. The text is empty when neither applies, and both writes
// are cut to the buffer size.
void pieceLabelText(PatInstance **piece, char *label, int labelSize) {
  label[0] = 0;
  if (!gCurMarker || labelSize < 2) return;
  const uint32_t options = (*(*gCurMarker)->options)->flags;
  MPieceRec **e = (*piece)->entry;
  MGarmentRec **g = garmentOf(piece);
  const int32_t size = e ? (*e)->sizeIndex : -1;
  if ((options & kMrkShowSizeNames) && g && (*g)->garmentRec && size >= 0 && size < kMaxSizes &&
      (*(*g)->garmentRec)->sizeNames[size])
    snprintf(label, (size_t)labelSize, "%s", (*(*g)->garmentRec)->sizeNames[size]);
  if (options & kMrkShowNumbers) {
    const int32_t n = pieceBundleNumber(piece);
    char num[40];
    gMrkDrawHooks.formatInstanceNumber(n, num, (int)sizeof num);
    const size_t len = strlen(label);
    snprintf(label + len, (size_t)labelSize - len, ":%s", num);
  }
}

void drawPieceLabel(PatInstance **piece, int useLabelFont) {
  if (mrkCurrentTool() == kToolCutOrder || !gCurMarker) return;
  PieceOutlineRec **outline = (*piece)->outline;
  const Point anchor = pixelOf((*outline)->labelSpot, (*piece)->position);
  const uint32_t options = (*(*gCurMarker)->options)->flags;
  MPieceRec **e = (*piece)->entry;
  MGarmentRec **g = garmentOf(piece);
  char label[300];
  pieceLabelText(piece, label, (int)sizeof label);
  // Saved before any font change, so the label leaves the port's text settings as they were for
  // the next piece.
  TextStateRec saved;
  saveTextState(&saved);
  // With 0 the caller's font and size stay in force, which the report picture relies on for its
  // size at printer resolution.
  if (useLabelFont) {
    TextFont(gLabelFont);
    TextSize(gLabelSizeSmall);
  }
  unsigned char ps[256];
  // The length byte of a Pascal string holds at most 255, so a longer label is cut there.
  const size_t len = strlen(label) > 255 ? 255 : strlen(label);
  ps[0] = (unsigned char)len;
  memcpy(ps + 1, label, len);
  MoveTo(anchor.h, anchor.v);
  DrawString(ps);
  if ((options & kMrkShowSecondLabel) && g && e && (*e)->pieceIndex >= 0 &&
      (*e)->pieceIndex < kMrkMaxPieces && (*g)->piecePats[(*e)->pieceIndex]) {
    unsigned char xy[256];
    formatPatXYPair((*g)->piecePats[(*e)->pieceIndex], xy, 0);
    // The size is set before the width is measured, so the centring fits the text drawn. With the
    // anchor at h 200 and a text 40 wide it starts at 180, 12 pixels below the first label's
    // baseline.
    TextSize(gLabelSizeSmall < 10 ? gLabelSizeSmall : 10);
    MoveTo((short)(anchor.h - nint(StringWidth(xy) / 2.0)), (short)(anchor.v + 12));
    DrawString(xy);
  }
  restoreTextState(&saved);
}

// Joins the outline's three grain points by two segments, in the colour the caller left set.
void drawGrainLine(PatInstance **piece) {
  if (mrkCurrentTool() == kToolCutOrder) return;
  const DPoint *g = (*(*piece)->outline)->grain;
  Point p = pixelOf(g[0], (*piece)->position);
  MoveTo(p.h, p.v);
  for (int k = 1; k < 3; k++) {
    p = pixelOf(g[k], (*piece)->position);
    LineTo(p.h, p.v);
  }
}

void drawDrillMarks(PatInstance **piece) {
  PieceOutlineRec **outline = (*piece)->outline;
  if (!(*outline)->innerPoints || (*outline)->innerCount <= 0) return;
  // The radius follows the view scale, so marks grow with the drawing: at scale 2 it is 5, and the
  // circle is 11 pixels wide.
  const short r = (short)nint(5 * 1.0 * gMarkerViewScale / 2);
  for (int32_t k = 0; k < (*outline)->innerCount; k++) {
    // Each record is copied out through the handle on every turn, so no pointer into the block is
    // held across the drawing calls.
    const InnerPointRec m = ((const InnerPointRec *)*(*outline)->innerPoints)[k];
    const Point c = pixelOf(m.pos, (*piece)->position);
    MoveTo(c.h, c.v);
    LineTo(c.h, c.v);
    Rect sq = {(short)(c.v - r), (short)(c.h - r), (short)(c.v + r + 1), (short)(c.h + r + 1)};
    FrameOval(&sq);
    // The circle is common to all kinds; kind 2 adds a square around it and kind 3 two diagonals.
    if (m.kind == 2) FrameRect(&sq);
    if (m.kind == 3) {
      MoveTo(sq.left, sq.top);
      LineTo(sq.right, sq.bottom);
      MoveTo(sq.right, sq.top);
      LineTo(sq.left, sq.bottom);
    }
  }
}

// Draws two thick lines that cross at the middle between grain points 0 and 1. With points (0, 0),
// (100, 0) and (100, 10) the offset is twice 10, so they run from (100, 20) to (0, -20) and from
// (100, -20) to (0, 20).
void drawGrainCross(PatInstance **piece) {
  if (!gMrkGrainCrossShown(piece)) return;
  const DPoint *g = (*(*piece)->outline)->grain;
  const DPoint a = g[0], b = g[1], c = g[2];
  const double len = hypot(c.x - b.x, c.y - b.y);
  // Points 1 and 2 in the same place give no direction, and the division below would fail.
  if (len < 1e-9) return;
  const double d = 2 * len;
  const DPoint u = {(c.x - b.x) / len, (c.y - b.y) / len};
  PenSize(2, 2);
  Point p = pixelOf({b.x + d * u.x, b.y + d * u.y}, (*piece)->position);
  Point q = pixelOf({a.x - d * u.x, a.y - d * u.y}, (*piece)->position);
  MoveTo(p.h, p.v);
  LineTo(q.h, q.v);
  p = pixelOf({b.x - d * u.x, b.y - d * u.y}, (*piece)->position);
  q = pixelOf({a.x + d * u.x, a.y + d * u.y}, (*piece)->position);
  MoveTo(p.h, p.v);
  LineTo(q.h, q.v);
  applyColorIndex(kMrkBlack);
  // Pen and ink are left at the normal pen and black, not at what they were before.
  PenNormal();
}

// The point of the V lies 5 below p and its arms rise 7 and spread 4: for p at (50, 50) it stands
// at (50, 55), with ends at (46, 48) and (54, 48).
void drawVNotchMark(Point p) {
  MoveTo(p.h, (short)(p.v + 5));
  Line(-4, -7);
  MoveTo(p.h, (short)(p.v + 5));
  Line(4, -7);
}

void drawBarNotchMark(Point p) {
  PenState pen;
  GetPenState(&pen);
  // The pen hangs below and to the right of its position, so starting 3 above p gives a bar 7 wide
  // and 6 high around the point.
  PenSize(1, 6);
  MoveTo((short)(p.h - 3), (short)(p.v - 3));
  LineTo((short)(p.h + 3), (short)(p.v - 3));
  SetPenState(&pen);
}

// Right and bottom are exclusive, so the extra 1 keeps the circle centred on p: radius 3 spans 7
// pixels.
void frameDot(Point p, short radius) {
  Rect r = {(short)(p.v - radius), (short)(p.h - radius), (short)(p.v + radius + 1),
            (short)(p.h + radius + 1)};
  FrameOval(&r);
}

// Uses the same rectangle as frameDot, so a painted and a framed dot of one radius cover each
// other.
void paintDot(Point p, short radius) {
  Rect r = {(short)(p.v - radius), (short)(p.h - radius), (short)(p.v + radius + 1),
            (short)(p.h + radius + 1)};
  PaintOval(&r);
}
