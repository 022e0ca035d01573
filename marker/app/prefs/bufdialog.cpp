/*
 * bufdialog.cpp: the buffer dialog (see bufdialog.h).
 */
#include "marker/app/prefs/bufdialog.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <initializer_list>
#include <tuple>

#include "geometry/bound.h"
#include "geometry/edge.h"
#include "geometry/vertex.h"
#include "marker/app/draw/patoutlinedraw.h"
#include "marker/app/prefs/bufoutline.h"
#include "marker/app/prefs/prefsfields.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/placed.h"
#include "marker/model/queries.h"
#include "marker/model/refresh.h"
#include "patmodel/pattern.h"
#include "patmodel/viewmap.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/polygons.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/regions.h"
#include "services/prefs/newdocprefs.h"
#include "services/ui/alerts.h"
#include "services/ui/dialogitems.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/messages.h"
#include "services/ui/strutils.h"
#include "services/util/numbertext.h"
#include "shell/prefsdialogs/prefsdialogs.h"

// Edits the buffer around a marker piece in a modal dialog and, once confirmed, passes the same
// definition on to the other selected pieces. doBufferDialog picks the piece and fills gBufDlg,
// which the handler, event filter and item procs share, so it must be set before the dialog runs.
// Edge distances are edited on a private copy of the outline and reach the pattern only after
// confirmation. Flags and the four side values go straight into the piece, even for a preview, so
// cancelling has to write the saved ones back.
BufferDialogState gBufDlg;

namespace {

int32_t noSelection(BufferSelection *, int32_t) { return 0; }

// One exclusive group: setBufferKindItem turns on one of these and clears the rest. Items 7 and 8
// are a separate pair and must stay out of it.
const short kKindItems[5] = {kBufItemBox, kBufItemSides, kBufItemOneDistance,
                             kBufItemCurvesShort, kBufItemRanges};

/* A length in centimetres as the marker shows lengths, and back. */
void lengthText(double cm, StringPtr text) {
  // The conversion depends on this global, so it is set for the one call and put back for other
  // users of number text.
  const uint8_t saved = gFormatAsLength;
  gFormatAsLength = 1;
  inchesToText(cm, text, 22);
  gFormatAsLength = saved;
}
bool readLength(DialogPtr d, short item, double *cm) {
  Str255 t;
  GetDialogItemText(d, item, t);
  const uint8_t saved = gFormatAsLength;
  gFormatAsLength = 1;
  // Empty text fails before the parser is called, so a blank field is an error and not zero.
  const int ok = t[0] != 0 && parseLengthText(t, cm);
  gFormatAsLength = saved;
  return ok != 0;
}
void showLength(DialogPtr d, short item, double units) {
  Str255 t;
  lengthText(units / kBufUnitsPerCm, t);
  SetDialogItemText(d, item, t);
}
/* A distance of the page in model units: false (beeped) when it is no length or negative. */
bool readDistance(DialogPtr d, short item, double *units) {
  // Zero is accepted. On failure the field's text is selected for retyping and *units is left as
  // it was.
  double cm;
  if (!readLength(d, item, &cm) || cm < 0) {
    prefsBeep();
    SelectDialogItemText(d, item, 0, 32767);
    return false;
  }
  *units = cm * kBufUnitsPerCm;
  return true;
}

short chosenKind(DialogPtr d) {
  for (short item : kKindItems)
    if (isCtlItemOn(d, item)) return item;
  return kBufItemOneDistance;
}

// Stops at the starting vertex or at a null link, so an open chain ends too; a null ring has no
// distance.
bool ringHasDistance(const VertexRec *ring) {
  const VertexRec *v = ring;
  if (!v) return false;
  do {
    if (v->outEdge && v->outEdge->ringSeamWidth != 0) return true;
    v = v->next;
  } while (v && v != ring);
  return false;
}

/* The working copy has a buffer by the piece's current definition. */
bool workHasBuffer(uint32_t flags, const double s[4]) {
  // A box counts as a buffer even with four zero sides, while separate sides need at least one
  // nonzero value. Otherwise the edges of the working copy decide, not those of the pattern.
  if (flags & kBufBitBox) return true;
  if (flags & kBufBitSides) return s[0] != 0 || s[1] != 0 || s[2] != 0 || s[3] != 0;
  return ringHasDistance(gBufDlg.work);
}

// Reads the piece itself, so it returns whatever the last storeBufferDialog wrote, previews
// included.
void pieceDefinition(uint32_t *flags, double s[4]) {
  getPieceBuffer(gBufDlg.garment, gBufDlg.piece, flags, &s[0], &s[1], &s[2], &s[3]);
}

void showRows(void) {
  ListHandle l = gBufDlg.list;
  if (!l) return;
  // A count of 0 deletes all rows. The list is then refilled in array order, so list row i is
  // rows[i]; removeBufferRanges relies on that.
  LDelRow(0, 0, l);
  for (int32_t i = 0; i < gBufDlg.rowCount; i++) {
    const short row = LAddRow(1, 32767, l);
    char c[3][32];
    snprintf(c[0], sizeof c[0], "%ld", (long)gBufDlg.rows[i].from);
    snprintf(c[1], sizeof c[1], "%ld", (long)gBufDlg.rows[i].to);
    Str255 t;
    lengthText(gBufDlg.rows[i].distance / kBufUnitsPerCm, t);
    // Turns the length-prefixed text into a C string of at most 31 characters: a length of 5
    // copies t[1] to t[5] and puts the terminator at index 5.
    memcpy(c[2], t + 1, t[0] < 31 ? t[0] : 31);
    c[2][t[0] < 31 ? t[0] : 31] = 0;
    for (short col = 0; col < 3; col++)
      LSetCell(c[col], (short)strlen(c[col]), Cell{row, col}, l);
  }
}

bool anyCellSelected(void) {
  Cell c = {0, 0};
  return gBufDlg.list && LGetSelect(true, &c, gBufDlg.list);
}

void listItemProc(DialogPtr, short) {
  if (gBufDlg.list) LUpdate(nullptr, gBufDlg.list);
}

bool isMetricPatDoc(void) { return currentMarkerUnits() != kUnitsImperial; }

// Outlines are rebuilt only when the current marker has pieces.
void rebuildIfPlaced(MGarmentRec **g, int32_t i) {
  if (gCurMarker && (*gCurMarker)->pieces) rebuildPieceOutlines(g, i);
}

}  // namespace

