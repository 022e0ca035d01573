/*
 * rulers.h: the rulers of a pattern window, the coordinate read-outs and the page-size dialog.
 *
 * The horizontal ruler runs under the read-out bar (window rows 28 to 52), the vertical one
 * right of the tool palette (gRulerBandLeft to gRulerLeft), both 24 pixels wide, both marked in
 * centimetres or inches by the document's units, labelled with the distance from the rulers'
 * zero (DocStateRec.readoutOrigin, centimetres) without a sign. At pixelsPerCm 5 and above a
 * metric ruler is labelled every 5 cm with a tick each centimetre and an imperial one every 12
 * inches with a tick each inch; zoomed out, both steps grow by whole multiples.
 *
 * After a scroll the window's pixels move with the rulers (their bands are part of the scrolled
 * views), and only the ruler that moved is drawn, over the range the scroll uncovered; what is
 * drawn outside the update area changes nothing.
 *
 * Read-outs: seven texts (x, y, dx, dy, distance, angle, entry value) that the read-out bar's
 * fields show; positions and lengths in the document's units, y growing downwards as on the
 * vertical ruler; the angle in degrees counter-clockwise from the positive x axis with y up.
 *
 * Page-size dialog 413: items 1 OK, 2 Cancel, 6 metric, 7 imperial, 8 width, 9 height, 10 and
 * 11 the unit labels. A page whose larger side exceeds 3000 cm, a side below 1, and shrinking
 * the page past a visible pattern are refused with a message while the dialog stays open.
 *
 * Owns gTickLong, gTickShort, gLastRulerScroll, the ruler-mark state, the read-out state and
 * texts, and gPageDlgResult.
 */
#ifndef VESTAMO_SHELL_VIEWS_RULERS_H
#define VESTAMO_SHELL_VIEWS_RULERS_H

#include <stdint.h>

#include "geometry/dpoint.h"
#include "platform/toolbox/dialogs.h"
#include "platform/toolbox/types.h"
#include "platform/toolbox/windows.h"

struct PatDoc;
struct PatRec;

enum { kPageSizeDialogId = 413 };
enum { kMsgPageTooLarge = 35, kMsgPageCutsPattern = 36, kMsgPageSideTooSmall = 37 };
constexpr double kMaxPageSideCm = 3000.0;
constexpr int kReadoutTexts = 7;

extern short gTickLong, gTickShort;
extern Point gLastRulerScroll;            /* (v, h) scroll positions of the last ruler draw */
extern Str255 gReadoutTexts[kReadoutTexts];
extern uint8_t gPageDlgResult;            /* 1 when the dialog changed the document */
extern short gPageDlgMessage;             /* the message of the last refusal, 0 after none */

/* ---- Set-up ---- */
void setupPWindowRulers(WindowPtr window);
void setRulerOffsets(void);               /* for the current document */
void setScrollTotalsFromPage(WindowPtr window);

/* ---- Rulers ---- */
/* Label step S and tick step m of a ruler at z pixels per unit, N units per label at the base
   scale (5 cm or 12 inches). */
void rulerSteps(double z, int n, int32_t *labelStep, int32_t *tickStep);
void drawRulers(WindowPtr window, int direction, int still);  /* direction 0 whole, 1 / 2 after
                                                                  a horizontal / vertical scroll */
void invalRulers(void);

/* ---- Ruler marks ---- */
void drawRulerMarks(Point mouse, int32_t h, int32_t v, int onlyIfScrolled, int hide);
void hideRulerMarks(WindowPtr window);

/* ---- Read-outs ---- */
void drawCoordReadout(int drag, int force, DPoint start, DPoint current);
void drawCoordReadoutAt(int drag, int force, DPoint start, Point current);
/* The drag angle text's value: degrees, counter-clockwise with y up on screen; false when the
   direction cannot be told (the text keeps its old value). */
bool dragAngle(DPoint start, DPoint current, double *degrees);
/* The text field k (0 to 6) of the read-out bar, window coordinates: the palette layout's field
   k + 1 (gReadoutRects, shell/windows/furniture.h); an empty rectangle for another k. */
void readoutFieldRect(int k, Rect *out);
/* A read-out text in its field r (window coordinates of the current port): the field erased
   white, the text in black in the bar's font at the place every read-out uses. The port's
   font and colours are as they were afterwards. */
void drawReadoutText(const Rect *r, ConstStringPtr text);

/* ---- Page ---- */
long doPageSizeDialog(void);
void pageSizeDialogProc(DialogPtr dialog);
void initPageSizeDialog(DialogPtr dialog, ConstStringPtr unitText);
int applyPageSizeDialog(DialogPtr dialog);
bool patsFitPage(PatDoc **doc, int32_t width, int32_t height, uint8_t units);
void pageRectPixels(uint8_t units, int32_t width, int32_t height, Rect *out);
bool patFitsRect(PatRec **pat, const Rect *r);

#endif
