/*
 * plotdriver.h: the plot driver slots, their installation, the page window behind
 * gPlotPenTo, and the conversion of model points to device points.
 *
 * All plot, cut and print output is written by device-independent code through sixteen
 * function-pointer slots that installPlotDriver fills for the current output before every
 * emission: the text-command plotter driver (device types 1, 2, 5, 23; textcmd.h), the HP-GL
 * driver (every other type written to a file; hpgl.h) or the printer driver (printerdrv.h).
 * Every coordinate a drawing slot takes is already in device units (signed 32-bit).
 *
 * The page window: a pen that leaves the current page stops writing until a point comes back
 * onto it, or until a stroke from the last point beside the page may cross the page along the
 * page-advance axis (the far side beyond the page, the near side before it); so whole strokes
 * that lie on other pages stay out of the file, and the device clips what remains beyond an
 * edge. In marker one routine clips every stroke exactly against the page instead
 * (clipStrokeToWindow): against the page globals below until the marker installs its own stroke,
 * which clips against its panel (the marker's hooks at the end).
 *
 * Owns the slots, gOutputKind, the page-window state, the page layout globals the drivers read
 * (set by the page layout), gPlotTransform / gPlotNextPage, the stroke clipping and the
 * marker's hooks.
 */
#ifndef VESTAMO_OUTPUT_PLOT_PLOTDRIVER_H
#define VESTAMO_OUTPUT_PLOT_PLOTDRIVER_H

#include <stdint.h>

#include "geometry/dpoint.h"

struct AnnotRec;

/* Output kinds */
enum { kOutputFile = 1, kOutputPrinter = 2 };

/* Line styles of gPlotLineStyle */
enum { kPlotDashed = 1, kPlotSolid = 2 };

/* Direction codes of texts (gPlotText, plotStrokeText) */
enum {
  kTextAlongX = 1,      /* along +x */
  kTextAlongY = 2,      /* along +y */
  kTextAlongVector = 3, /* along the given direction */
  kTextAlongNegX = 4,   /* along -x */
  kTextAlongNegY = 5    /* along -y */
};

/* String kinds of gPlotText */
enum { kPlotTextZeroEnded = 1, kPlotTextPascal = 2 };

/* ---- The slots ---- */
typedef void (*PlotMoveToProc)(int32_t x, int32_t y);
typedef void (*PlotLineToProc)(int32_t x, int32_t y);
typedef void (*PlotCircleProc)(int32_t x, int32_t y, double radiusCm);
typedef void (*PlotLineStyleProc)(int16_t style);
typedef void (*PlotSetColorProc)(int16_t color);
typedef int (*PlotSelectToolProc)(void);
typedef void (*PlotSetOriginProc)(int32_t x, int32_t y);
typedef void (*PlotPenToProc)(int32_t x, int32_t y, uint8_t down);
typedef int (*PlotEndPageProc)(int32_t pageLenDev);
typedef int (*PlotBeginPageProc)(int32_t page);
typedef int (*PlotOpenProc)(void);
typedef void (*PlotCloseProc)(int32_t page);
typedef void (*PlotGetTextSizesProc)(int32_t *labelHeight, int32_t *labelWidth,
                                     int32_t *headerHeight, int32_t *headerWidth);
typedef void (*PlotTextProc)(const void *text, int32_t x, int32_t y, uint8_t kind, int32_t size,
                             int32_t width, uint8_t dirCode, double ux, double uy, int32_t dx,
                             int32_t dy);
typedef void (*PlotAnnotTextProc)(AnnotRec *annot, int32_t x, int32_t y, DPoint offset,
                                  int32_t height, int32_t width);

extern PlotMoveToProc gPlotMoveTo;            /* lift the tool and move */
extern PlotLineToProc gPlotLineTo;            /* lower it and draw or cut a line */
extern PlotCircleProc gPlotCircle;            /* a full circle, radius in cm */
extern PlotLineStyleProc gPlotLineStyle;      /* kPlotDashed or kPlotSolid */
extern PlotSetColorProc gPlotSetColor;        /* installed; no caller */
extern PlotSelectToolProc gPlotSelectCut;     /* select tool cutToolNumber */
extern PlotSelectToolProc gPlotSelectPen;     /* select tool penToolNumber */
extern PlotSetOriginProc gPlotSetOrigin;      /* installed; no caller (none in marker) */
extern PlotPenToProc gPlotPenTo;              /* move or draw through the page window */
extern PlotEndPageProc gPlotEndPage;          /* nonzero on success */
extern PlotBeginPageProc gPlotBeginPage;      /* page from 1; nonzero on success */
extern PlotOpenProc gPlotOpen;                /* open the plot file or printer document */
extern PlotCloseProc gPlotClose;              /* close it */
extern PlotGetTextSizesProc gPlotGetTextSizes;/* label and header sizes in device units */
extern PlotTextProc gPlotText;                /* a text at (x, y) */
extern PlotAnnotTextProc gPlotAnnotText;      /* a text annotation at (x, y) */

/* The page layout's choice: model point relative to the page origin to a device point, and
   the page advance over the plot area lo..hi (1 when the area is exhausted). */
typedef DPoint (*PlotTransformProc)(DPoint p);
extern PlotTransformProc gPlotTransform;
extern int (*gPlotNextPage)(DPoint lo, DPoint hi);

