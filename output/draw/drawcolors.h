/*
 * drawcolors.h: the drawing colours of pattern windows and the pen conventions every drawing
 * routine follows.
 *
 * The pen colour table (31 entries) and the size colours (8) are filled once at start-up by
 * initDrawColors. setPenColor, setSizePenColor and setPenRGB save the foreground colour in one
 * slot and set another; restorePenColor puts the saved one back. They do not nest: every
 * setting call is paired with one restorePenColor before the next. All four act only while
 * gNoColorChange is clear and the machine draws in colour (gColorOn), so that a save is never
 * left without its restore.
 *
 * Styles: drawing is pen mode copy in the caller's colour; the erase style draws the same
 * geometry in the port's background colour with colour changes suppressed; highlights are
 * exclusive-or toggles; pattern fills are drawn in blend mode with the weight gFillOpColor.
 *
 * Owns the colour tables, the shades, gSavedForeColor, gNoColorChange, gPatColorIndex,
 * gWindowBackColorIndex and the four pen patterns. The program's own colour table
 * (gColorTable, initColorTable) belongs to the shell; gWindowBackColor is in drawglobals.h.
 */
#ifndef VESTAMO_OUTPUT_DRAW_DRAWCOLORS_H
#define VESTAMO_OUTPUT_DRAW_DRAWCOLORS_H

#include <stdint.h>

#include "patmodel/textstate.h"
#include "platform/toolbox/drawing.h"

enum { kPenColorCount = 31, kSizeColorCount = 8 };

/* Pen colours the drawing code picks by index */
enum {
  kPenBlack = 0,
  kPenSplitLine = 4,
  kPenConstrLine = 5,
  kPenEditEdge = 7,
  kPenRecentDate = 8,
  kPenNotchShape = 12,
  kPenCopyAlt = 14,       /* linked copies of the alternate colour; size labels */
  kPenCopy = 15,          /* linked copies */
  kPenSeamCutLine = 19,   /* seam-allowance cut lines and their width labels */
  kPenOtherCutLine = 20,
  kPenLabelBox = 21,
  kPenCentreMark = 25
};

/* Pen transfer modes of the drawing styles (toolbox values) */
enum { kModeCopy = patCopy, kModeXor = patXor, kModeBic = patBic, kModeBlend = blend };

extern RGBColor gPenColors[kPenColorCount];
extern RGBColor gSizeColors[kSizeColorCount];
extern RGBColor gFillOpColor;    /* blend weight of pattern fills, grey 40000 */
extern RGBColor gGrayMid;        /* image frames and anchor lines, grey 40000 */
extern RGBColor gGrayDark;       /* palettes and rulers, grey 25000 */
extern RGBColor gGrayPale;       /* palettes, rulers and tool feedback, grey 62258 */
extern RGBColor gGrayDeep;       /* palettes, grey 28527 */
extern RGBColor gSavedForeColor; /* the one save slot of the colour routines */
extern uint8_t gNoColorChange;   /* set: the colour routines do nothing (erasing, output) */
extern int16_t gPatColorIndex;   /* program colour table entry of the default pattern colour */
extern int16_t gWindowBackColorIndex; /* and of the default window background */

extern const Pattern gPatBlack;
extern const Pattern gPatGray;   /* 50 %: locked patterns, mirror images */
extern const Pattern gPatDkGray; /* 75 %: cut lines that are not the cutting outline */
extern const Pattern gPatLtGray; /* 25 %: greyed picture outlines, dimmed annotations */

/* ---- Start-up ---- */
void initDrawColors(void);        /* tables, shades, initColorTable, setDefaultDrawColors */
void setDefaultDrawColors(void);  /* gPatColor and gWindowBackColor from the program table */

/* ---- Setting and restoring the foreground ---- */
void setPenColor(int index);      /* pen colour 0..30 */
void setSizePenColor(int n);      /* size colour n (below 8), else n mod 7 with 0 taken as 7 */
void setPenRGB(RGBColor colour);
void restorePenColor(void);
/* The size colour index setSizePenColor takes for n. */
int sizeColorIndex(int n);

/* ---- Colour arithmetic ---- */
/* The colour that, drawn in blend style over background, shows target. */
RGBColor unblendColor(RGBColor target, RGBColor background);
/* A colour of an older preferences file: the index of the old default it matches (8 for none);
   for an index below 8 the colour becomes that entry of the program colour table. */
void mapOldColorToIndex(RGBColor *colour, int16_t *index);

/* ---- The erase style ---- */
/* What beginEraseStyle saved; on the caller's stack between the two calls. */
struct EraseStyleRec {
  PenState pen;             /* pen state before */
  RGBColor fore;            /* foreground before */
  uint8_t noColorChange;    /* gNoColorChange before */
  uint8_t withText;         /* the text mode was changed too */
  TextStateRec text;        /* text state before, when withText */
};
/* Pen mode copy, black pattern, foreground = the port's background colour, colour changes
   suppressed; with withText also text mode 3 (text drawn clears its pixels). */
void beginEraseStyle(EraseStyleRec *rec, int withText);
void endEraseStyle(const EraseStyleRec *rec);

#endif
