/*
 * furniture.h: the fixed areas of a pattern window around its drawing view: the tool palette
 * down the left, the read-out bar across the top, the rulers, the zoom control in the
 * bottom-left corner, and the tooltips of those areas.
 *
 * Ruler offsets: a pattern window's view starts gRulerLeft pixels from its left edge and
 * gRulerTop from its top: gPaletteWidth and 28 without rulers, 24 more each with them.
 *
 * The rulers, their marks and the read-outs' texts are the views' (shell/views/rulers.h).
 *
 * PROVISIONAL. The palette strip, the read-out bar's fields, the zoom control and the tooltips come with their own modules. Until then:
 *   - initPaletteLayout sets the palette width to that of two 24-pixel tool pictures plus 9 and
 *     the rectangles of the two tool columns and the read-out bar;
 *   - drawPWindowFurniture fills the palette column and the read-out bar in the palette grey,
 *     with a dividing line along their inner edges, and frames the zoom control's corner;
 *   - the zoom control's size is fixed (the palette's width, 60 pixels high, with a 16-pixel
 *     grading mark above it);
 *   - invalReadoutFields, the tooltips and the right-end button's contents
 *     have nothing to show; drawRightEndButton frames the button;
 *   - the button rectangles gButtonRects are laid out for 24-pixel pictures, but no button
 *     picture is drawn: drawSnapButton draws nothing;
 *   - the modified mark is the grey diamond near the right-end button, drawn while the
 *     document is changed and the bar is wide enough for it.
 * getSnapRange is whole: the snap modes the current tool and edit mode allow.
 * Nothing here says anything.
 *
 * Owns gButtonRects, gPaletteWidth, gRulerLeft, gRulerTop, gRulerBandLeft, gRulerBandTop and the zoom
 * control's size.
 */
#ifndef VESTAMO_SHELL_WINDOWS_FURNITURE_H
#define VESTAMO_SHELL_WINDOWS_FURNITURE_H

#include "platform/toolbox/windows.h"

constexpr short kReadoutBarHeight = 28;
constexpr short kRulerWidth = 24;

extern short gPaletteWidth;
extern short gRulerLeft, gRulerTop;
extern short gRulerBandLeft, gRulerBandTop;
extern short gZoomControlWidth, gZoomControlHeight, gGradeMarkHeight;
extern short gZoomBoxCentre;   /* horizontal centre of the zoom percentage box */

/* The palette's buttons, window coordinates: column c (0 tools, 1 snap modes), row r at index
   c x 17 + r. Tool group g is button g, snap mode k button 17 + k. */
constexpr int kPaletteButtonCount = 34;
constexpr int kSnapButtonBase = 17;
extern Rect gButtonRects[kPaletteButtonCount];

void initPaletteLayout(void);
/* The snap modes the current document's tool and edit mode allow: first to last, last -1 when
   none (snap modes 0 to 10 have buttons). Without a document (0, -1). */
void getSnapRange(short *first, short *last);
/* Snap button k (0 to 10) drawn plain or highlighted. */
void drawSnapButton(short k, int highlighted);
/* The diamond of a changed document in the read-out bar (nothing when the bar is too narrow). */
void drawModifiedMark(WindowPtr window);
void initZoomControlSize(void);
void drawPWindowFurniture(WindowPtr window);
void invalReadoutFields(WindowPtr window);
void drawRightEndButton(WindowPtr window, int direction);
void addPWindowTooltips(WindowPtr window);
void updateWindowPartTooltips(WindowPtr window);

/* The document of the window shows rulers. */
int rulersShown(WindowPtr window);

#endif