/* A driver: one family's routines for the slots, as installPlotDriver copies them in. */
struct PlotDriver {
  PlotMoveToProc moveTo;
  PlotLineToProc lineTo;
  PlotCircleProc circle;
  PlotLineStyleProc lineStyle;
  PlotSetColorProc setColor;
  PlotSelectToolProc selectCut;
  PlotSelectToolProc selectPen;
  PlotSetOriginProc setOrigin;
  PlotPenToProc penTo;
  PlotEndPageProc endPage;
  PlotBeginPageProc beginPage;
  PlotOpenProc open;
  PlotCloseProc close;
  PlotGetTextSizesProc getTextSizes;
  PlotTextProc text;
  PlotAnnotTextProc annotText;
  PlotTransformProc transform[2];  /* plot direction 1 and 2; nil: the family has none yet */
};

/* ---- Output kind and page state ---- */
extern int16_t gOutputKind;       /* kOutputFile or kOutputPrinter (marker: its output mode) */
extern uint8_t gPenOnPage;        /* 1 while the last point lay on the page */
extern uint8_t gPageInked;        /* a file device handled a point on this page */
extern int32_t gPageLenDev;       /* page length, device units (page layout) */
extern int32_t gPageWidthDev;     /* page width, device units */
extern int32_t gHalfPageLenDev;   /* their halves, for pages centred on the device origin */
extern int32_t gHalfPageWidthDev;
extern DPoint gDevPerModel;       /* device units per model unit along x and y (page layout) */
extern double gPageLenModel;      /* page extent along the advance, model units (page layout) */
extern double gPageWidthModel;    /* page extent across it, model units */
extern uint8_t gOrientAlongX;     /* 1 when pages advance along x (plot direction 1), 0: y */
extern double gDevClampLimit;     /* largest model coordinate the layout allows */
extern double gCharAspect;        /* character width over height of labels (page layout) */

/* Device points are held within this, so that rounding to 32 bits never overflows. */
constexpr double kDevCoordLimit = 2147483646.0;

/* The device types the text-command driver writes: 1, 2, 5 and 23. */
bool isTextCmdDevice(int deviceType);

/* ---- Installation and conversion ---- */

/* Fills the slots for gOutputKind and gCurPlotConfig's device type; any other output kind
   leaves them as they are. In marker fifteen slots (gPlotSetOrigin stays) and the exact
   clipping page window: gMarkerStrokeSlot when set, else penToClippedPage; a set
   gMarkerPageStartHook runs after every begin-page; on the printer a set
   gMarkerPrinterAnnotSlot writes the annotations. */
void installPlotDriver(void);
/* Sets gPlotTransform for the plot direction (1 along x, 2 along y) and the family of the
   current output; 0 when that family has no transform (then gPlotTransform is unchanged). */
int choosePlotTransform(int direction);
/* The device point of p + offset: through gPlotTransform, rounded half away from zero. */
void toDevicePt(DPoint p, DPoint offset, LongPt *out);
/* Holds v within the device range (both signs). */
double clampDevCoord(double v);

/* ---- The page windows (fillers of gPlotPenTo) ---- */
void penToPrinterPage(int32_t x, int32_t y, uint8_t down);
void penToPlotterPage(int32_t x, int32_t y, uint8_t down);
void penToCentredPage(int32_t x, int32_t y, uint8_t down);
void penToClippedPage(int32_t x, int32_t y, uint8_t down);  /* marker's exact clipping */
/* Forgets the remembered off-page points and the marker's last point (a new emission). */
void resetPageWindows(void);

/* ---- The exact stroke clipping ----
   Cohen-Sutherland against a window whose bounds belong to it. A stroke keeps its direction:
   a draw that enters the window moves to the entry point and draws to the exit point (with a
   pen-down command of its own inside a chained HP-GL run); a draw that leaves it ends on the
   edge; a segment wholly outside writes nothing and the next draw clips from its end. */
enum { kClipLeft = 1, kClipRight = 2, kClipBottom = 4, kClipTop = 8 };
struct ClipWindow {
  double xmin, ymin, xmax, ymax;
};
struct StrokeClipState {
  uint8_t inside;               /* the pen lies inside the window */
  int32_t lastX, lastY;         /* the last point handed in */
  int32_t lastInsideX, lastInsideY;  /* where the pen actually is */
};
int clipOutcode(DPoint p, const ClipWindow &w);
inline bool clipOutcodesAccept(int a, int b) { return (a | b) == 0; }
inline bool clipOutcodesReject(int a, int b) { return (a & b) != 0; }
void swapClipEnds(DPoint *a, DPoint *b, int *codeA, int *codeB);
/* The part of a-b inside the window in the segment's own direction; false when none is. */
bool clipSegmentToRect(DPoint a, DPoint b, const ClipWindow &w, DPoint *outA, DPoint *outB);
/* The integer form: the clipped ends taken to the nearest integers. */
bool clipDeviceSegment(int32_t ax, int32_t ay, int32_t bx, int32_t by, double left,
                       double bottom, double right, double top, int32_t *entryX,
                       int32_t *entryY, int32_t *exitX, int32_t *exitY);
/* A move or draw to (x, y) through the window with its state; 1 when something was drawn. */
int clipStrokeToWindow(StrokeClipState *state, const ClipWindow &w, int32_t x, int32_t y,
                       uint8_t down);

/* ---- The marker's hooks (set once at its start-up) ----
   gMarkerStrokeSlot: the marker's pen slot; nil keeps penToClippedPage.
   gMarkerPageStartHook: runs after the family's begin-page; nil runs nothing.
   gPlotMapPoint: how the shared text placement maps model points; toDevicePt until set.
   gMarkerPrinterAnnotSlot: the marker's annotation-text slot of the printer family; nil keeps
   the family's printAnnotText. */
extern PlotPenToProc gMarkerStrokeSlot;
extern PlotAnnotTextProc gMarkerPrinterAnnotSlot;
extern void (*gMarkerPageStartHook)(void);
extern void (*gPlotMapPoint)(DPoint p, DPoint offset, LongPt *out);

#endif
