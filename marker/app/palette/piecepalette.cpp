/*
 * piecepalette.cpp: the piece palette's entries, their layout, hit tests, redraw marks and the
 * hooks the palette serves (see piecepalette.h).
 */
#include "marker/app/palette/piecepalette.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "geometry/vertex.h"
#include "marker/app/commands/mrkselect.h"
#include "marker/app/commands/mrkutil.h"
#include "marker/app/draw/mrkinval.h"
#include "marker/app/draw/patoutlinedraw.h"
#include "marker/app/edit/placecmds.h"
#include "marker/app/palette/chooser.h"
#include "marker/app/palette/mrkstatus.h"
#include "marker/app/palette/palscroll.h"
#include "marker/app/shell/mrkview.h"
#include "marker/app/prefs/bufdialog.h"
#include "marker/app/prefs/mrkprefs.h"
#include "marker/app/shell/mrkhooks.h"
#include "marker/app/shell/mrklayout.h"
#include "marker/app/shell/mrkwindow.h"
#include "marker/model/markerhooks.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/queries.h"
#include "marker/model/refreshhooks.h"
#include "patmodel/garment.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/viewmap.h"
#include "platform/toolbox/cursors.h"
#include "platform/toolbox/drawtext.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/events.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/sound.h"
#include "platform/toolbox/tbtime.h"
#include "services/ui/memfail.h"
#include "services/ui/questions.h"
#include "shell/app/apphooks.h"
#include "shell/windows/scrollbars.h"
#include "storage/files/filenames.h"

// Keeps one palette entry for each garment piece of a marker, in garment order from left to right,
// and answers where a point falls among them. A rebuild frees the old entries, makes the scroll
// record again, appends the garments through a filler chosen by the mode and then picks the sizes.
// Most routines read gCurMarker instead of taking a marker, so those called for another marker
// switch it and put it back. gPaletteScale is shared too: it must be computed for a garment before
// that garment's pictures are laid out. installPiecePalette connects these routines to the window,
// refresh and placement hooks.
double gPaletteScale = 32767.0;

namespace {

void delayTicks(long ticks) { Delay(ticks, nullptr); }

// The result points into a handle's block, which may move when memory is allocated, so it is meant
// for immediate use. Null tells the callers to fall back on the defaults.
MrkOptionRec *optionsOf(MrkDoc **doc) {
  return doc && (*doc)->options ? *(*doc)->options : nullptr;
}

MrkStateRec *stateOf(MrkDoc **doc) {
  return doc && (*doc)->patDoc && (*(*doc)->patDoc)->state ? *(*(*doc)->patDoc)->state : nullptr;
}

Rect portOf(WindowPtr window) {
  Rect r = {0, 0, 0, 0};
  if (window) GetWindowPortBounds(window, &r);
  return r;
}

/* The display scale of the marker for the time of a recording, then back. */
struct ScaleSwap {
  explicit ScaleSwap(double scale) : savedView(gMarkerViewScale) {
    if (MrkStateRec *st = stateOf(gCurMarker)) {
      savedState = st->scale;
      st->scale = scale;
    }
    gMarkerViewScale = scale;
  }
  ~ScaleSwap() {
    // The state is looked up again here, so gCurMarker must not change during the swap, or the
    // saved scale would go into another marker.
    if (MrkStateRec *st = stateOf(gCurMarker)) st->scale = savedState;
    gMarkerViewScale = savedView;
  }
  double savedView, savedState = 0;
};

// A missing polygon measures 0, which lets callers measure a failed recording without a test of
// their own.
short polyWidth(PolyHandle p) { return p ? (short)((*p)->polyBBox.right - (*p)->polyBBox.left) : 0; }
short polyHeight(PolyHandle p) { return p ? (short)((*p)->polyBBox.bottom - (*p)->polyBBox.top) : 0; }

/* The fit of a w x h outline into the cell less 3 pixels at the sides and 2 at top and bottom:
   the width's ratio unless the height's is smaller. */
double cellFit(MrkDoc **doc, double w, double h) {
  // A side of 0 gets the huge ratio and so leaves the choice to the other side. In a 100 x 80
  // cell, a 188 x 38 outline gives 94 / 188 = 0.5 and 76 / 38 = 2, and 0.5 is returned.
  const double fw = w > 0 ? (paletteCellWidth(doc) - 6) / w : 32767.0;
  const double fh = h > 0 ? (paletteCellHeight(doc) - 4) / h : 32767.0;
  return fw <= fh ? fw : fh;
}

// A garment that is not in the chain gets the sum over the whole chain.
int32_t sumPiecesBefore(MrkDoc **doc, MGarmentRec **garment) {
  int32_t n = 0;
  for (MGarmentRec **g = doc ? (*doc)->garments : nullptr; g && g != garment; g = (*g)->next)
    n += (*g)->pieceCount;
  return n;
}

// The entries own their outlines, so these are killed before the array that holds the only
// reference to them.
void freeEntryArray(Handle array, int32_t count) {
  if (!array) return;
  PaletteEntryRec *e = (PaletteEntryRec *)*array;
  for (int32_t i = 0; i < count; i++) KillPoly(e[i].outline);
  DisposeHandle(array);
}

/* Window of the current marker, for the redraw marks. */
WindowPtr paletteWindow(void) {
  if (gMarkerWindow && windowMarker(gMarkerWindow)) return gMarkerWindow;
  return findMarkerWindow(gCurMarker);
}

/* The size box is as wide as the garment's widest size name and 35 more. */
int32_t sizeBoxWidth(MGarmentRec **garment) {
  int32_t widest = 0;
  for (int32_t s = 0; s < garmentSizeCount(garment); s++) {
    Str255 name;
    garmentSizeName(garment, s, name);
    // Measured in the font of the current port. A widest name of 40 pixels gives a box of 75.
    const short w = StringWidth(name);
    if (w > widest) widest = w;
  }
  return widest + 35;
}

// A missing window is passed over here, so the marks below can hand on the result of a window
// search untested.
void invalBand(WindowPtr window, Rect r) {
  if (window) invalMarkerLayers(window, &r, 3);
}

}  // namespace