// The default reports no selection, which makes doBufferDialog return 0 without opening anything.
int32_t (*gBufferSelectionHook)(BufferSelection *out, int32_t max) = noSelection;

void setBufferKindItem(DialogPtr d, short kindItem) {
  for (short item : kKindItems) setCtlItemValue(d, item, item == kindItem);
  if (kindItem == kBufItemCurvesShort) ShowDialogItem(d, 36);
  else HideDialogItem(d, 36);
}

// Derives the shown kind from the stored flags and the edges of the working copy, since the flags
// alone do not tell one distance from ranges. Also used after clearing and reverting, so it must
// set every field again.
void fillBufferDialog(DialogPtr d) {
  uint32_t flags;
  double s[4];
  pieceDefinition(&flags, s);
  short kind = bufferKindItem(flags);
  double single = s[0];
  gBufDlg.rowCount = 0;
  // Without a buffer the page shows one distance of 0, whatever kind the flags name.
  if (!workHasBuffer(flags, s)) {
    kind = kBufItemOneDistance;
    single = 0;
  } else if (kind != kBufItemBox && kind != kBufItemSides) {
    int uniform = 0;
    double first = 0;
    gBufDlg.rowCount = collectBufferRows(gBufDlg.work, gBufDlg.rows, kMaxBufferRows, &uniform,
                                         &first);
    // The count returned may exceed the array, so it is cut to the rows that exist before anything
    // loops over it.
    if (gBufDlg.rowCount > kMaxBufferRows) gBufDlg.rowCount = kMaxBufferRows;
    // Equal edges need no rows: with 0.5 on every edge the list is emptied and 0.5 goes into item
    // 21. Unequal edges become ranges, except that the short curves kind is kept in both cases.
    if (uniform) {
      kind = kind == kBufItemCurvesShort ? kBufItemCurvesShort : kBufItemOneDistance;
      single = first;
      gBufDlg.rowCount = 0;
    } else if (kind != kBufItemCurvesShort) {
      kind = kBufItemRanges;
    }
  }
  setBufferKindItem(d, kind);
  showLength(d, 10, s[0]);
  showLength(d, 11, s[1]);
  showLength(d, 12, s[2]);
  showLength(d, 13, s[3]);
  showLength(d, 21, single);
  showLength(d, 36, gBufDlg.shortLimit);
  setCtlItemValue(d, 7, (flags & kBufBitTestMain) == 0);
  setCtlItemValue(d, 8, (flags & kBufBitTestMain) != 0);
  setCtlItemValue(d, 33, (flags & kBufBitKeepOutlines) != 0);
  showRows();
  enableCtlItem(d, 24, anyCellSelected());
}

