/*
 * mrkcolors.h: the colours the marker program draws with, and the routines that set the
 * foreground from them.
 *
 * gMrkColorTable holds 33 colours indexed 0 to 32: 0 black, 1 white, 2 yellow, 3 blue, 4 light
 * blue, 6 violet, 8 green, 9 dark green, 10 red, 11 rose, 12 orange, 13 light grey, 15
 * grey-cyan, 17 and 18 pale greys, 21 to 32 the colours of garment sizes. initMarkerColors fills
 * it and the named colours once at start-up, before any window is drawn, and then the shared
 * program and drawing colours (initDrawColors, which fills the program colour table first).
 *
 * The index routines keep the index set last in gCurColorIndex. setColorIndex and setForeRGB
 * save the foreground in the shared save slot (gSavedForeColor, output/draw/drawcolors.h) before
 * they set it; restoreForeColor puts it back. A caller pairs each save with one restore before
 * the next save. Without colour drawing (gColorOn clear) the index routines only store the
 * index and restoreForeColor does nothing; setForeRGB, setForeYellow and setForeBlueGrey set the
 * foreground in any case.
 *
 * Owns the colour table, the named colours, gCurColorIndex and gDbPictureMode.
 */
#ifndef VESTAMO_MARKER_APP_DRAW_MRKCOLORS_H
#define VESTAMO_MARKER_APP_DRAW_MRKCOLORS_H

#include <stdint.h>

#include "platform/toolbox/drawing.h"

enum { kMrkColorCount = 33 };

/* Entries the drawing names */
enum {
  kMrkBlack = 0, kMrkWhite = 1, kMrkYellow = 2, kMrkBlue = 3, kMrkLightBlue = 4, kMrkViolet = 6,
  kMrkGreen = 8, kMrkDarkGreen = 9, kMrkRed = 10, kMrkRose = 11, kMrkOrange = 12,
  kMrkLightGrey = 13, kMrkGreyCyan = 15, kMrkPaletteFill = 16, kMrkPaleGrey1 = 17,
  kMrkPaleGrey2 = 18, kMrkFirstSizeColor = 21
};

extern RGBColor gMrkColorTable[kMrkColorCount];

extern RGBColor gPaneBackColor;     /* the marker pane, the palette band and the frame boxes */
extern RGBColor gPaletteLineColor;  /* separator lines of the piece palette */
extern RGBColor gFrameShadeColor;   /* frame lines under the palette band and the status strip */
extern RGBColor gBlendColorInner;   /* blend colour of a translucent piece's inner polygon */
extern RGBColor gBlendColor;        /* blend colour of translucent pieces */
extern RGBColor gToolLineColor;     /* tool bar separators and frame lines */

extern int32_t gCurColorIndex;      /* the index set last */
/* gDrawingPicture, 1 while a marker picture is recorded or drawn, is the shared drawing's
   (output/draw/drawglobals.h). */
extern uint8_t gDbPictureMode;      /* 1 while the database picture of a marker is drawn */

void initMarkerColors(void);

void setColorIndex(int32_t index);
void applyColorIndex(int32_t index);  /* nothing saved */
void setForeRGB(RGBColor colour);
void restoreForeColor(void);
void setForeYellow(void);             /* entry 2, nothing saved */
void setForeBlueGrey(void);           /* entry 15, nothing saved */
/* The size colour of a garment size through setColorIndex. */
void setGarmentColor(int32_t sizeIndex);
/* The entry of a size: by the remainder of sizeIndex divided by 10 (31, 22, 25, 21, 23, 28, 32,
   30, 9, 27 for 0 to 9); a negative remainder gives 0, black. */
int32_t garmentColorEntry(int32_t sizeIndex);

#endif