void (*gPaletteWait)(long ticks) = delayTicks;

/* ---------------------------------------------------------------- the marker's values */

int paletteMode(MrkDoc **doc) {
  const MrkOptionRec *o = optionsOf(doc);
  // Without options the mode is the table, and so it is for a stored value outside the range that
  // the next line tests.
  const int mode = o ? (int)o->prefByte : (int)kPaletteModeTable;
  return mode >= kPaletteModePictures && mode <= kPaletteModeChooser ? mode : kPaletteModeTable;
}

int32_t paletteCellWidth(MrkDoc **doc) {
  const MrkOptionRec *o = optionsOf(doc);
  // prefWords holds the height at 0 and the width at 1; without options the application's own
  // setting serves.
  return o ? o->prefWords[1] : gPaletteSize;
}

int32_t paletteCellHeight(MrkDoc **doc) {
  const MrkOptionRec *o = optionsOf(doc);
  return o ? o->prefWords[0] : gPaneSize;
}

// The band's height is stored by itself in statusBase, so a new cell height does not change it
// here. Without options it is 135 more than the default cell height, so 100 gives 235.
int32_t paletteHeight(MrkDoc **doc) {
  const MrkOptionRec *o = optionsOf(doc);
  return o ? o->statusBase : gPaneSize + 135;
}

// This stores the value and no more: the cells keep their old edges until they are laid out again,
// and a marker without options ignores the call.
void setPaletteCellWidth(MrkDoc **doc, int32_t w) {
  if (MrkOptionRec *o = optionsOf(doc)) o->prefWords[1] = w;
}

void setPaletteCellHeight(MrkDoc **doc, int32_t h) {
  if (MrkOptionRec *o = optionsOf(doc)) o->prefWords[0] = h;
}

bool paletteNamesShown(MrkDoc **doc) {
  const MrkOptionRec *o = optionsOf(doc);
  return o && (o->flags & kMrkOptPaletteNames);
}

// Any index may be passed, including the -1 of a failed search or of the entry before the first.
// The pointer leads into the array's handle and is stale once the array is resized.
PaletteEntryRec *paletteEntryAt(MrkDoc **doc, int32_t index) {
  if (!doc || !(*doc)->paletteEntries || index < 0 || index >= (*doc)->paletteEntryCount) return nullptr;
  return (PaletteEntryRec *)*(*doc)->paletteEntries + index;
}

int32_t paletteEntryCount(MrkDoc **doc) {
  return doc && (*doc)->paletteEntries ? (*doc)->paletteEntryCount : 0;
}

Rect pieceBarRect(WindowPtr window) {
  const Rect port = portOf(window);
  MrkDoc **doc = windowMarker(window) ? windowMarker(window) : gCurMarker;
  // The strip at the bottom and the 20 pixels of the vertical bar at the right are left out.
  return Rect{0, 0, (short)(paletteHeight(doc) - kPaletteStripHeight), (short)(port.right - 20)};
}

int32_t garmentSizeCount(MGarmentRec **garment) {
  if (!garment) return 0;
  GarmentRec **gar = (*garment)->garmentRec;
  // Without a garment record every size slot counts as possible, so the loops over sizes look at
  // each of them. A stored count is held to the same limit, which keeps those loops inside the
  // arrays.
  if (!gar) return kMrkMaxSizes;
  const int32_t n = (*gar)->sizeCount;
  return n < 0 ? 0 : n > kMrkMaxSizes ? kMrkMaxSizes : n;
}

void garmentSizeName(MGarmentRec **garment, int32_t size, StringPtr out) {
  out[0] = 0;
  GarmentRec **gar = garment ? (*garment)->garmentRec : nullptr;
  if (!gar || size < 0 || size >= (*gar)->sizeCount || size >= kMaxSizes || !(*gar)->sizeNames[size]) return;
  CopyCStringToPascal((*gar)->sizeNames[size], out);
}

void garmentPaletteName(MGarmentRec **garment, StringPtr out) {
  out[0] = 0;
  if (!garment) return;
  // All 256 bytes are copied, the length byte and 255 characters, so out must have room for a full
  // Str255.
  if (GarmentRec **gar = (*garment)->garmentRec) memcpy(out, (*gar)->fileInfo.name, 256);
  if (out[0] == 0 && (*garment)->patDoc) memcpy(out, (*(*garment)->patDoc)->fileInfo.name, 256);
  // The extension is dropped by shortening the length byte: shirt.gar goes from 9 to 5 characters.
  if (hasFileExtension(out, ".gar")) out[0] = (unsigned char)(out[0] - 4);
}

/* ---------------------------------------------------------------- dispatchers */

Boolean isPaletteGrabPoint(Point pt) {
  WindowPtr w = paletteWindow();
  // The band leaves out the strip and the vertical bar, so a point on those is no grab in any
  // mode.
  const Rect band = pieceBarRect(w);
  if (!PtInRect(pt, &band)) return 0;
  if (paletteMode(gCurMarker) == kPaletteModeTable) return isInSizeRows(pt);
  return 1;
}

void clickPieceBar(Point pt, int16_t modifiers, int doubleClick) {
  MrkDoc **doc = gCurMarker;
  // A click in an empty palette returns here and leaves the selection in the marker alone.
  if (paletteEntryCount(doc) == 0) return;
  // The selection is marked for redraw while it still exists; once cleared there would be nothing
  // left to tell where it was.
  invalSelection();
  clearAllSelection(1);
  switch (paletteMode(doc)) {
    case kPaletteModeTable: clickTablePalette(pt, modifiers, doubleClick); break;
    case kPaletteModeChooser: clickChooserPalette(pt, modifiers); break;
    default: break;
  }
}