// Writes the page into the working copy and the piece; returns 0, with both unchanged, when a
// distance cannot be read. A preview passes confirm as false.
int storeBufferDialog(DialogPtr d, Boolean confirm) {
  uint32_t flags;
  double s[4];
  pieceDefinition(&flags, s);
  const short kind = chosenKind(d);
  if (kind == kBufItemBox || kind == kBufItemSides) {
    if (!readDistance(d, 10, &s[0]) || !readDistance(d, 12, &s[2]) ||
        !readDistance(d, 11, &s[1]) || !readDistance(d, 13, &s[3]))
      return 0;
  } else if (kind == kBufItemOneDistance || kind == kBufItemCurvesShort) {
    double dist, limit = 0;
    // Both fields are read before the edges are touched, so a bad limit cannot leave the working
    // copy half changed.
    if (!readDistance(d, 21, &dist)) return 0;
    if (kind == kBufItemCurvesShort && !readDistance(d, 36, &limit)) return 0;
    gBufDlg.shortLimit = limit;
    setEdgeBuffers(gBufDlg.work, dist, kind == kBufItemCurvesShort, limit);
    s[0] = dist;
    s[1] = s[2] = s[3] = 0;
  } else {
    // Edges outside the rows must end up at 0, so all are cleared before the ranges are applied.
    setEdgeBuffers(gBufDlg.work, 0, 0, 0);
    for (int32_t i = 0; i < gBufDlg.rowCount; i++)
      setEdgeRangeBuffer(gBufDlg.work, gBufDlg.rows[i].from, gBufDlg.rows[i].to,
                         gBufDlg.rows[i].distance);
  }
  flags = setBufferKind(flags, kind);
  if (confirm) {
    // These two bits change only on confirmation; a preview keeps the piece's own. Both are
    // cleared first so that an unchecked item removes its bit.
    flags &= ~static_cast<uint32_t>(kBufBitTestMain | kBufBitKeepOutlines);
    if (isCtlItemOn(d, 8)) flags |= kBufBitTestMain;
    if (isCtlItemOn(d, 33)) flags |= kBufBitKeepOutlines;
    gBufDlg.confirmed = 1;
  }
  setPieceBuffer(gBufDlg.garment, gBufDlg.piece, flags, s[0], s[1], s[2], s[3]);
  return 1;
}

