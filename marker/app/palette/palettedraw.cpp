/*
 * palettedraw.cpp: the piece palette band drawn during the window's update: the garment list
 * column and the table cells with their outlines, marks, names, separators and size rows (see
 * piecepalette.h); chooser cells are chooser.cpp's.
 */
#include <stdio.h>
#include <string.h>

#include "marker/app/commands/mrkselect.h"
#include "marker/app/draw/mrkcolors.h"
#include "marker/app/palette/chooser.h"
#include "marker/app/palette/mrkstatus.h"
#include "marker/app/palette/palscroll.h"
#include "marker/app/palette/piecepalette.h"
#include "marker/app/shell/mrkhooks.h"
#include "marker/app/shell/mrkwindow.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/placed.h"
#include "marker/model/placedlists.h"
#include "output/draw/drawglobals.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/drawtext.h"
#include "platform/toolbox/pictures.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/regions.h"
#include "platform/toolbox/resources.h"
#include "services/ui/memfail.h"
#include "services/ui/strutils.h"

namespace {

constexpr short kFixedMarkSize = 10;
constexpr ResType kPictType = FOUR_CC('P', 'I', 'C', 'T');

bool meetsUpdate(const Rect &r) {
  GrafPtr port;
  GetPort(&port);
  RgnHandle vis = NewRgn();
  if (!vis) return true;
  GetPortVisibleRegion(port, vis);
  RgnHandle clip = NewRgn();
  if (clip) {
    GetClip(clip);
    SectRgn(vis, clip, vis);
    DisposeRgn(clip);
  }
  const bool meets = RectInRgn(&r, vis);
  DisposeRgn(vis);
  return meets;
}

void line(short h1, short v1, short h2, short v2) {
  MoveTo(h1, v1);
  LineTo(h2, v2);
}

void paletteLine(short h1, short v1, short h2, short v2) {
  RGBColor saved;
  GetForeColor(&saved);
  RGBForeColor(&gPaletteLineColor);
  line(h1, v1, h2, v2);
  RGBForeColor(&saved);
}

void drawStringAt(short h, short v, ConstStringPtr s) {
  MoveTo(h, v);
  DrawString(s);
}

Rect portRect(void) {
  GrafPtr port;
  GetPort(&port);
  Rect r;
  GetPortBounds(port, &r);
  return r;
}

WindowPtr drawingWindow(void) {
  if (gMarkerWindow && windowMarker(gMarkerWindow)) return gMarkerWindow;
  return findMarkerWindow(gCurMarker);
}

/* The piece, size and garment of the one selected visible placed piece, when the selection is
   of that kind. */
bool selectedPieceOfKind11(int32_t *piece, int32_t *size, MGarmentRec ***garment) {
  MrkDoc **doc = gCurMarker;
  MrkStateRec *st = doc && (*doc)->patDoc && (*(*doc)->patDoc)->state ? *(*(*doc)->patDoc)->state : nullptr;
  if (!st || st->selectionType != 11) return false;
  MrkCursor c;
  for (PatInstance **p = getFirstVisPatInstance(kOrderLeft, doc, &c); p; p = getNextVisPatInstance(&c)) {
    if (!((*p)->flags & kInstSelected) || !(*p)->entry) continue;
    MPieceRec **e = (*p)->entry;
    *piece = (*e)->pieceIndex;
    *size = (*e)->sizeIndex;
    *garment = (*e)->garment;
    return true;
  }
  return false;
}

}  // namespace

void setPaletteFillColor(void) { setColorIndex(kMrkPaletteFill); }

void drawPieceBar(void) {
  MrkDoc **doc = gCurMarker;
  WindowPtr window = drawingWindow();
  if (!doc || !(*doc)->paletteEntries || !window) return;
  const Rect band = pieceBarRect(window);
  if (!meetsUpdate(band)) return;
  switch (paletteMode(doc)) {
    case kPaletteModeTable:
      drawGarmentList();
      focusPieceBar(window);
      drawPaletteCells();
      break;
    case kPaletteModeChooser:
      focusPieceBar(window);
      if ((*doc)->pieces) drawChooserPalette();
      break;
    default: break;
  }
  SetOrigin(0, 0);
  Rect port = portRect();
  ClipRect(&port);
}