void clickPaletteDivider(Point pt, int16_t) {
  if (paletteMode(gCurMarker) == kPaletteModeTable) trackPaletteDivider(pt);
}

MPieceRec **pieceEntryAtPalettePt(Point pt) {
  switch (paletteMode(gCurMarker)) {
    case kPaletteModeTable: return tablePieceEntryAt(pt);
    case kPaletteModeChooser: return chooserPieceEntryAt(pt);
    default: return nullptr;
  }
}

PaletteEntryRec *getSelPaletteEntry(void) {
  return paletteMode(gCurMarker) == kPaletteModeTable ? findSelPaletteEntry() : nullptr;
}

void selectAllPaletteEntries(void) {
  if (paletteMode(gCurMarker) != kPaletteModeTable) return;
  setAllPaletteSelected();
  invalPieceBar(paletteWindow());
}

void invalPaletteCounts(WindowPtr window) {
  switch (paletteMode(gCurMarker)) {
    case kPaletteModeTable: invalSizeRowsBand(window); break;
    case kPaletteModeChooser: invalChooserCounts(window); break;
    default: break;
  }
}

void notePieceStockChange(MPieceRec **entry) {
  switch (paletteMode(gCurMarker)) {
    case kPaletteModeTable: invalTableCell(entry); break;
    case kPaletteModeChooser: invalChooserCell(entry); break;
    default: beepStockChange(entry); break;
  }
}

void updatePaletteRowExtent(WindowPtr window) {
  if (paletteMode(gCurMarker) == kPaletteModeTable) updatePaletteRows(window);
}

Boolean confirmExtraPiece(void) {
  GrafPtr port;
  GetPort(&port);
  Point origin;
  // The question may come up in the middle of a click handled at the palette's scrolled origin, so
  // origin and clip are kept for the caller.
  GetOrigin(&origin);
  RgnHandle clip = NewRgn();
  if (clip) GetClip(clip);
  SetOrigin(0, 0);
  ClipRect(&port->portRect);
  const int yes = askByIndex(kQuestionExtraPiece, 4);
  // The port comes first, because SetOrigin and SetClip act on whichever port is current.
  SetPort(port);
  SetOrigin(origin.h, origin.v);
  // If no region could be made, the clip was not saved and stays the whole port.
  if (clip) {
    SetClip(clip);
    DisposeRgn(clip);
  }
  return yes == 1;
}

/* ---------------------------------------------------------------- entry building */

static void buildPaletteFor(WindowPtr window, MrkDoc **doc) {
  if (!doc) return;
  MrkDoc **saved = gCurMarker;
  WindowPtr savedWindow = gMarkerWindow;
  // The fillers and the size pass read these two globals, so both must name the marker being built
  // until the end.
  gCurMarker = doc;
  if (window) gMarkerWindow = window;
  disposePaletteEntries(doc);
  if (window && mrkWindowRec(window)) {
    MrkWindowHandle rec = mrkWindowRec(window);
    ScrollInfoRec *before = (*rec)->scroll;
    newPaletteScrollInfo(window);
    // newPaletteScrollInfo leaves the palette's record current, so the pane's is made current
    // again.
    setCurScrollInfo(before);
  }
  // A garment that cannot be added ends the loop; those added before it stay in the palette.
  for (MGarmentRec **g = (*doc)->garments; g; g = (*g)->next)
    if (!addGarmentToPalette(g, doc)) break;
  // The new entries have no chosen size yet. In table mode this pass also sets the extent of the
  // size rows, which needs the entries in place.
  refreshPaletteSizes();
  if (window) invalPieceBar(window);
  gCurMarker = saved;
  gMarkerWindow = savedWindow;
}

void buildMarkerPalette(WindowPtr window) {
  buildPaletteFor(window, windowMarker(window) ? windowMarker(window) : gCurMarker);
}

int addGarmentToPalette(MGarmentRec **garment, MrkDoc **doc) {
  MrkDoc **saved = gCurMarker;
  gCurMarker = doc;
  int ok = 1;
  switch (paletteMode(doc)) {
    case kPaletteModeTable:
      // fillImageEntry draws at gPaletteScale, so the scale comes first. One scale for the whole
      // garment keeps its pieces in proportion to each other.
      calcPaletteImageScale(garment, doc);
      ok = appendPaletteEntries(garment, doc, fillImageEntry);
      break;
    case kPaletteModeChooser: ok = appendPaletteEntries(garment, doc, fillNameEntry); break;
    default: break;
  }
  gCurMarker = saved;
  return ok;
}