// Adds a row to the list only; the edges change when storeBufferDialog next runs. Returns 0 with a
// beep, adding nothing, when the input is refused.
int addBufferRange(DialogPtr d) {
  Str255 a, b;
  GetDialogItemText(d, 25, a);
  GetDialogItemText(d, 26, b);
  double dist = 0;
  bool ok = isIntegerText(a, false) && isIntegerText(b, false) && gBufDlg.rowCount < kMaxBufferRows;
  long from = 0, to = 0;
  if (ok) {
    char c[256];
    pStrToCStr(a, c);
    from = atol(c);
    pStrToCStr(b, c);
    to = atol(c);
    // Edge numbers count from 1 and must differ, but from may be larger than to. A zero distance
    // is refused here, unlike in readDistance.
    ok = from >= 1 && to >= 1 && from != to && readLength(d, 27, &dist) && dist > 0;
  }
  for (int32_t i = 0; ok && i < gBufDlg.rowCount; i++)
    if (rangesOverlap(gBufDlg.rows[i].from, gBufDlg.rows[i].to, (int32_t)from, (int32_t)to))
      ok = false;
  if (!ok) {
    prefsBeep();
    return 0;
  }
  gBufDlg.rows[gBufDlg.rowCount++] = BufferRow{(int32_t)from, (int32_t)to, dist * kBufUnitsPerCm};
  showRows();
  SelectDialogItemText(d, 25, 0, 32767);
  setBufferKindItem(d, kBufItemRanges);
  return 1;
}

void removeBufferRanges(DialogPtr d) {
  // Runs from the last row down, so closing a gap never shifts a row still to be tested. The list
  // is not redrawn until the end, so its selection still matches the old indexes: with rows 1 and
  // 2 of 0 to 3 selected, 2 goes first, then 1.
  for (int32_t row = gBufDlg.rowCount - 1; row >= 0; row--) {
    bool selected = false;
    for (short col = 0; col < 3 && gBufDlg.list; col++) {
      Cell c = {(short)row, col};
      if (LGetSelect(false, &c, gBufDlg.list)) selected = true;
    }
    if (!selected) continue;
    memmove(&gBufDlg.rows[row], &gBufDlg.rows[row + 1],
            sizeof(BufferRow) * (size_t)(gBufDlg.rowCount - row - 1));
    gBufDlg.rowCount--;
  }
  showRows();
  enableCtlItem(d, 24, false);
}

// Returns 1 with no preview when there is no buffer, which is not a failure; 0 means the outline
// could not be built.
int rebuildBufferPreview(void) {
  if (gBufDlg.preview) {
    disposeBound(gBufDlg.preview);
    gBufDlg.preview = nullptr;
  }
  uint32_t flags;
  double s[4];
  pieceDefinition(&flags, s);
  if (!workHasBuffer(flags, s)) return 1;
  gBufDlg.preview = buildBufferedOutline(gBufDlg.work, flags, s[0], s[1], s[2], s[3]);
  if (!gBufDlg.preview) {
    prefsBeep();
    return 0;
  }
  return 1;
}

namespace {

/* The ring moved by (dx, dy), as a new ring. */
VertexRec *shiftedCopy(const VertexRec *ring, double dx, double dy) {
  VertexRec *c = copyBound(ring, nullptr);
  moveRingPositions(c, dx, dy);
  return c;
}

// Needs a closed ring, as the loop ends only on returning to the start. The points go through the
// view mapping, so the caller sets the scale first. The caller disposes of the polygon.
PolyHandle ringPoly(const VertexRec *ring) {
  PolyHandle p = OpenPoly();
  if (!p) return nullptr;
  const VertexRec *v = ring;
  Point q;
  modelToViewPt(v->pos, &q);
  MoveTo(q.h, q.v);
  do {
    v = v->next;
    modelToViewPt(v->pos, &q);
    LineTo(q.h, q.v);
  } while (v != ring);
  ClosePoly();
  return p;
}

}  // namespace

/* The piece and its buffered outline, scaled into the box of the current port. */
static void drawPreviewIn(const Rect &box);

void drawBufferPreview(DialogPtr d, short item) {
  short kind;
  Rect box;
  GetDialogItem(d, item, &kind, nullptr, &box);
  /* The dialog draws its items without making itself the current port. */
  GrafPtr savedPort;
  GetPort(&savedPort);
  SetPortWindowPort(d);
  PenState pen;
  GetPenState(&pen);
  PenNormal();
  ForeColor(blackColor);
  BackColor(whiteColor);
  drawPreviewIn(box);
  SetPenState(&pen);
  SetPort(savedPort);
}