void drawGarmentList(void) {
  MrkDoc **doc = gCurMarker;
  WindowPtr window = drawingWindow();
  Rect list = pieceBarRect(window);
  list.right = kPaletteListWidth - 1;
  if (!meetsUpdate(list)) return;
  const short left = list.left;
  const short middle = (short)((left + 139) / 2);
  const int32_t ch = paletteCellHeight(doc);
  const bool names = paletteNamesShown(doc);
  TextState saved;
  GetPortTextState(&saved);
  paletteLine(139, list.top, 139, list.bottom);
  if (names) paletteLine(left, 20, 139, 20);
  paletteLine(left, (short)(ch + kPaletteImageTop), 139, (short)(ch + kPaletteImageTop));
  TextFont(gLabelFont);
  TextSize(gLabelSizeLarge);
  if (names) {
    TextSize((short)(gLabelSizeSmall - 2));
    Str255 heading;
    GetIndString(heading, kPaletteStrings, kStrPaletteHeading);
    drawStringAt((short)(left + 3), 17, heading);
  }
  /* The heading: the selected entries' garment, string 35 for several, nothing for none. */
  Str255 text;
  text[0] = 0;
  const PaletteEntryRec *sel = findSelPaletteEntry();
  if (sel) {
    bool several = false;
    for (int32_t i = 0; i < paletteEntryCount(doc); i++) {
      const PaletteEntryRec *e = paletteEntryAt(doc, i);
      if ((e->flags & kPalEntrySelected) && e->garment != sel->garment) several = true;
    }
    if (several) GetIndString(text, kPaletteStrings, kStrSeveralGarments);
    else garmentPaletteName(sel->garment, text);
  }
  const Rect box = {23, -1, 38, 135};
  Rect textClip = {0, 0, 15, 136};
  OffsetRect(&textClip, (short)(middle - 70), 23);
  ClipRect(&textClip);
  TextFace(bold);
  drawStringAt((short)(box.left + 3), (short)(box.bottom - 4), text);
  TextFace(normal);
  /* The garments, one per line; the first visible one bold. */
  Rect clip = {0, 0, (short)(paletteHeight(doc) - kPaletteStripHeight), 137};
  ClipRect(&clip);
  int32_t firstIndex = -1;
  MGarmentRec **visible = firstVisibleGarment(&firstIndex);
  const PaletteEntryRec *first = paletteEntryAt(doc, 0);
  short y = (short)((first ? first->sizeArea.top : ch + kPaletteImageTop) + kPaletteRowHeight);
  for (MGarmentRec **g = (*doc)->garments; g; g = (*g)->next, y = (short)(y + kPaletteRowHeight)) {
    Str255 name;
    garmentPaletteName(g, name);
    TextFace(g == visible ? bold : normal);
    drawStringAt((short)(left + 3), y, name);
  }
  TextFace(normal);
  Rect port = portRect();
  ClipRect(&port);
  SetPortTextState(&saved);
}

void drawPaletteCells(void) {
  MrkDoc **doc = gCurMarker;
  if (!doc || !(*doc)->paletteEntries) return;
  long originH = 0, originV = 0;
  getOrigin(&originH, &originV);
  /* The images do not scroll vertically: the origin's vertical part is undone for them. */
  shiftOrigin(0, (short)-originV);
  const int32_t ch = paletteCellHeight(doc);
  const bool names = paletteNamesShown(doc);
  TextState saved;
  GetPortTextState(&saved);
  TextFont(gLabelFont);
  TextSize(gLabelSizeLarge);
  int32_t prevRight = 0;
  MGarmentRec **prevGarment = nullptr;
  const int32_t n = paletteEntryCount(doc);
  const short bandBottom = (short)(paletteHeight(doc) - kPaletteStripHeight);
  for (int32_t i = 0; i < n; i++) {
    const PaletteEntryRec e = *paletteEntryAt(doc, i);
    Rect frame;
    getPaletteCellFrame(&e, &frame);
    if (e.flags & kPalEntrySelected) FrameRect(&frame);
    else eraseInPaneColor(&frame);
    if (e.outline && meetsUpdate((*e.outline)->polyBBox)) {
      setPaletteFillColor();
      PaintPoly(e.outline);
      restoreForeColor();
      setColorIndex(kMrkBlack);
      FramePoly(e.outline);
      restoreForeColor();
    }
    const uint8_t marks = e.garment && e.pieceIndex >= 0 && e.pieceIndex < kMrkMaxPieces
                              ? (*e.garment)->pieceByte3[e.pieceIndex]
                              : 0;
    static const unsigned char kS[] = {1, 'S'}, kST[] = {2, 'S', 'T'}, kPercent[] = {1, '%'};
    if (marks & 0x01) {
      TextFace(bold);
      TextSize(kFixedMarkSize);
      drawStringAt((short)(frame.right - 9), (short)(frame.bottom - 3), kS);
    } else if (marks & 0x02) {
      TextFace(bold);
      TextSize(kFixedMarkSize);
      drawStringAt((short)(frame.right - 18), (short)(frame.bottom - 3), kST);
    }
    if (marks & 0x04) {
      TextFace(bold);
      TextSize(gLabelSizeLarge);
      drawStringAt((short)(frame.right - 10), 34, kPercent);
    }
    TextFace(normal);
    TextSize(gLabelSizeLarge);
    if (names)
      drawStringAt((short)(prevRight + (e.right - prevRight - StringWidth(e.name)) / 2), 17, e.name);
    paletteLine((short)(e.right - 1), 0, (short)(e.right - 1), bandBottom);
    if (e.garment != prevGarment) {
      paletteLine((short)(prevRight + 1), 0, (short)(prevRight + 1), bandBottom);
      prevGarment = e.garment;
    }
    prevRight = e.right;
  }
  SetPortTextState(&saved);
  const Rect port = portRect();
  if (names) paletteLine(0, 20, port.right, 20);
  paletteLine(0, (short)(ch + kPaletteImageTop), port.right, (short)(ch + kPaletteImageTop));
  shiftOrigin(0, (short)originV);
  /* The size rows scroll vertically: the clip keeps them below the image area. */
  RgnHandle clip = NewRgn();
  if (clip) {
    GetClip(clip);
    Rect b;
    GetRegionBounds(clip, &b);
    b.top = (short)(b.top + ch + 24);
    ClipRect(&b);
    DisposeRgn(clip);
  }
  for (int32_t i = 0; i < n; i++) drawCellSizeRows(paletteEntryAt(doc, i), i, (short)originH, (short)originV);
}