// Either every piece of the garment gets an entry or the palette is left with the entries it had.
int appendPaletteEntries(MGarmentRec **garment, MrkDoc **doc, PaletteFiller filler) {
  if (!garment || !doc) return 0;
  const int32_t pieces = (*garment)->pieceCount;
  const int32_t before = paletteEntryCount(doc);
  const bool isNew = (*doc)->paletteEntries == nullptr;
  const Size size = (Size)sizeof(PaletteEntryRec) * (before + pieces);
  if (isNew) {
    // A garment without pieces still gets room for one record, so the array is not an empty block.
    Handle h = NewHandleClear(size > 0 ? size : (Size)sizeof(PaletteEntryRec));
    if (allocFailed(h)) return 0;
    (*doc)->paletteEntries = h;
    (*doc)->paletteEntryCount = 0;
  } else {
    // The block may move as it grows, so entry pointers taken earlier no longer hold.
    SetHandleSize((*doc)->paletteEntries, size);
    if (MemError() != noErr) {
      allocFailed(nullptr);
      return 0;
    }
    // SetHandleSize does not clear what it adds. The outlines there must be null, since both a
    // relayout and the undo below hand them to KillPoly.
    memset((char *)*(*doc)->paletteEntries + sizeof(PaletteEntryRec) * before, 0,
           sizeof(PaletteEntryRec) * pieces);
  }
  const int32_t boxWidth = sizeBoxWidth(garment);
  const PaletteEntryRec *last = paletteEntryAt(doc, before - 1);
  // The new cells continue at the right edge of the last one; in an empty palette the index is -1,
  // there is no last entry, and they start at 0.
  int32_t left = last ? last->right : 0;
  for (int32_t p = 0; p < pieces; p++) {
    (*doc)->paletteEntryCount = before + p + 1;
    // The count was raised first because a filler finds its entry through paletteEntryAt, which
    // refuses an index at or above the count.
    if (!filler(garment, doc, before + p, p, &left, boxWidth)) {
      /* The array is put back as it was. */
      for (int32_t k = before; k <= before + p; k++) KillPoly(paletteEntryAt(doc, k)->outline);
      (*doc)->paletteEntryCount = before;
      // An array made by this call is removed again, so that the next attempt starts from no
      // array.
      if (isNew) {
        DisposeHandle((*doc)->paletteEntries);
        (*doc)->paletteEntries = nullptr;
      } else {
        SetHandleSize((*doc)->paletteEntries, (Size)sizeof(PaletteEntryRec) * (before > 0 ? before : 1));
      }
      return 0;
    }
  }
  (*doc)->paletteEntryCount = before + pieces;
  // Five cells of 100 pixels starting at 0 give an extent of 510.
  setPaletteExtent(findMarkerWindow(doc) ? findMarkerWindow(doc) : paletteWindow(), left + 10);
  return 1;
}

// The caller owns the polygon and either kills it or stores it in an entry. Null means that there
// is no outline or no memory.
PolyHandle recordPieceOutline(MGarmentRec **garment, int32_t pieceIndex, double scale) {
  if (!garment || pieceIndex < 0 || pieceIndex >= kMrkMaxPieces) return nullptr;
  PatRec **pat = (*garment)->piecePats[pieceIndex];
  VertexRec *ring = pat ? (*pat)->outline : nullptr;
  if (!ring) return nullptr;
  // The swap lasts until the function returns, so the failure path below restores the scales too.
  ScaleSwap swap(scale);
  // From here to ClosePoly the lines drawn are collected in the polygon and do not appear on the
  // screen.
  PolyHandle poly = OpenPoly();
  if (!poly) {
    allocFailed(nullptr);
    return nullptr;
  }
  drawPatRingOutline(ring);
  ClosePoly();
  return poly;
}

void calcPaletteImageScale(MGarmentRec **garment, MrkDoc **doc) {
  gPaletteScale = 32767.0;
  if (!garment) return;
  for (int32_t p = 0; p < (*garment)->pieceCount; p++) {
    // Recorded at scale 1, so the fit is itself the scale to draw at. Pieces that fit at 0.5 and
    // 0.2 give 0.2, at which the largest still stays in its cell.
    PolyHandle poly = recordPieceOutline(garment, p, 1.0);
    if (!poly) continue;
    const double fit = cellFit(doc, polyWidth(poly), polyHeight(poly));
    if (fit < gPaletteScale) gPaletteScale = fit;
    KillPoly(poly);
  }
}

bool fillImageEntry(MGarmentRec **garment, MrkDoc **doc, int32_t index, int32_t pieceIndex,
                    int32_t *left, int32_t) {
  PaletteEntryRec *e = paletteEntryAt(doc, index);
  if (!e) return false;
  e->flags = 0;
  e->garment = garment;
  e->pieceIndex = pieceIndex;
  e->size = 0;
  // layoutPaletteCell kills the outline it replaces, so a fresh entry must hold null.
  e->outline = nullptr;
  layoutPaletteCell(doc, e, *left);
  *left = e->right;
  return true;
}

void layoutPaletteCell(MrkDoc **doc, PaletteEntryRec *entry, int32_t left) {
  const int32_t cw = paletteCellWidth(doc), ch = paletteCellHeight(doc);
  pieceDisplayName(entry->garment, entry->pieceIndex, entry->name);
  fitPStrToWidth(entry->name, (short)(cw - 10));
  PolyHandle poly = recordPieceOutline(entry->garment, entry->pieceIndex, gPaletteScale);
  if (poly && (polyWidth(poly) < 2.0 || polyHeight(poly) < 2.0)) {
    /* A thin piece is drawn at the scale that makes it 2 pixels thick, but never beyond the
       scale at which it fills the cell. */
    PolyHandle unit = recordPieceOutline(entry->garment, entry->pieceIndex, 1.0);
    const double w1 = polyWidth(unit), h1 = polyHeight(unit);
    KillPoly(unit);
    const double thin = w1 < h1 ? w1 : h1;
    if (thin > 0) {
      const double fit = cellFit(doc, w1, h1);
      // In a 100 x 80 cell a 100 x 4 piece needs 2 / 4 = 0.5 and would fit at 0.94, so 0.5 is
      // used. A 1000 x 5 piece needs 0.4 but fits only at 0.094, so that is used although it stays
      // thinner than 2 pixels.
      const double least = 2.0 / thin;
      KillPoly(poly);
      poly = recordPieceOutline(entry->garment, entry->pieceIndex, fit < least ? fit : least);
    }
  }
  if (poly) {
    const Rect b = (*poly)->polyBBox;
    // The polygon is centred between the side margins. For left 200, cell width 100 and an outline
    // 54 wide starting at 10, dx is 203 + 20 - 10 = 213, which puts it at 223 to 277.
    const int32_t dx = (int32_t)((left + 3) + ((cw - 6) - (b.right - b.left)) / 2.0 - b.left);
    const int32_t dy = (int32_t)((ch - (b.bottom - b.top)) / 2.0 + (double)kPaletteImageTop - b.top);
    OffsetPoly(poly, (short)dx, (short)dy);
  }
  // The old outline goes once the new one is ready. If the recording failed, the entry holds null
  // and has no picture.
  KillPoly(entry->outline);
  entry->outline = poly;
  entry->right = left + cw;
  // The size area takes the cell's full width, so its right edge is also the left edge of the next
  // cell.
  entry->sizeArea = Rect{(short)(ch + kPaletteImageTop), (short)left,
                         (short)(paletteHeight(doc) - 21), (short)entry->right};
}