static void drawPreviewIn(const Rect &box) {
  EraseRect(&box);
  FrameRect(&box);
  if (!gBufDlg.work) return;
  double x0, y0, x1, y1;
  ringBounds(gBufDlg.preview ? gBufDlg.preview : gBufDlg.work, &x0, &y0, &x1, &y1);
  const double w = x1 - x0, h = y1 - y0;
  // Written as negations so that a NaN extent is rejected along with a flat ring, before the
  // divisions below.
  if (!(w > 0) || !(h > 0)) return;
  const double sx = (box.right - box.left) / w, sy = (box.bottom - box.top) / h;
  // The tighter direction sets the scale, with a fifth left as margin. A 200 by 100 box and a 50
  // by 50 ring give 4 and 2, so the scale is 1.6 and the drawing is 80 pixels high.
  const double scale = 0.8 * (sx < sy ? sx : sy);
  /* Centred in the item: the rings are moved so that the drawing scale lands them there. */
  const double dx = (box.left + box.right) / 2.0 / scale - (x0 + x1) / 2;
  // The shift is in model units, so the box centre is divided by the scale first: centre 50 at
  // scale 1.6 is 31.25, less the ring's own centre.
  const double dy = (box.top + box.bottom) / 2.0 / scale - (y0 + y1) / 2;
  // The marker's view scale is borrowed for this drawing and must be restored, so nothing may
  // return between here and the end.
  const double savedScale = gMarkerViewScale;
  gMarkerViewScale = scale;
  VertexRec *outline = shiftedCopy(gBufDlg.work, dx, dy);
  VertexRec *buffer = gBufDlg.preview ? shiftedCopy(gBufDlg.preview, dx, dy) : nullptr;
  PolyHandle piecePoly = outline ? ringPoly(outline) : nullptr;
  PolyHandle bufferPoly = buffer ? ringPoly(buffer) : nullptr;
  RgnHandle clip = NewRgn();
  GetClip(clip);
  ClipRect(&box);
  if (outline) drawWorkPiece(outline, piecePoly, bufferPoly);
  SetClip(clip);
  DisposeRgn(clip);
  KillPoly(piecePoly);
  KillPoly(bufferPoly);
  disposeBound(outline);
  disposeBound(buffer);
  gMarkerViewScale = savedScale;
}

Boolean bufferDialogFilter(DialogPtr d, EventRecord *event, short *itemHit) {
  if (event->what == mouseDown && gBufDlg.list && IsDialogItemVisible(d, 22)) {
    // The event's point is global, while the list's bounds and LClick use the dialog's local
    // coordinates.
    Point p = event->where;
    GrafPtr saved;
    GetPort(&saved);
    SetPortWindowPort(d);
    GlobalToLocal(&p);
    SetPort(saved);
    Rect view;
    GetListViewBounds(gBufDlg.list, &view);
    // Takes in the scroll bar, which lies outside the list's view; the handler narrowed the view
    // by the same 16 pixels.
    view.right = (short)(view.right + 16);
    if (PtInRect(p, &view)) {
      LClick(p, event->modifiers, gBufDlg.list);
      *itemHit = 22;
      return true;
    }
  }
  return alertFilter(d, event, itemHit);
}