void drawCellSizeRows(const PaletteEntryRec *entry, int32_t, short, short originV) {
  if (!entry) return;
  const PaletteEntryRec e = *entry;
  Rect area = e.sizeArea;
  Rect test = area;
  /* The update region lies originV lower than the rows' own coordinates. */
  OffsetRect(&test, 0, originV);
  if (!meetsUpdate(area) && !meetsUpdate(test)) return;
  TextState saved;
  GetPortTextState(&saved);
  TextFont(gLabelFont);
  TextSize(gLabelSizeLarge);
  const int32_t cw = paletteCellWidth(gCurMarker);
  const short centre = (short)((cw * 0.4 + area.left + area.right + 10.0) / 2.0);
  short baseline = (short)(area.top + kPaletteRowHeight);
  int32_t selPiece = -1, selSize = -1;
  MGarmentRec **selGarment = nullptr;
  const bool framed = selectedPieceOfKind11(&selPiece, &selSize, &selGarment);
  if (e.flags & kPalEntryHasSizes) {
    const int32_t sizes = garmentSizeCount(e.garment);
    for (int32_t s = 0; s < sizes; s++) {
      if (!drawSizeRow(e.garment, e.pieceIndex, s, &area, baseline, centre)) continue;
      if (framed && s == selSize && e.pieceIndex == selPiece && e.garment == selGarment) {
        PenState pen;
        GetPenState(&pen);
        PenSize(2, 2);
        Rect r = {(short)(baseline - 14), (short)(area.left + 2), (short)(baseline + 2 + 2),
                  (short)(area.right - 3 + 2)};
        FrameRect(&r);
        SetPenState(&pen);
      }
      baseline = (short)(baseline + kPaletteRowHeight);
    }
  }
  SetPortTextState(&saved);
}

Boolean drawSizeRow(MGarmentRec **garment, int32_t piece, int32_t size, const Rect *area, short baseline,
                    short centre) {
  if (!garment || piece < 0 || piece >= kMrkMaxPieces || size < 0 || size >= kMrkMaxSizes) return 0;
  MPieceRec **e = (*garment)->entries[piece][size];
  if (!e) return 0;
  Str255 count;
  if ((*e)->perGarment == 0) {
    CopyCStringToPascal("---", count);
  } else {
    char text[40];
    snprintf(text, sizeof text, "%d:%d", (int)(*e)->remaining, (int)(*e)->total);
    CopyCStringToPascal(text, count);
  }
  drawStringAt((short)(centre - StringWidth(count) / 2), baseline, count);
  const int32_t cw = paletteCellWidth(gCurMarker);
  if ((*e)->remaining < 1 && (*e)->perGarment > 0) {
    PicHandle pic = (PicHandle)GetResource(kPictType, kPictSizeDone);
    fatalIfNil(pic);
    if (pic) {
      Rect frame;
      QDGetPictureBounds(pic, &frame);
      const short w = (short)(frame.right - frame.left), h = (short)(frame.bottom - frame.top);
      const short l = (short)(area->left + cw * 0.4 + 5.0);
      Rect dst = {(short)(baseline - h), l, baseline, (short)(l + w)};
      PenState pen;
      GetPenState(&pen);
      DrawPicture(pic, &dst);
      SetPenState(&pen);
    }
  }
  Str255 name;
  garmentSizeName(garment, size, name);
  TextFace(bold);
  setGarmentColor(size);
  drawStringAt((short)(area->left + cw * 0.4 - StringWidth(name)), baseline, name);
  TextFace(normal);
  restoreForeColor();
  return 1;
}