/* The first size below the garment's size count in which the piece has an entry, -1 for none. */
static int32_t firstSizeOf(const PaletteEntryRec *e) {
  if (!e->garment || e->pieceIndex < 0 || e->pieceIndex >= kMrkMaxPieces) return -1;
  const int32_t n = garmentSizeCount(e->garment);
  for (int32_t s = 0; s < n; s++)
    if ((*e->garment)->entries[e->pieceIndex][s]) return s;
  return -1;
}

void refreshPaletteSizes(void) {
  MrkDoc **doc = gCurMarker;
  const int mode = paletteMode(doc);
  const int32_t n = paletteEntryCount(doc);
  for (int32_t i = 0; i < n; i++) {
    PaletteEntryRec *e = paletteEntryAt(doc, i);
    if (mode == kPaletteModeChooser) {
      // In the chooser the size may be one the user picked, so it is kept as long as it is in
      // range and its quantity is not 0. In table mode the first size is found anew on each pass.
      const bool unset = e->size < 0 || e->size >= kMrkMaxSizes || !e->garment ||
                         (*e->garment)->sizeQty[e->size] == 0;
      if (!unset) continue;
    } else if (mode != kPaletteModeTable) {
      continue;
    }
    const int32_t s = firstSizeOf(e);
    if (s >= 0) {
      e->size = s;
      e->flags |= kPalEntryHasSizes;
    } else {
      // Without any piece the table goes back to size 0, while the chooser keeps the old number
      // and just loses the flag.
      if (mode == kPaletteModeTable) e->size = 0;
      e->flags &= (uint8_t)~kPalEntryHasSizes;
    }
  }
  if (mode == kPaletteModeTable) updatePaletteRowExtent(paletteWindow());
}

// On success left receives the right edge of the last remaining cell, or 0 when none remains, and
// the caller derives the extent from it.
int removePaletteGarment(MGarmentRec **garment, MrkDoc **doc, int32_t *left) {
  *left = 0;
  const int32_t n = paletteEntryCount(doc);
  int32_t kept = 0;
  for (int32_t i = 0; i < n; i++)
    if (paletteEntryAt(doc, i)->garment != garment) kept++;
  if (kept == n) {
    const PaletteEntryRec *last = paletteEntryAt(doc, n - 1);
    *left = last ? last->right : 0;
    return 1;
  }
  if (kept == 0) {
    disposePaletteEntries(doc);
    return 1;
  }
  // The allocation comes before any change, so a failure leaves the old palette whole.
  Handle fresh = NewHandleClear((Size)sizeof(PaletteEntryRec) * kept);
  if (allocFailed(fresh)) return 0;
  Handle old = (*doc)->paletteEntries;
  const int32_t oldCount = n;
  /* The new array is the marker's while it is filled, so that the fillers find it. */
  (*doc)->paletteEntries = fresh;
  (*doc)->paletteEntryCount = kept;
  const bool chooser = paletteMode(doc) == kPaletteModeChooser;
  MGarmentRec **scaled = nullptr;
  int32_t next = 0, boxWidth = 0;
  // The kept cells close up from the left: with cells of 100 pixels, removing a garment of 2
  // pieces before one of 3 moves the right edges of the latter from 300, 400 and 500 to 100, 200
  // and 300.
  for (int32_t i = 0; i < oldCount; i++) {
    // The entry is copied, and the handle read afresh on each pass, because the old array may move
    // while new outlines are recorded.
    const PaletteEntryRec oldEntry = ((PaletteEntryRec *)*old)[i];
    if (oldEntry.garment == garment) continue;
    // The entries of a garment stand next to each other, so its scale or box width is worked out
    // once, at the first of them.
    if (oldEntry.garment != scaled) {
      if (chooser) boxWidth = sizeBoxWidth(oldEntry.garment);
      else calcPaletteImageScale(oldEntry.garment, doc);
      scaled = oldEntry.garment;
    }
    if (chooser) fillNameEntry(oldEntry.garment, doc, next, oldEntry.pieceIndex, left, boxWidth);
    else fillImageEntry(oldEntry.garment, doc, next, oldEntry.pieceIndex, left, 0);
    PaletteEntryRec *e = paletteEntryAt(doc, next);
    // fillImageEntry resets flags and size, so the selection and the chosen size are carried over
    // after it.
    e->flags = oldEntry.flags;
    e->size = oldEntry.size;
    next++;
  }
  // The new entries recorded outlines of their own, so the old ones can go with their array.
  freeEntryArray(old, oldCount);
  return 1;
}

void removeGarmentFromPalette(MGarmentRec **garment, MrkDoc **doc) {
  MrkDoc **saved = gCurMarker;
  gCurMarker = doc;
  int32_t left = 0;
  // When memory ran out the entries are unchanged, so the extent and the redraw marks are skipped.
  if (removePaletteGarment(garment, doc, &left)) {
    WindowPtr w = findMarkerWindow(doc);
    setPaletteExtent(w, left + 10);
    updatePaletteRowExtent(w);
    invalPieceBar(w);
  }
  gCurMarker = saved;
}

void disposePaletteEntries(MrkDoc **doc) {
  if (!doc) return;
  freeEntryArray((*doc)->paletteEntries, (*doc)->paletteEntryCount);
  (*doc)->paletteEntries = nullptr;
  (*doc)->paletteEntryCount = 0;
}

// The entries of a garment are appended together, so this is where its run begins.
int32_t firstEntryOfGarment(MrkDoc **doc, MGarmentRec **garment) {
  const int32_t n = paletteEntryCount(doc);
  for (int32_t i = 0; i < n; i++)
    if (paletteEntryAt(doc, i)->garment == garment) return i;
  return -1;
}