short bufferDialogHandler(DialogPtr d) {
  short kind;
  Rect box;
  GetDialogItem(d, 22, &kind, nullptr, &box);
  Rect view = box;
  view.right = (short)(view.right - 16);
  // No rows and three columns: from, to and distance.
  Rect bounds = {0, 0, 0, 3};
  gBufDlg.list = LNew(&view, &bounds, Point{16, 60}, 0, d, gBufDlg.edgeWise, false, false, true);
  SetDialogItemProc(d, 22, listItemProc);
  SetDialogItemProc(d, 6, drawBufferPreview);
  for (short item : {37, 38, 39}) SetDialogItemProc(d, item, drawItemFrame);
  for (short item : {7, 8}) SetDialogItemProc(d, item, drawRadioItem);
  // Without edge-wise editing the range controls are hidden and list drawing is turned off, but
  // the list still exists for showRows.
  if (!gBufDlg.edgeWise) {
    for (short item : {20, 23, 24, 25, 26, 27, 28, 29, 30, 39}) HideDialogItem(d, item);
    if (gBufDlg.single) {
      HideDialogItem(d, 35);
      HideDialogItem(d, 36);
    }
    if (gBufDlg.list) LDoDraw(false, gBufDlg.list);
  }
  setItemIndString(d, 32, 1005, isMetricPatDoc() ? 2 : 4);
  fillBufferDialog(d);
  // Ranges cannot be edited here, so unequal edges are presented as one distance.
  if (!gBufDlg.edgeWise && chosenKind(d) == kBufItemRanges) setBufferKindItem(d, kBufItemOneDistance);
  rebuildBufferPreview();
  showDialogWindow(d);
  short kindShown = chosenKind(d);
  short testMain = isCtlItemOn(d, 8) ? 8 : 7;
  short result = 0;
  for (;;) {
    short hit = 0;
    ModalDialog(bufferDialogFilter, &hit);
    if (hit == 1) {
      if (storeBufferDialog(d, true)) {
        result = 1;
        break;
      }
    } else if (hit == 2) {
      // Previews and clearing may have written to the piece, so its saved definition goes back.
      // The pattern's edges were never touched.
      setPieceBuffer(gBufDlg.garment, gBufDlg.piece, gBufDlg.savedFlags, gBufDlg.saved[0],
                     gBufDlg.saved[1], gBufDlg.saved[2], gBufDlg.saved[3]);
      break;
    } else if (hit == 3) {
      if (storeBufferDialog(d, false)) {
        rebuildBufferPreview();
        invalItem(d, 6);
      }
    } else if (hit == 4) {
      // Zero edges and zero sides under the one distance kind make workHasBuffer false, so the
      // rebuild below leaves no preview.
      setEdgeBuffers(gBufDlg.work, 0, 0, 0);
      uint32_t flags;
      double s[4];
      pieceDefinition(&flags, s);
      setPieceBuffer(gBufDlg.garment, gBufDlg.piece, setBufferKind(flags, kBufItemOneDistance),
                     0, 0, 0, 0);
      fillBufferDialog(d);
      rebuildBufferPreview();
      invalItem(d, 6);
    } else if (hit == 5) {
      // Takes the distances back from the pattern, which still holds those from before the dialog.
      copyEdgeBuffers((*gBufDlg.pat)->outline, gBufDlg.work);
      gBufDlg.rowCount = 0;
      setPieceBuffer(gBufDlg.garment, gBufDlg.piece, gBufDlg.savedFlags, gBufDlg.saved[0],
                     gBufDlg.saved[1], gBufDlg.saved[2], gBufDlg.saved[3]);
      fillBufferDialog(d);
      rebuildBufferPreview();
      invalItem(d, 6);
    } else if (hit == 7 || hit == 8) {
      testMain = hit;
    } else if (hit == 23) {
      addBufferRange(d);
    } else if (hit == 24) {
      removeBufferRanges(d);
    } else if (hit == 22) {
      enableCtlItem(d, 24, anyCellSelected());
    } else {
      for (short item : kKindItems)
        if (hit == item) kindShown = item;
    }
    /* Items 7 and 8 are check boxes kept as a radio pair (beside the kind button 9): both
       groups are set again after every click. */
    if (hit != 1 && hit != 2) {
      // These actions can change the kind by themselves, so it is read back from the items. Only
      // clearing and reverting refill items 7 and 8, hence the narrower test below.
      if (hit == 3 || hit == 4 || hit == 5 || hit == 23) {
        kindShown = chosenKind(d);
        if (hit == 4 || hit == 5) testMain = isCtlItemOn(d, 8) ? 8 : 7;
      }
      setBufferKindItem(d, kindShown);
      setCtlItemValue(d, 7, testMain == 7);
      setCtlItemValue(d, 8, testMain == 8);
    }
  }
  if (gBufDlg.list) LDispose(gBufDlg.list);
  gBufDlg.list = nullptr;
  if (gBufDlg.preview) disposeBound(gBufDlg.preview);
  gBufDlg.preview = nullptr;
  return result;
}

