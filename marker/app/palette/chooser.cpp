/*
 * chooser.cpp: the chooser mode of the piece palette (see chooser.h).
 */
#include "marker/app/palette/chooser.h"

#include <stdio.h>
#include <string.h>

#include "marker/app/draw/mrkcolors.h"
#include "marker/app/edit/placecmds.h"
#include "marker/app/palette/palscroll.h"
#include "marker/app/palette/piecepalette.h"
#include "marker/app/shell/mrkhooks.h"
#include "marker/app/shell/mrkmenus.h"
#include "marker/app/shell/mrkwindow.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/queries.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/drawtext.h"
#include "platform/toolbox/menus.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/regions.h"
#include "services/ui/memfail.h"
#include "shell/windows/scrollbars.h"

namespace {

// Lays out, draws and handles clicks for palette cells that each show one garment piece with a
// chosen size. fillNameEntry builds the cells from left to right, passing the running left edge
// on, and the drawing routines later rely on that order and on the rectangles it stored. A click
// is turned into palette coordinates and becomes either a drag of the piece or a size pop-up. A
// new size is written into the entry, and the changed parts are then marked for redraw. Size
// indexes are turned into pieces by pieceOf, which gives nil for a size the piece lacks.
constexpr short kOptionKey = 0x800;
constexpr short kHeaderBottom = 15;
constexpr short kOutlineTop = 20;

WindowPtr chooserWindow(void) {
  if (gMarkerWindow && windowMarker(gMarkerWindow)) return gMarkerWindow;
  return findMarkerWindow(gCurMarker);
}

// All cell parts below the outline are placed from this line, so they follow the palette's height.
short bandBottom(MrkDoc **doc) { return (short)(paletteHeight(doc) - kPaletteStripHeight); }

/* The names' row: between the outline rows and the size box, where the band shows it. */
short nameBaseline(MrkDoc **doc) { return (short)(bandBottom(doc) - 24); }

// The rectangle must be in the current port's coordinates. When no region can be allocated the
// answer is true, so a part is drawn needlessly rather than left out.
bool meetsUpdate(const Rect &r) {
  GrafPtr port;
  GetPort(&port);
  RgnHandle vis = NewRgn();
  if (!vis) return true;
  GetPortVisibleRegion(port, vis);
  const bool meets = RectInRgn(&r, vis);
  DisposeRgn(vis);
  return meets;
}

// An entry whose size is still -1 gives nil here, and the slot itself may also be nil, so callers
// must test the result before using it.
MPieceRec **pieceOf(const PaletteEntryRec *e, int32_t size) {
  if (!e || !e->garment || e->pieceIndex < 0 || e->pieceIndex >= kMrkMaxPieces || size < 0 ||
      size >= kMrkMaxSizes)
    return nullptr;
  return (*e->garment)->entries[e->pieceIndex][size];
}

// The header is as wide as the size box, not the whole cell, and moves with the box when the box
// is centred.
Rect headerRect(const PaletteEntryRec *e) {
  return Rect{0, e->sizeArea.left, kHeaderBottom, e->sizeArea.right};
}

// Entries hold palette coordinates, so the scroll offset is taken off to get window coordinates:
// with an offset of 40, a left edge at 100 becomes 60.
void invalPaletteRect(WindowPtr window, Rect r) {
  if (!window) return;
  short dh = 0, dv = 0;
  getPaletteOffset(window, &dh, &dv);
  OffsetRect(&r, (short)-dh, (short)-dv);
  invalMarkerLayers(window, &r, 3);
}

void numberText(int32_t n, StringPtr out) {
  char text[24];
  snprintf(text, sizeof text, "%d", (int)n);
  CopyCStringToPascal(text, out);
}

// Byte 0 is the length, so the text stops growing at 255 and the excess is dropped.
void appendText(StringPtr s, const char *more) {
  for (const char *p = more; *p && s[0] < 255; p++) s[++s[0]] = (unsigned char)*p;
}

}  // namespace