/* ---------------------------------------------------------------- hit tests */

int32_t paletteEntryIndexAtH(Point pt) {
  const int32_t n = paletteEntryCount(gCurMarker);
  // The right edges rise from left to right, so the first one beyond the point belongs to its
  // cell. With edges at 100, 200 and 300, h 100 gives entry 1 and h 300 gives -1. The point is in
  // palette coordinates.
  for (int32_t i = 0; i < n; i++)
    if (paletteEntryAt(gCurMarker, i)->right > pt.h) return i;
  return -1;
}

PaletteEntryRec *paletteEntryAtH(Point pt) {
  return paletteEntryAt(gCurMarker, paletteEntryIndexAtH(pt));
}

// n counts from 1 and skips the sizes without a piece: with pieces in sizes 1, 3 and 4, n 2 gives
// 3. An n below 1 or beyond the last leaves -1.
void nthSizeOfEntry(const PaletteEntryRec *entry, int32_t n, int32_t *size) {
  *size = -1;
  if (!entry || !entry->garment || entry->pieceIndex < 0 || entry->pieceIndex >= kMrkMaxPieces) return;
  const int32_t sizes = garmentSizeCount(entry->garment);
  int32_t found = 0;
  for (int32_t s = 0; s < sizes; s++) {
    if (!(*entry->garment)->entries[entry->pieceIndex][s]) continue;
    if (++found == n) {
      *size = s;
      return;
    }
  }
}

MPieceRec **tablePieceEntryAt(Point pt) {
  const PaletteEntryRec *e = paletteEntryAtH(pt);
  if (!e) return nullptr;
  // The quotient counts rows from 0 and nthSizeOfEntry counts from 1, hence the 1 added.
  const int32_t row = (pt.v - (paletteCellHeight(gCurMarker) + kPaletteImageTop)) / kPaletteRowHeight + 1;
  int32_t size = -1;
  nthSizeOfEntry(e, row, &size);
  if (size < 0) return nullptr;
  MPieceRec **piece = (*e->garment)->entries[e->pieceIndex][size];
  if (!piece) return nullptr;
  // A piece with no quantity per garment is refused with a beep before the stock is looked at, so
  // the question about an extra piece does not come up for it.
  if ((*piece)->perGarment == 0) {
    SysBeep(10);
    return nullptr;
  }
  if ((*piece)->remaining > 0) return piece;
  return confirmExtraPiece() ? piece : nullptr;
}

Boolean isInSizeRows(Point pt) {
  MrkDoc **doc = gCurMarker;
  return doc && (*doc)->pieces && pt.h >= kPaletteListWidth &&
         pt.v >= paletteCellHeight(doc) + kPaletteImageTop;
}

PaletteEntryRec *findSelPaletteEntry(void) {
  const int32_t n = paletteEntryCount(gCurMarker);
  for (int32_t i = 0; i < n; i++) {
    PaletteEntryRec *e = paletteEntryAt(gCurMarker, i);
    if (e->flags & kPalEntrySelected) return e;
  }
  return nullptr;
}

int32_t paletteBufferSelection(BufferSelection *out, int32_t max) {
  if (paletteMode(gCurMarker) != kPaletteModeTable) return 0;
  const int32_t n = paletteEntryCount(gCurMarker);
  int32_t count = 0;
  bool prevSelected = false;
  for (int32_t i = 0; i < n && count < max; i++) {
    const PaletteEntryRec *e = paletteEntryAt(gCurMarker, i);
    const bool selected = (e->flags & kPalEntrySelected) != 0;
    // The last field tells whether the entry just before it was selected too: with entries 0, 1
    // and 3 selected it is false, true and false. The loop's test of count against max keeps the
    // writes inside out.
    if (selected && e->garment) out[count++] = BufferSelection{e->garment, e->pieceIndex, prevSelected};
    prevSelected = selected;
  }
  return count;
}

void setAllPaletteSelected(void) {
  const int32_t n = paletteEntryCount(gCurMarker);
  for (int32_t i = 0; i < n; i++) paletteEntryAt(gCurMarker, i)->flags |= kPalEntrySelected;
}

MGarmentRec **garmentAtListPt(Point pt) {
  MrkDoc **doc = gCurMarker;
  if (!doc || !(*doc)->garments) return nullptr;
  const int32_t ch = paletteCellHeight(doc);
  // Above the size rows there is no list line to hit, so the garment of the selected entry answers
  // for the point.
  if (pt.v < ch + kPaletteImageTop) {
    const PaletteEntryRec *sel = findSelPaletteEntry();
    return sel ? sel->garment : nullptr;
  }
  int32_t k = 0;
  // The first line reaches down to cell height + 39 and each later one a row height further, so
  // the first limit below the point decides.
  for (MGarmentRec **g = (*doc)->garments; g; g = (*g)->next, k++)
    if (pt.v < ch + 39 + kPaletteRowHeight * k) return g;
  return nullptr;
}

MGarmentRec **firstVisibleGarment(int32_t *index) {
  const int32_t cw = paletteCellWidth(gCurMarker);
  // The cells are equally wide, so a scroll of 250 with cells of 100 gives entry 2, which may be
  // partly cut off at the left. When there is no such entry, index is left untouched.
  const int32_t i = cw > 0 ? paletteHScroll(paletteWindow()) / cw : 0;
  const PaletteEntryRec *e = paletteEntryAt(gCurMarker, i);
  if (!e) return nullptr;
  *index = i;
  return e->garment;
}

// With whole pixels this accepts up to 3 on either side of the edge.
Boolean isOnCellBottomEdge(Point pt) {
  return paletteEntryCount(gCurMarker) > 0 &&
         fabs((double)pt.v - (paletteCellHeight(gCurMarker) + kPaletteImageTop)) < 4.0;
}

