/*
 * furniture.h: the fixed areas of a pattern window around its drawing view: the tool palette
 * strip down the left (two columns of picture buttons above the zoom control), the read-out bar
 * across the top (the label picture, seven number fields, the modified mark and the right-end
 * button), the ruler corner box, the real-size button and the grading-mode mark.
 *
 * Tools come in palette groups: group g (0 to 16) has the main tool g and the variants
 * g x 100 + 1, g x 100 + 2, ...; the arrow group 0 has 0, 51 and 52. gGroupToolCount is the one
 * table of how many tools each group holds (37 in all); a group of one tool has no variants.
 *
 * Geometry, laid out once by initPaletteLayout from the frame of picture 20600 (w x h):
 *   - the strip is gPaletteWidth = 2w + 9 wide and 17h + 54 high (gPaletteRect); its left half
 *     is the tool column (gPWinRects[5]), its right half the snap column (gPWinRects[6]);
 *   - gButtonRects: column c (0 tools, 1 snap modes), row r at index c x 17 + r, left
 *     3 + c(w + 3), top 3 + r(h + 3); tool group g is button g, snap mode k button 17 + k;
 *   - the read-out bar runs from gPaletteWidth to 1024, 28 high (gPWinRects[9]), picture 5001 at
 *     (gPaletteWidth + 1, 4); read-out field k (1 to 7, gReadoutRects[k]) spans gPaletteWidth +
 *     22 + 95(k - 1) to gPaletteWidth + 93 + 95(k - 1), from 5 to 24;
 *   - the ruler corner box (gPWinRects[10]) from (gPaletteWidth, 28), 24 square;
 *   - the zoom control (gPWinRects[2]) takes the size of picture 4500; the layout of a resized
 *     window (docwindows.h) places it, the zoom box, the real-size and the right-end buttons.
 * A view starts gRulerLeft pixels from the window's left edge and gRulerTop from its top:
 * gPaletteWidth and 28 without rulers, 24 more each with them.
 *
 * Pictures are loaded from the resource file each time they are drawn. In the program a missing
 * one is fatal (gFurniturePicturesRequired, set at start-up); the libraries' own tests run with
 * resource files that hold none and see the furniture without its pictures.
 *
 * Every piece draws only where its rectangle meets the current port's visible region, except
 * the grading-mode mark and the saved-state label.
 *
 * The rulers, their marks and the read-outs' texts are the views' (shell/views/rulers.h). Which
 * tool a click chooses and the highlighted button of the current tool belong to the palette
 * buttons (design/commands/palette.h), which install their drawing in gDrawToolButtonHook.
 *
 * Owns gGroupToolCount, gButtonRects, gPaletteRect, gReadoutRects, gPaletteWidth, gRulerLeft,
 * gRulerTop, gRulerBandLeft, gRulerBandTop, the zoom control's size, the furniture colours,
 * gAltToolPictures and gFurniturePicturesRequired.
 */
#ifndef VESTAMO_SHELL_WINDOWS_FURNITURE_H
#define VESTAMO_SHELL_WINDOWS_FURNITURE_H

#include <stdint.h>

#include "platform/toolbox/windows.h"

constexpr short kReadoutBarHeight = 28;
constexpr short kRulerWidth = 24;

/* ---- Tools and groups ---- */
constexpr int kToolGroupCount = 17;
extern const int32_t gGroupToolCount[kToolGroupCount];
/* The palette group of a tool number (0 to 16), -1 for a number of no group. */
int toolGroupOf(int32_t tool);
/* Picture numbers of the palette: tool buttons from 20600 (highlighted 20610; the alternative
   set 50 higher), the dimmed digitizer button, snap buttons 400 + k (highlighted 420 + k). */
enum {
  kToolPicBase = 20600, kToolPicHiBase = 20610, kToolPicAltOffset = 50,
  kDimmedDigitizerPic = 22201, kSnapPicBase = 400, kSnapPicHiBase = 420,
  kZoomControlPic = 4500, kZoomControlOnPic = 4501, kGradeModePic1 = 4504, kGradeModePic2 = 4505,
  kReadoutLabelPic = 5001, kEndButtonPic2 = 5003, kEndButtonPic1 = 5004, kRealSizePic = 5005,
  kRulerCornerPic = 5006, kShownStatePic = 6025
};
extern uint8_t gAltToolPictures;   /* the alternative picture set is chosen */
/* The normal picture a group's button shows for the current document: the dimmed look of
   group 16 while no digitizer is set up, else the remembered variant's picture (the group's
   main tool without a document); 0 for a group outside 0 to 16. */