// The entry at index must already exist. On success *left moves to the cell's right edge, where
// the next cell begins, and size stays -1 until one is chosen.
bool fillNameEntry(MGarmentRec **garment, MrkDoc **doc, int32_t index, int32_t pieceIndex, int32_t *left,
                   int32_t boxWidth) {
  PaletteEntryRec *e = paletteEntryAt(doc, index);
  if (!e) return false;
  e->flags = 0;
  pieceDisplayName(garment, pieceIndex, e->name);
  e->garment = garment;
  e->pieceIndex = pieceIndex;
  e->size = -1;
  // Recorded first at scale 1 just to measure it. The second recording uses the smaller of the two
  // fitting factors, so the proportions hold: a 200 by 50 outline with 80 by 40 available gives
  // 0.4 and 0.8, and is drawn at 0.4 as 80 by 20. A zero extent gets a huge factor so that the
  // other direction decides.
  PolyHandle poly = recordPieceOutline(garment, pieceIndex, 1.0);
  if (poly) {
    const double w = (*poly)->polyBBox.right - (*poly)->polyBBox.left;
    const double h = (*poly)->polyBBox.bottom - (*poly)->polyBBox.top;
    const double fw = w > 0 ? (paletteCellWidth(doc) - 6) / w : 32767.0;
    const double fh = h > 0 ? (paletteCellHeight(doc) - 4) / h : 32767.0;
    KillPoly(poly);
    poly = recordPieceOutline(garment, pieceIndex, fw <= fh ? fw : fh);
  }
  // The entry is looked up again because recording the outline allocates memory, which may move
  // the block that the earlier pointer points into.
  e = paletteEntryAt(doc, index);
  // The entry owns its outline, so the former one is released before being replaced.
  KillPoly(e->outline);
  e->outline = poly;
  // A piece without an outline gets an empty rectangle at the cell's left margin, so the centring
  // below works unchanged.
  Rect outline = {kOutlineTop, (short)(*left + 3), kOutlineTop, (short)(*left + 3)};
  if (poly) {
    const Rect b = (*poly)->polyBBox;
    OffsetPoly(poly, (short)(*left + 3 - b.left), (short)(kOutlineTop - b.top));
    outline = (*poly)->polyBBox;
  }
  Rect box = {0, 0, 15, (short)boxWidth};
  OffsetRect(&box, (short)(*left + 3), (short)(bandBottom(doc) - 20));
  int32_t column = *left + 3;
  if (paletteNamesShown(doc)) column += StringWidth(e->name);
  // The name is the widest part, so outline and box are both centred on it. With the margin at 3
  // and a name 80 wide, column is 83; an outline from 3 to 43 moves by 20 and a box from 3 to 63
  // by 10, and both centre on 43.
  if (outline.right < column && box.right < column) {
    const short dOutline = (short)((column - outline.right) / 2), dBox = (short)((column - box.right) / 2);
    if (poly) OffsetPoly(poly, dOutline, 0);
    OffsetRect(&outline, dOutline, 0);
    OffsetRect(&box, dBox, 0);
  } else {
    // Outline and box start at the same left edge, so the narrower one moves by half the
    // difference. Right edges 43 and 63 give d = -20, and the outline moves 10 to the right.
    const int32_t d = outline.right - box.right;
    if (d < 1) {
      const short move = (short)(-d / 2);
      if (poly) OffsetPoly(poly, move, 0);
      OffsetRect(&outline, move, 0);
    } else {
      OffsetRect(&box, (short)(d / 2), 0);
    }
  }
  e->sizeArea = box;
  // Measured after the shifts, so the widest of name, outline and box sets the cell's edge, with 3
  // pixels to spare.
  int32_t right = column;
  if (outline.right > right) right = outline.right;
  if (box.right > right) right = box.right;
  e->right = right + 3;
  *left = e->right;
  return true;
}

MPieceRec **chooserPieceEntryAt(Point pt) {
  const PaletteEntryRec *e = paletteEntryAtH(pt);
  MPieceRec **piece = pieceOf(e, e ? e->size : -1);
  if (!piece) return nullptr;
  // None left to place: the user is asked, and a refusal gives nil as if no piece had been hit.
  if ((*piece)->remaining < 1) return confirmExtraPiece() ? piece : nullptr;
  return piece;
}

void clickChooserPalette(Point pt, int16_t modifiers) {
  MrkDoc **doc = gCurMarker;
  WindowPtr window = chooserWindow();
  if (!doc || !(*doc)->pieces || !window) return;
  SetPortWindowPort(window);
  // With the origin at 0,0 the window point converts correctly to global; focusPieceBar then sets
  // the palette's own coordinates before the point is converted back.
  SetOrigin(0, 0);
  LocalToGlobal(&pt);
  focusPieceBar(window);
  GlobalToLocal(&pt);
  if (pt.v >= kChooserDragTop) {
    if (pt.v < kChooserDragBottom) {
      // The point is packed with v in the high word and h in the low one: v 30, h 100 gives
      // 1966180. The unsigned cast keeps a negative h from overwriting v.
      const int32_t item = ((int32_t)pt.v << 16) | (uint16_t)pt.h;
      if (placeFromPaletteCmd(item, modifiers) && gMrkMenuHooks.setMarkerDirty)
        gMrkMenuHooks.setMarkerDirty(window);
    } else {
      clickSizeBox(pt, modifiers);
    }
  }
  // Undoes focusPieceBar's origin and clip, also when the click hit nothing.
  resetOriginAndClip(window);
}

