/*
 * piecepalette.h: the piece palette, the band across the top of a marker window that offers the
 * pieces of the marker's garments still to place, with their counts, and from which the user
 * drags pieces onto the marker pane.
 *
 * Modes (the marker option record's mode byte, paletteMode below): 1 pictures (the band stays
 * empty, no entries), 2 table (a garment list column at the left, then one cell per piece of
 * each garment with its outline and one row per size with "remaining:total"), 3 chooser (one
 * cell per piece with a pop-up size box, chooser.h). Every palette operation dispatches on it.
 *
 * Geometry (pixels): H = paletteHeight, the band plus the 20-pixel strip under it; cells are
 * cellWidth wide, their image area cellHeight high from y 23; size rows are 16 pixels from
 * cellHeight + 23. Cells are laid out from x 0 in palette coordinates; the palette view starts
 * at window x 140 (the garment list column) and y 0, and scrolls through its own scroll record
 * (palscroll.h).
 *
 * The entries (PaletteEntryRec) are a relocatable array held by the marker (MrkDoc's
 * paletteEntries and paletteEntryCount); entries of one garment are contiguous and in piece
 * order. Each entry owns its outline polygon, which is replaced whenever the cell is laid out
 * again. The palette works on the current marker and gMarkerWindow.
 *
 * Owns PaletteEntryRec, gPaletteScale, the entries' building, layout, hit tests and redraw
 * marks, and installPiecePalette, which puts the palette into the model's, the placement's and
 * the window's hooks. Table drawing is palettedraw.cpp's, clicks and resizing
 * paletteclick.cpp's.
 */
#ifndef VESTAMO_MARKER_APP_PALETTE_PIECEPALETTE_H
#define VESTAMO_MARKER_APP_PALETTE_PIECEPALETTE_H

#include <stdint.h>

#include "platform/toolbox/polygons.h"
#include "platform/toolbox/types.h"
#include "platform/toolbox/windows.h"

struct MrkDoc;
struct MGarmentRec;
struct MPieceRec;
struct ScrollInfoRec;

enum { kPaletteModePictures = 1, kPaletteModeTable = 2, kPaletteModeChooser = 3 };

/* Bits of PaletteEntryRec.flags */
enum { kPalEntryHasSizes = 0x01, kPalEntrySelected = 0x02 };

/* Option bit of the marker: piece names and the heading row are shown. */
enum { kMrkOptPaletteNames = 0x8 };

/* Fixed geometry. */
enum {
  kPaletteListWidth = 140,   /* the garment list column, the left inset of the view */
  kPaletteImageTop = 23,     /* the image area starts here */
  kPaletteRowHeight = 16,    /* one size row */
  kPaletteStripHeight = 20,  /* the strip under the band */
  kCellWidthMin = 60, kCellWidthMax = 200, kCellHeightMin = 20, kCellHeightMax = 200
};

/* String list 1004: the heading label of the garment list, and its text for a selection that
   spans several garments. Question 5 of list 1001 asks whether to place one more piece. */
enum { kPaletteStrings = 1004, kStrPaletteHeading = 5, kStrSeveralGarments = 35 };
enum { kQuestionExtraPiece = 5 };
/* The picture of a finished size row, and the resize cursors. */
enum { kPictSizeDone = 506, kCursResizeV = 140, kCursResizeH = 141 };

struct PaletteEntryRec {
  uint8_t flags;               /* kPalEntry... */
  unsigned char name[256];     /* length-prefixed; in table mode shortened to the cell */
  MGarmentRec **garment;
  int32_t pieceIndex;          /* in the garment's piece table */
  int32_t size;                /* chooser: the chosen size (-1 until set); table: the first
                                  size that has a piece entry (0 when none) */
  PolyHandle outline;          /* at palette scale, placed in palette coordinates; owned */
  int32_t right;               /* the cell's right edge in palette x */
  Rect sizeArea;               /* table: the size rows area; chooser: the size box */
};

/* Fills entry index of the garment for piece pieceIndex from the running left edge, which it
   moves to the entry's right edge; false on failure. boxWidth is the chooser's size box. */
typedef bool (*PaletteFiller)(MGarmentRec **garment, MrkDoc **doc, int32_t index, int32_t pieceIndex,
                              int32_t *left, int32_t boxWidth);

extern double gPaletteScale;   /* working value while one garment's entries are laid out */
/* The waits before a resize drag (10 ticks); the toolbox's Delay by default. */
extern void (*gPaletteWait)(long ticks);

/* ---- The marker's palette values ---- */
int paletteMode(MrkDoc **doc);          /* 1 to 3; a stored value outside them reads as 2 */
int32_t paletteCellWidth(MrkDoc **doc);
int32_t paletteCellHeight(MrkDoc **doc);
int32_t paletteHeight(MrkDoc **doc);    /* H; the pane size preference + 135 without a marker */
void setPaletteCellWidth(MrkDoc **doc, int32_t w);
void setPaletteCellHeight(MrkDoc **doc, int32_t h);
bool paletteNamesShown(MrkDoc **doc);
/* The entries and their count; nil and 0 without. The pointer is good until the array
   changes. */
PaletteEntryRec *paletteEntryAt(MrkDoc **doc, int32_t index);
int32_t paletteEntryCount(MrkDoc **doc);
/* The band (window coordinates): top 0, left 0, bottom H - 20, right port right - 20. */
Rect pieceBarRect(WindowPtr window);

/* Garment facts the palette shows. */
int32_t garmentSizeCount(MGarmentRec **garment);
void garmentSizeName(MGarmentRec **garment, int32_t size, StringPtr out);
/* The garment's name without a trailing ".gar". */
void garmentPaletteName(MGarmentRec **garment, StringPtr out);