Boolean isOnCellRightEdge(Point pt) {
  if (paletteEntryCount(gCurMarker) == 0 || pt.h < kPaletteListWidth) return 0;
  short dh = 0, dv = 0;
  getPaletteOffset(paletteWindow(), &dh, &dv);
  // The right edges are in palette coordinates, so the window point is moved by the scroll offset;
  // the list width was compared before that, in window coordinates.
  const int32_t x = pt.h + dh;
  const int32_t n = paletteEntryCount(gCurMarker);
  for (int32_t i = 0; i < n; i++)
    if (fabs((double)x - paletteEntryAt(gCurMarker, i)->right) < 4.0) return 1;
  return 0;
}

// The column comes from the size area, less its last pixel: a cell from 200 to 300 gives a frame
// from 200 to 299.
void getPaletteCellFrame(const PaletteEntryRec *entry, Rect *frame) {
  *frame = entry->sizeArea;
  frame->top = 0;
  frame->bottom = (short)(paletteCellHeight(gCurMarker) + kPaletteImageTop);
  frame->right = (short)(frame->right - 1);
}

/* ---------------------------------------------------------------- redraw marks */

void invalPieceBar(WindowPtr window) { invalBand(window, pieceBarRect(window)); }

void invalSizeRowsBand(WindowPtr window) {
  Rect r = pieceBarRect(window);
  r.top = (short)(paletteCellHeight(gCurMarker) + kPaletteImageTop);
  invalBand(window, r);
}

void invalGarmentList(WindowPtr window) {
  Rect r = pieceBarRect(window);
  r.right = kPaletteListWidth;
  invalBand(window, r);
}

int32_t paletteIndexOfPiece(MPieceRec **entry) {
  if (!entry || !(*entry)->garment) return -1;
  // This relies on one entry per piece in garment order: after a garment of 4 pieces, piece 2 of
  // the next is entry 6. An index past the entries present gives -1.
  const int32_t i = (*entry)->pieceIndex + sumPiecesBefore(gCurMarker, (*entry)->garment);
  return i >= 0 && i < paletteEntryCount(gCurMarker) ? i : -1;
}

void invalTableCell(MPieceRec **entry) {
  const PaletteEntryRec *e = paletteEntryAt(gCurMarker, paletteIndexOfPiece(entry));
  if (!e) return;
  WindowPtr w = paletteWindow();
  Rect r = e->sizeArea;
  short dh = 0, dv = 0;
  getPaletteOffset(w, &dh, &dv);
  // The area goes back to window coordinates. The vertical offset is left out because the area
  // spans the whole column of rows, which stays in place while the rows scroll in it.
  OffsetRect(&r, (short)-dh, 0);
  invalBand(w, r);
}

void beepStockChange(MPieceRec **) { SysBeep(10); }

/* ---------------------------------------------------------------- the drag into the pane */

int waitForMarkerPane(Point *where) {
  WindowPtr w = paletteWindow();
  if (!w) return 0;
  SetPortWindowPort(w);
  // GetMouse and GlobalToLocal answer in the port's local coordinates, which must be window
  // coordinates to be compared with the pane.
  SetOrigin(0, 0);
  for (;;) {
    Point m;
    GetMouse(&m);
    const Rect &pane = gMrkPanes[0];
    // The pointer has to be in the pane and above the bottom scroll bar, with the button held down
    // since the original press.
    if (PtInRect(m, &pane) && m.v < portOf(w).bottom - kScrollBarWidth && StillDown()) {
      *where = m;
      return 1;
    }
    EventRecord e;
    /* Mouse-moved events are taken and dropped: the pointer is read above. */
    const EventMask mask = mUpMask | mDownMask | osMask;
    const Boolean got = gAppHooks.waitEvent ? gAppHooks.waitEvent(mask, &e, 1, nullptr, 1)
                                            : WaitNextEvent(mask, &e, 1, nullptr);
    if (gMrkAppHooks.yieldThreads) gMrkAppHooks.yieldThreads();
    if (got && e.what == mouseUp) {
      Point up = e.where;
      GlobalToLocal(&up);
      if (PtInRect(up, &pane) && up.v < portOf(w).bottom - kScrollBarWidth) {
        /* Released as the pointer came into the pane: the drag that follows ends at this
           release, so it goes back to the queue for the drag to take. */
        PostEvent(mouseUp, 0);
        *where = up;
        return 1;
      }
      // Released outside the pane: no piece is placed.
      return 0;
    }
    // Ends the wait when the button is up although no release event arrived here.
    if (!Button()) return 0;
  }
}

/* ---------------------------------------------------------------- the hooks */