void clickSizeBox(Point pt, int16_t modifiers) {
  MrkDoc **doc = gCurMarker;
  const int32_t n = paletteEntryCount(doc);
  for (int32_t i = 0; i < n; i++) {
    const PaletteEntryRec *e = paletteEntryAt(doc, i);
    if (!PtInRect(pt, &e->sizeArea)) continue;
    if (!popUpSizeMenu(i)) return;
    // Read again after the pop-up, which has stored the new size in the entry.
    const PaletteEntryRec chosen = *paletteEntryAt(doc, i);
    if (modifiers & kOptionKey) {
      setGarmentChosenSize(chosen.garment, chosen.size);
    } else if (chosen.outline) {
      // popUpSizeMenu has already seen to the box, so just the outline needs its new colour.
      invalPaletteRect(chooserWindow(), (*chosen.outline)->polyBBox);
    }
    return;
  }
}

void sizeToMenuItem(const PaletteEntryRec *entry, int32_t size, short *item) {
  *item = 0;
  // Counts the existing sizes up to and including this one: with sizes 0, 2 and 3 present, size 3
  // is item 3. A missing size 1 yields 1, the item of size 0, so callers must also check that the
  // piece exists.
  for (int32_t s = 0; s <= size && s < garmentSizeCount(entry->garment); s++)
    if (pieceOf(entry, s)) (*item)++;
}

void menuItemToSize(const PaletteEntryRec *entry, short item, int32_t *size) {
  nthSizeOfEntry(entry, item, size);
}

void fillSizeMenu(const PaletteEntryRec *entry, MenuHandle menu) {
  static const unsigned char kPlaceholder[] = {1, 'x'};
  const int32_t sizes = garmentSizeCount(entry->garment);
  for (int32_t s = 0; s < sizes; s++) {
    MPieceRec **piece = pieceOf(entry, s);
    // Sizes are skipped by the same test as in sizeToMenuItem; the item numbers match only while
    // both agree.
    if (!piece) continue;
    Str255 text, count;
    garmentSizeName(entry->garment, s, text);
    appendText(text, ": ");
    numberText((*piece)->remaining, count);
    for (int k = 1; k <= count[0] && text[0] < 255; k++) text[++text[0]] = count[k];
    /* The text is set as it stands: a size name may hold the item syntax's characters. */
    AppendMenu(menu, kPlaceholder);
    SetMenuItemText(menu, CountMItems(menu), text);
  }
}

// Needs the palette's coordinates in the current port, both for placing the menu and for redrawing
// the text.
bool popUpSizeMenu(int32_t index) {
  MrkDoc **doc = gCurMarker;
  static const unsigned char kNoTitle[1] = {0};
  MenuHandle menu = NewMenu(kSizeMenuId, kNoTitle);
  if (allocFailed(menu)) return false;
  const PaletteEntryRec before = *paletteEntryAt(doc, index);
  fillSizeMenu(&before, menu);
  // PopUpMenuSelect needs the menu in the menu list, and hierMenu puts it there without showing it
  // in the menu bar.
  InsertMenu(menu, hierMenu);
  Point at = {before.sizeArea.top, before.sizeArea.left};
  LocalToGlobal(&at);
  short item = 0;
  sizeToMenuItem(&before, before.size, &item);
  // A size that the piece lacks gets no check mark, and the menu then opens at its first item.
  if (item > 0 && pieceOf(&before, before.size)) CheckItem(menu, item, 1);
  else item = 1;
  const long chosen = PopUpMenuSelect(menu, at.v, at.h, item);
  bool changed = false;
  // The low word is the item number; 0 means the menu was left without a choice.
  if ((chosen & 0xFFFF) != 0) {
    int32_t size = -1;
    menuItemToSize(&before, (short)(chosen & 0xFFFF), &size);
    if (size >= 0 && size != before.size) {
      paletteEntryAt(doc, index)->size = size;
      drawSizeBoxText(paletteEntryAt(doc, index));
      invalPaletteRect(chooserWindow(), before.sizeArea);
      changed = true;
    }
  }
  // Taken out of the menu list before its memory is released, so the list never holds a dead
  // handle.
  DeleteMenu(kSizeMenuId);
  DisposeMenu(menu);
  return changed;
}

// The size is set even in cells whose piece lacks it; their boxes then show a count of 0 and a
// drag from them finds no piece.
void setGarmentChosenSize(MGarmentRec **garment, int32_t size) {
  MrkDoc **doc = gCurMarker;
  WindowPtr window = chooserWindow();
  const int32_t n = paletteEntryCount(doc);
  for (int32_t i = 0; i < n; i++) {
    PaletteEntryRec *e = paletteEntryAt(doc, i);
    if (e->garment != garment) continue;
    e->size = size;
    if (e->outline) invalPaletteRect(window, (*e->outline)->polyBBox);
  }
  invalChooserCounts(window);
}