int doBufferDialog(void) {
  static BufferSelection sel[kMrkMaxPieces];
  const int32_t n = gBufferSelectionHook(sel, kMrkMaxPieces);
  if (n <= 0) return 0;
  int32_t first = 0;
  // Pieces with a fixed outline cannot be edited, so the first one without becomes the model for
  // the rest: if pieces 0 and 1 are fixed and 2 is not, first is 2.
  const bool firstFixed = pieceHasFixedOutline(sel[0].garment, sel[0].piece) != 0;
  if (firstFixed) {
    first = -1;
    for (int32_t k = 1; k < n && first < 0; k++)
      if (!pieceHasFixedOutline(sel[k].garment, sel[k].piece)) first = k;
    if (first < 0) {
      const unsigned char aEmpty[] = {0};
      errorMessage(kErrNoBufferPiece, aEmpty);
      return 0;
    }
  }
  BufferDialogState &s = gBufDlg;
  s.single = n == 1;
  s.garment = sel[first].garment;
  s.piece = sel[first].piece;
  s.pat = (*s.garment)->piecePats[s.piece];
  if (!s.pat || !(*s.pat)->outline) return 0;
  getPieceBuffer(s.garment, s.piece, &s.savedFlags, &s.saved[0], &s.saved[1], &s.saved[2],
                 &s.saved[3]);
  s.work = copyBound((*s.pat)->outline, nullptr);
  if (!s.work) return 0;
  s.confirmed = 0;
  s.rowCount = 0;
  s.preview = nullptr;
  s.list = nullptr;
  const bool noEdges = ((*s.pat)->attrs & kBufferPatNoEdges) != 0;
  // Edge numbers belong to one outline, so ranges are offered only for a single piece whose
  // pattern allows edge buffers.
  s.edgeWise = s.single && !noEdges;
  if (s.single && noEdges) doMessage(kMsgNoEdgeBuffers);
  runDialogWithProc(kBufferDialogId, bufferDialogHandler);
  int skipped = 0;
  if (s.confirmed) {
    // The new distances must be in the pattern's outline before the piece's outlines are rebuilt
    // from it.
    copyEdgeBuffers(s.work, (*s.pat)->outline);
    rebuildIfPlaced(s.garment, s.piece);
    if (!s.single) {
      uint32_t flags;
      double d[4];
      getPieceBuffer(s.garment, s.piece, &flags, &d[0], &d[1], &d[2], &d[3]);
      for (int32_t k = 0; k < n; k++) {
        if (k == first) continue;
        MGarmentRec **g = sel[k].garment;
        const int32_t i = sel[k].piece;
        if (pieceHasFixedOutline(g, i)) {
          // Pieces marked prevSelected are passed over without counting towards the message at the
          // end.
          if (!sel[k].prevSelected) skipped++;
          continue;
        }
        setPieceBuffer(g, i, flags, d[0], d[1], d[2], d[3]);
        PatRec **pat = (*g)->piecePats[i];
        // Box and side buffers are complete in the piece's definition; only these two kinds also
        // live on the edges. d[0] is the single distance storeBufferDialog put there.
        if (pat && (flags & (kBufBitOneDistance | kBufBitCurvesShort)))
          setEdgeBuffers((*pat)->outline, d[0], (flags & kBufBitCurvesShort) != 0, s.shortLimit);
        rebuildIfPlaced(g, i);
      }
    }
    // Done once after all pieces have changed, not per piece.
    if (gCurMarker && (*gCurMarker)->pieces) {
      purgeHiddenAndUpdateGuides();
      refreshPatInstanceOutlines(gCurMarker);
    }
  }
  disposeBound(s.work);
  s.work = nullptr;
  if (firstFixed || skipped) {
    const unsigned char aEmpty[] = {0};
    errorMessage(kErrBufferSkipped, aEmpty);
  }
  return s.confirmed ? 1 : 0;
}