namespace {

/* The placement's palette item is the palette point, v in the high half. */
MPieceRec **entryOfItem(int32_t item) {
  Point pt;
  // An item of 0x00780140 gives v 120 and h 320; the casts to short keep negative coordinates
  // negative.
  pt.v = (short)(item >> 16);
  pt.h = (short)(item & 0xFFFF);
  return pieceEntryAtPalettePt(pt);
}

int confirmForPlacement(MPieceRec **) { return confirmExtraPiece() ? 1 : 0; }

RgnHandle layoutCellOfEntry(MPieceRec **piece, RgnHandle, MrkDoc **doc) {
  MrkDoc **saved = gCurMarker;
  gCurMarker = doc;
  if (paletteMode(doc) == kPaletteModeTable) {
    const int32_t i = paletteIndexOfPiece(piece);
    if (PaletteEntryRec *e = paletteEntryAt(doc, i)) {
      const PaletteEntryRec *prev = paletteEntryAt(doc, i - 1);
      // gPaletteScale may still hold the scale of another garment, so it is computed for this one
      // before its cell is drawn anew.
      calcPaletteImageScale(e->garment, doc);
      layoutPaletteCell(doc, paletteEntryAt(doc, i), prev ? prev->right : 0);
    }
  }
  gCurMarker = saved;
  // The image is kept in the entry's outline, so there is no region to hand back.
  return nullptr;
}

void invalCurrentBar(void) { invalPieceBar(paletteWindow()); }
void invalCurrentCounts(void) { invalPaletteCounts(paletteWindow()); }
void relayoutAll(MPieceRec **, MrkDoc **doc) {
  MrkDoc **saved = gCurMarker;
  gCurMarker = doc;
  relayoutPaletteCells(findMarkerWindow(doc), -1);
  gCurMarker = saved;
}

// The frame hooks that were installed before the palette's; the routines below call them in
// addition to their own work.
MrkWindowFrameHooks gBefore = {};

/* The band's height may change under the palette (a marker read, the pane preference applied):
   its bars and size areas follow before the band is drawn or clicked. */
void followBandHeight(WindowPtr window) {
  ScrollInfoRec *info = paletteScrollOf(window);
  if (!info || !info->hBar) return;
  Rect bar;
  GetControlBounds(info->hBar, &bar);
  const short want = (short)(portOf(window).top + paletteHeight(windowMarker(window)) - 21);
  // The bar's position tells whether the band has changed, so the usual call ends here, and so
  // does the next one after the bar has been moved.
  if (bar.top == want) return;
  MrkDoc **saved = gCurMarker;
  gCurMarker = windowMarker(window);
  layoutPaletteScrollBars(window);
  const int32_t n = paletteEntryCount(gCurMarker);
  // A new band height affects just the bottom of the size areas; their columns stay as they were
  // laid out.
  for (int32_t i = 0; i < n; i++) paletteEntryAt(gCurMarker, i)->sizeArea.bottom = (short)(pieceBarRect(window).bottom - 1);
  updatePaletteRowExtent(window);
  gCurMarker = saved;
}

void drawBandAndFrame(WindowPtr window) {
  followBandHeight(window);
  const Rect band = pieceBarRect(window);
  eraseInPaneColor(&band);
  drawPieceBar();
  Rect port = portOf(window);
  // The earlier hook gets the window's own origin and full clip, not the scrolled ones used for
  // the cells.
  SetOrigin(0, 0);
  ClipRect(&port);
  if (gBefore.drawFrame) gBefore.drawFrame(window);
}

void paletteWindowMade(WindowPtr window) {
  if (gBefore.windowMade) gBefore.windowMade(window);
  // Built after the earlier hook, because the scroll record is made only for a window that already
  // has its MrkWindowRec.
  buildMarkerPalette(window);
}

void paletteWindowGoing(WindowPtr window) {
  if (gBefore.windowGoing) gBefore.windowGoing(window);
  // This frees the scroll record alone; the entries belong to the marker and go through
  // disposePaletteEntries.
  disposePaletteScrollInfo(window);
}

/* The marker window routes the clicks of the band (pane 1), its divider (pane 5) and the
   palette's scroll bars here, in window coordinates with the origin at 0, 0. The band's height
   may have changed since it was drawn, so the bars and size areas follow it first. */
void paletteBandClick(Point p, int16_t modifiers, int doubleClick) {
  WindowPtr window = paletteWindow();
  if (!window) return;
  followBandHeight(window);
  clickPieceBar(p, modifiers, doubleClick);
  resetOriginAndClip(window);
}

void paletteDividerClicked(Point p, int16_t modifiers) {
  WindowPtr window = paletteWindow();
  if (!window) return;
  followBandHeight(window);
  clickPaletteDivider(p, modifiers);
  resetOriginAndClip(window);
}

int paletteScrollBarsClick(WindowPtr window, Point p) {
  followBandHeight(window);
  EventRecord event = {};
  event.what = mouseDown;
  // LocalToGlobal converts from the current port at its current origin, so both are set before the
  // point is turned into the global one that an event carries.
  SetPortWindowPort(window);
  SetOrigin(0, 0);
  event.where = p;
  LocalToGlobal(&event.where);
  const Boolean took = clickPaletteScrollBars(window, &event, p);
  resetOriginAndClip(window);
  return took ? 1 : 0;
}

}  // namespace

void installPiecePalette(void) {
  gMrkShellHooks.redrawPaletteEntry = notePieceStockChange;
  gMrkShellHooks.makePalettePieceImage = layoutCellOfEntry;
  gMrkShellHooks.disposePaletteEntries = disposePaletteEntries;
  gRefreshHooks.syncPaletteSizes = refreshPaletteSizes;
  gRefreshHooks.invalPieceBar = invalCurrentBar;
  gRefreshHooks.rebuildPaletteImages = relayoutAll;
  gMrkRedrawHooks.invalPaletteCounts = invalCurrentCounts;
  gMrkPlaceHooks.paletteItemEntry = entryOfItem;
  gMrkPlaceHooks.confirmExtraPiece = confirmForPlacement;
  gMrkPlaceHooks.waitForPane = waitForMarkerPane;
  gBufferSelectionHook = paletteBufferSelection;
  /* A window that changes its size moves the palette's bars to its new edges. */
  gMrkViewHooks.invalPaletteScrollBars = invalPaletteScrollBars;
  gMrkViewHooks.layoutPaletteScrollBars = layoutPaletteScrollBars;
  // A second installation must not pass this test: gBefore would then hold drawBandAndFrame
  // itself, and drawing the frame would call itself without end.
  if (gMrkWindowFrameHooks.drawFrame != drawBandAndFrame) {
    gBefore = gMrkWindowFrameHooks;
    gMrkWindowFrameHooks.drawFrame = drawBandAndFrame;
    gMrkWindowFrameHooks.windowMade = paletteWindowMade;
    gMrkWindowFrameHooks.windowGoing = paletteWindowGoing;
    gMrkWindowFrameHooks.paletteClick = paletteBandClick;
    gMrkWindowFrameHooks.paletteDividerClick = paletteDividerClicked;
    gMrkWindowFrameHooks.paletteScrollClick = paletteScrollBarsClick;
  }
}