// Counts of 0 or less are left out, so 3, -1 and 2 give 5 and one size placed in excess does not
// hide what others still need.
int32_t chooserTotal(const PaletteEntryRec *entry) {
  int32_t total = 0;
  const int32_t sizes = garmentSizeCount(entry->garment);
  for (int32_t s = 0; s < sizes; s++)
    if (MPieceRec **piece = pieceOf(entry, s))
      if ((*piece)->remaining > 0) total += (*piece)->remaining;
  return total;
}

void drawChooserPalette(void) {
  MrkDoc **doc = gCurMarker;
  if (!doc || !(*doc)->paletteEntries) return;
  const int32_t n = paletteEntryCount(doc);
  int32_t prevRight = 0;
  for (int32_t i = 0; i < n; i++) {
    const PaletteEntryRec e = *paletteEntryAt(doc, i);
    if (paletteNamesShown(doc)) {
      // Centred between the previous cell's right edge and this one's, so the entries must run
      // from left to right.
      MoveTo((short)(prevRight + (e.right - prevRight - StringWidth(e.name)) / 2), nameBaseline(doc));
      DrawString(e.name);
    }
    drawChooserTotal(&e, i);
    if (e.outline && meetsUpdate((*e.outline)->polyBBox)) {
      setGarmentColor(e.size);
      PaintPoly(e.outline);
      // The normal colour returns before the frame is drawn, so the outline's edge does not take
      // the size's colour.
      restoreForeColor();
      FramePoly(e.outline);
    }
    drawSizeBox(&e);
    prevRight = e.right;
  }
}

void drawChooserTotal(const PaletteEntryRec *entry, int32_t index) {
  if (!meetsUpdate(headerRect(entry))) return;
  const PaletteEntryRec *prev = paletteEntryAt(gCurMarker, index - 1);
  // The first cell has no predecessor and starts at 0. A cell from 100 to 180 with a text 20 wide
  // starts it at 130.
  const int32_t from = prev ? prev->right : 0;
  Str255 text;
  numberText(chooserTotal(entry), text);
  MoveTo((short)(from + (entry->right - from - StringWidth(text)) / 2), kHeaderBottom);
  DrawString(text);
}

void drawSizeBox(const PaletteEntryRec *entry) {
  const Rect box = entry->sizeArea;
  if (!meetsUpdate(box)) return;
  // The text comes first because it erases the inside of the box; the frame and the shadow along
  // the right and bottom follow.
  drawSizeBoxText(entry);
  FrameRect(&box);
  MoveTo((short)(box.left + 1), box.bottom);
  LineTo(box.right, box.bottom);
  LineTo(box.right, (short)(box.top + 1));
}

void drawSizeBoxText(const PaletteEntryRec *entry) {
  Str255 text, count;
  garmentSizeName(entry->garment, entry->size, text);
  appendText(text, ": ");
  MPieceRec **piece = pieceOf(entry, entry->size);
  numberText(piece ? (*piece)->remaining : 0, count);
  for (int k = 1; k <= count[0] && text[0] < 255; k++) text[++text[0]] = count[k];
  Rect inner = entry->sizeArea;
  // Keeps the erasing off the frame, so popUpSizeMenu can renew the text without redrawing the
  // box.
  InsetRect(&inner, 1, 1);
  EraseRect(&inner);
  MoveTo((short)(inner.left + (inner.right - inner.left - StringWidth(text)) / 2),
         (short)(entry->sizeArea.bottom - 3));
  DrawString(text);
}

void invalChooserCell(MPieceRec **piece) {
  const PaletteEntryRec *e = paletteEntryAt(gCurMarker, paletteIndexOfPiece(piece));
  if (!e) return;
  // Both rectangles are copied before any invalidation, so nothing depends on the entry pointer
  // afterwards. The header is included because its total counts this piece too.
  const Rect box = e->sizeArea, header = headerRect(e);
  WindowPtr window = chooserWindow();
  invalPaletteRect(window, box);
  invalPaletteRect(window, header);
}

// Marks the header and everything from the end of the drag rows down, sparing the outlines. These
// are window coordinates, so no scroll offset applies.
void invalChooserCounts(WindowPtr window) {
  if (!window) return;
  Rect band = pieceBarRect(window);
  Rect counts = band;
  counts.top = kChooserDragBottom;
  invalMarkerLayers(window, &counts, 3);
  Rect header = band;
  header.bottom = kHeaderBottom;
  invalMarkerLayers(window, &header, 3);
}
