/*
 * zoom.h: the view of a pattern window (its zoom and scroll position), the zoom limits that
 * follow from the document's page size, zooming by a step about an anchor, to a rectangle, to
 * the whole drawing, to one pattern and to real size, the two remembered views, scrolling by an
 * amount and the page size of a document.
 *
 * Coordinates: the zoom is window pixels per model unit. Once the origin is set from the scroll
 * bars (shell/windows/scrollbars.h), a model point m draws at the port point m x zoom; the
 * window point w of a port point p is p - origin, the origin being the scroll position less the
 * ruler offsets. Scroll bars step by one pixel, so their raw values are pixels.
 *
 * The remembered views: unitView is the last view taken at zoom 1, lastView the last one at any
 * other zoom; a click on the zoom box jumps between them (zoomctl.h).
 *
 * Services of modules above the shell are reached through hooks whose defaults are safe:
 *   - gMoveAllDocObjectsHook moves every pattern, annotation, image and construction line of
 *     the current document (the tools install their own; the default moves them here);
 *   - gTrackZoomRectHook and gTrackHandPanHook are the rubber-band tracking of a zoom rectangle
 *     and of the hand pan (the tools install them; the defaults track nothing: no rectangle);
 *   - gEndToolEditModeHook ends edit modes 51 and 53 and returns to the arrow (the tools; the
 *     default clears the mode and selects tool 0);
 *   - gZoomToDigitizedAreaHook shows the digitized area in edit mode 50 (digitizing; the
 *     default does nothing, as no digitizing mode can be entered without it).
 *
 * Owns gRealSizeZoom, gWheelPoint, gWheelScreenPoint and the hooks above.
 */
#ifndef VESTAMO_SHELL_VIEWS_ZOOM_H
#define VESTAMO_SHELL_VIEWS_ZOOM_H

#include <stdint.h>

#include "geometry/dpoint.h"
#include "patmodel/patdoc.h"
#include "platform/toolbox/types.h"
#include "platform/toolbox/windows.h"

struct PatRec;

constexpr double kZoomInStep = 1.2;
constexpr double kZoomOutStep = 0.833333333333333;  /* slightly below 1 / 1.2, on purpose */
constexpr double kZoomTolerance = 0.0001;

/* Edit modes of the view */
enum { kEditModeZoom = 49, kEditModeDigitize = 50, kEditModeZoomEntry = 54 };

/* Explanations of the zoom beeps (string list 1006) */
enum { kBeepZoomMax = 30, kBeepZoomMin = 31, kBeepRealSize = 32 };

extern double gRealSizeZoom;  /* the zoom that shows the drawing at its real size */
extern Point gWheelPoint;     /* where the wheel last turned, window coordinates */
extern Point gWheelScreenPoint;  /* the same point on the screen (global coordinates) */

extern void (*gMoveAllDocObjectsHook)(double dx, double dy);
extern int (*gTrackZoomRectHook)(DPoint start, Rect *out);  /* 1 with a rectangle of some size */
extern void (*gTrackHandPanHook)(DPoint start);
extern void (*gEndToolEditModeHook)(void);
extern void (*gZoomToDigitizedAreaHook)(void);

/* (screen dots per inch / 2.54) / gPickRadius, from the screen's resolution. */
void initRealSizeZoom(void);

/* ---- Views ---- */
void makeViewRec(ViewRec *out, double zoom, int32_t h, int32_t v);
void getPWindowView(ViewRec *out, WindowPtr window);
void setPWindowView(const ViewRec *view, WindowPtr window);

/* ---- Page and limits ---- */
void setPageSize(PatDoc **doc, int32_t width, int32_t height);
void setDefaultPageSize(PatDoc **doc);             /* 500 x 500 */
double pageSideCm(const PatDoc *doc, int32_t side); /* a stored page side in centimetres */
double minZoomOf(PatDoc **doc);  /* 50 / (gPickRadius x the smaller page side in centimetres) */
int checkZoomLimits(double *zoom);  /* 0 refused, 1 accepted (maybe clamped); beeps 30, 31 */

/* ---- Zooming the current pattern window ---- */
void setZoom(double zoom, Boolean centre, Point anchor);
int zoomByStep(Boolean in);          /* about gWheelPoint; 0 when refused */
int zoomStepCentred(Boolean in);     /* about the view's centre */
void zoomToRect(const Rect *r, double refZoom);
long zoomToFit(Boolean selectedOnly);  /* 1 when objects moved off negative coordinates */
void zoomToPat(PatRec **pat, WindowPtr window);
int zoomToDraggedRect(Point start);  /* 1 when a rectangle was zoomed to */
void zoomToRealSize(void);
long resetViewCmd(void);             /* the View menu's reset; 0: the document is unchanged */

/* ---- Scrolling ---- */
void scrollPWindowBy(WindowPtr window, int32_t dh, int32_t dv);
void scrollToGradePoint(PatRec **pat, DPoint prev, DPoint next);

/* The default of gMoveAllDocObjectsHook: every object of the current document moved. */
void moveAllDocObjects(double dx, double dy);

/* Marks the current document changed and due for its automatic save. */
void markCurDocModified(void);

#endif