int32_t groupButtonPicture(int32_t group);

/* ---- Geometry ---- */
extern short gPaletteWidth;
extern short gRulerLeft, gRulerTop;
extern short gRulerBandLeft, gRulerBandTop;
extern short gZoomControlWidth, gZoomControlHeight, gGradeMarkHeight;
extern short gZoomBoxCentre;   /* horizontal centre of the zoom percentage box */
/* The zoom control's zones, from its left edge: zoom out, zoom mode, zoom in. Their edges lie at
   18 and 62 in a control 80 pixels wide (18 | 44 | 18) and keep those proportions in a control
   of another width, so that every zone of the palette-wide control can be clicked: edge 1 or 2
   of a control `width` pixels wide. */
short zoomControlZoneEdge(int edge, short width);
constexpr int kPaletteButtonCount = 34;
constexpr int kSnapButtonBase = 17;
constexpr int kSnapButtonCount = 11;
extern Rect gButtonRects[kPaletteButtonCount];
extern Rect gPaletteRect;
constexpr int kReadoutFieldCount = 7;
extern Rect gReadoutRects[kReadoutFieldCount + 1];   /* fields 1 to 7; entry 0 unused */

/* ---- Colours ---- */
extern RGBColor gPaletteBackColor, gButtonEdgeColor, gFrameColor;

extern uint8_t gFurniturePicturesRequired;
/* Whether a digitizer is set up (the dimmed look of group 16 without one); the program installs
   its answer at start-up. Default: none. */
extern int (*gDigitizerSetUpHook)(void);

/* ---- Start-up ---- */
void initPaletteLayout(void);
void initZoomControlSize(void);

/* ---- Drawing (into the current port, window coordinates) ---- */
void drawPWindowFurniture(WindowPtr window);
void drawToolButtons(void);          /* the tool column, then the snap column */
void drawToolPalette(void);          /* the snap column and the strip's frame lines */
void drawSnapButton(short k, int highlighted);
void dimButton(const Rect *rect);
void drawZoomControl(void);
void drawZoomPercent(void);
void drawReadoutBar(WindowPtr window);
void drawModifiedMark(WindowPtr window);
void drawRightEndButton(WindowPtr window, int direction);
void drawRealSizeButton(void);
void drawRulerCorner(WindowPtr window);
void drawGradingModeMark(void);
void drawShownStateLabel(WindowPtr window);
void eraseToPaletteBack(const Rect *rect);
void eraseBoxToPaletteBack(const Rect *rect);
/* A picture of the resource file drawn scaled into r, the pen kept. */
void drawPictureScaled(int32_t picture, const Rect *r);
/* A picture of the resource file drawn scaled into r with a line in gButtonEdgeColor along
   its left edge (the look of every palette button). */
void drawButtonPicture(int32_t picture, const Rect *r);
/* The button of tool drawn plain or highlighted: the palette buttons' drawToolButton, installed
   at start-up. Default: the plain picture of the tool's group, never highlighted. */
extern void (*gDrawToolButtonHook)(int32_t tool, int highlighted);

/* ---- Invalidation ---- */
void invalPalette(WindowPtr window);
void invalReadoutBar(WindowPtr window);
void invalRightEndButton(WindowPtr window);
void invalReadoutFields(WindowPtr window);

/* ---- The current tool's snap modes and typed values ---- */
/* The snap modes the current document's tool and edit mode allow: first to last, last -1 when
   none (snap modes 0 to 10 have buttons). Without a document (0, -1). The click dispatcher
   calls it snapModeRange. */
void getSnapRange(short *first, short *last);
/* The range for a tool in an edit mode. */
void snapRangeFor(int32_t tool, int32_t editMode, short *first, short *last);
/* Tools whose drags take typed lengths or angles (and edit mode 47). */
int toolAcceptsTypedValues(int32_t tool);

/* The document of the window shows rulers. */
int rulersShown(WindowPtr window);
/* The number of read-out fields the window's document shows: 6, or 7 with the entry field. */
int readoutCount(WindowPtr window);

#endif