/* ---- Dispatchers ---- */
Boolean isPaletteGrabPoint(Point windowPt);
void clickPieceBar(Point windowPt, int16_t modifiers, int doubleClick);
void clickPaletteDivider(Point windowPt, int16_t modifiers);
MPieceRec **pieceEntryAtPalettePt(Point palettePt);
PaletteEntryRec *getSelPaletteEntry(void);
/* The buffer dialog's pieces: the selected entries in table mode, in palette order, at most
   max; their count (0 in the other modes). */
int32_t paletteBufferSelection(struct BufferSelection *out, int32_t max);
void selectAllPaletteEntries(void);
void invalPaletteCounts(WindowPtr window);
void notePieceStockChange(MPieceRec **entry);
void setPaletteVView(ScrollInfoRec *scroll, WindowPtr window, int32_t step);
void updatePaletteRowExtent(WindowPtr window);

/* Question 5 with the port's origin and clip reset: true for its first button. */
Boolean confirmExtraPiece(void);

/* ---- Entry building ---- */
/* Every garment of the window's marker in list order (stopping at the first failure), then
   refreshPaletteSizes. Entries it had before are freed first. */
void buildMarkerPalette(WindowPtr window);
/* 1, or 0 when the entries could not grow (they are then as before). Nothing in mode 1. */
int addGarmentToPalette(MGarmentRec **garment, MrkDoc **doc);
int appendPaletteEntries(MGarmentRec **garment, MrkDoc **doc, PaletteFiller filler);
void calcPaletteImageScale(MGarmentRec **garment, MrkDoc **doc);
bool fillImageEntry(MGarmentRec **garment, MrkDoc **doc, int32_t index, int32_t pieceIndex,
                    int32_t *left, int32_t boxWidth);
void layoutPaletteCell(MrkDoc **doc, PaletteEntryRec *entry, int32_t left);
void refreshPaletteSizes(void);
/* 1 when the garment's entries were taken out (left is the next free left edge), 0 when the new
   array could not be made (the entries stay). */
int removePaletteGarment(MGarmentRec **garment, MrkDoc **doc, int32_t *left);
void removeGarmentFromPalette(MGarmentRec **garment, MrkDoc **doc);
void disposePaletteEntries(MrkDoc **doc);
/* The outline of the garment's piece recorded into a new polygon at the display scale given;
   nil without a ring or memory. The marker's display scale is restored. */
PolyHandle recordPieceOutline(MGarmentRec **garment, int32_t pieceIndex, double scale);
/* The index of the garment's first entry, -1 when it has none. */
int32_t firstEntryOfGarment(MrkDoc **doc, MGarmentRec **garment);

/* ---- Hit tests (palette points unless said) ---- */
PaletteEntryRec *paletteEntryAtH(Point pt);
int32_t paletteEntryIndexAtH(Point pt);     /* -1 for none */
/* The n-th size (from 1) in which the entry's piece exists, -1 when fewer exist. */
void nthSizeOfEntry(const PaletteEntryRec *entry, int32_t n, int32_t *size);
MPieceRec **tablePieceEntryAt(Point pt);
Boolean isInSizeRows(Point windowPt);
PaletteEntryRec *findSelPaletteEntry(void);
void setAllPaletteSelected(void);
MGarmentRec **garmentAtListPt(Point windowPt);
MGarmentRec **firstVisibleGarment(int32_t *index);
Boolean isOnCellBottomEdge(Point windowPt);
Boolean isOnCellRightEdge(Point windowPt);
void getPaletteCellFrame(const PaletteEntryRec *entry, Rect *frame);

/* ---- Redraw marks (both window layers) ---- */
void invalPieceBar(WindowPtr window);
void invalSizeRowsBand(WindowPtr window);
void invalGarmentList(WindowPtr window);
void invalTableCell(MPieceRec **entry);
void beepStockChange(MPieceRec **entry);
/* The palette index of a piece entry (its piece index plus the pieces of the garments before
   its own), -1 when it has no palette entry. */
int32_t paletteIndexOfPiece(MPieceRec **entry);

/* ---- Drawing (palettedraw.cpp) ---- */
void drawPieceBar(void);
void drawGarmentList(void);
void drawPaletteCells(void);
void drawCellSizeRows(const PaletteEntryRec *entry, int32_t index, short originH, short originV);
Boolean drawSizeRow(MGarmentRec **garment, int32_t piece, int32_t size, const Rect *area,
                    short baseline, short centreX);
void setPaletteFillColor(void);

/* ---- Clicks and resizing (paletteclick.cpp) ---- */
void clickTablePalette(Point windowPt, int16_t modifiers, int doubleClick);
void clickGarmentList(Point windowPt, int selectKey);
void scrollPaletteToEntry(int32_t index);
Boolean trackCellResize(Point windowPt, int16_t modifiers, int doubleClick, int vertical);
void relayoutPaletteCells(WindowPtr window, int32_t index);
void trackPaletteDivider(Point windowPt);
void resizePieceBar(int32_t delta);
/* Tracks the button until it is down inside the marker pane (1, with the window point) or comes
   up outside it (0), yielding on every turn. */
int waitForMarkerPane(Point *where);

/* What a band resize asks of the marker pane's views, which are not the palette's: the pane's
   scroll extents from the fabric and the display scale, and the two remembered views (the
   zoomed one at the display scale with the pane's scroll positions, the base one at the base
   scale with positions (0, 0)). Defaults record themselves in the command trace. */
struct PaletteViewHooks {
  void (*setRememberedViews)(WindowPtr window, double zoomScale, double baseScale);
  void (*setMarkerScrollExtents)(WindowPtr window);
};
extern PaletteViewHooks gPaletteViewHooks;

/* The palette put into the model's, the placement's and the marker windows' hooks. */
void installPiecePalette(void);

#endif
