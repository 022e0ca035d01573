/*
 * queries.h: the small questions the marker shell, the output and the nesting driver ask of a
 * marker: the screen rectangle of a piece or of the selection, finding pieces by id or entry,
 * the label texts of a piece, the used perimeter, the efficiency up to a cut and the best cut
 * in a range, removing the pieces beyond a position, and the direction class of a segment.
 * They change nothing unless stated.
 *
 * Screen rectangles are toolbox rectangles in pixels. The shell's window services these need
 * (the pane origin, window to marker coordinates, guide-line upkeep) are hooks with defaults
 * for a marker without a window.
 *
 * Owns these queries and the hook record gMarkerQueryHooks.
 */
#ifndef VESTAMO_MARKER_MODEL_QUERIES_H
#define VESTAMO_MARKER_MODEL_QUERIES_H

#include <stdint.h>

#include "geometry/dpoint.h"
#include "platform/toolbox/types.h"
#include "platform/toolbox/windows.h"

struct MrkDoc;
struct MGarmentRec;
struct MPieceRec;
struct PatInstance;

struct MarkerQueryHooks {
  /* The window origin of the marker pane in pixels. Default (0, 0): no window. */
  void (*getMarkerOrigin)(WindowPtr window, int32_t *h, int32_t *v);
  /* A window point in marker coordinates. Default: the pane origin added, divided by the view
     scale of the current marker. */
  DPoint (*windowToMarker)(WindowPtr window, Point pt);
  /* The guide lines brought up to date after pieces went. Default: recorded in the command
     trace. */
  void (*updateGuideLines)(MrkDoc **doc);
};
extern MarkerQueryHooks gMarkerQueryHooks;

/* ---- Window and model points ---- */
/* A window point of the marker pane with origin (h, v) in model units, and back (the model
   point's pixel, clamped to 16 bits, less the origin). */
DPoint paneWindowToModel(Point pt, int32_t h, int32_t v);
Point paneModelToWindow(DPoint p, int32_t h, int32_t v);

/* ---- Rectangles ---- */
/* The outline box moved by position and scaled, floor low and ceiling high, grown by 20; a
   pair is united with its companion outline. */
void pieceScreenRect(Rect *rect, PatInstance **inst, DPoint position, double scale);
Rect getPatInstanceRect(PatInstance **inst);
/* The union of the selected visible pieces' rectangles (empty when none), moved by -(h, v) or
   by minus the pane origin, grown by 2; sets or clears the selection's pair and fold bits. */
Rect getSelectionRect(int32_t h, int32_t v, int useOrigin);
void selectedPiecesBounds(double *minX, double *minY, double *maxX, double *maxY);

/* ---- Finding pieces ---- */
PatInstance **findPatInstanceById(int32_t id);
PatInstance **findVisibleInstanceOfEntry(MPieceRec **entry, MrkDoc **doc);
/* True when the piece is in a group of which a member belongs to a set-aside garment. */
bool groupHasFlaggedGarment(PatInstance **inst);
/* The piece belongs to a set-aside garment. */
bool isSetAside(PatInstance **inst);
int setAsideGarmentsInUse(MrkDoc **doc);

/* ---- Labels (length-prefixed texts) ---- */
void pieceDisplayName(MGarmentRec **garment, int32_t piece, StringPtr out);
/* The name a garment entry is listed by: its garment's style name, else its file's name;
   empty without a garment record. */
void garmentListName(MGarmentRec **garment, StringPtr out);
void pieceLabels(PatInstance **inst, StringPtr name, StringPtr styleText, StringPtr sizeName);
void labelsAtPoint(WindowPtr window, Point pt, StringPtr name, StringPtr styleText,
                   StringPtr sizeName);
/* When the piece's outline needs its label placed: the label lines the current plot
   configuration enables (size name, pattern name, garment name; the percentage switch widens
   the longest by 5 characters) fitted into the outline as a box of lines x charHeight by
   longest x charWidth x charHeight; the label bits are cleared. */
void layoutPieceTexts(PatInstance **inst, double charHeight, double charWidth);

/* ---- Measures and cuts ---- */
double totalPerimeter(int any);
/* Percent of the fabric used by the pieces lying wholly left of the piece's right side. */
double efficiencyUpTo(PatInstance **inst, MrkDoc **doc);
PatInstance **bestCutBetween(double x1, double x2, double *cutX, double *efficiency,
                             MrkDoc **doc);
void removePiecesBeyond(double x, int includeSetAside, int purge, int keepNested, MrkDoc **doc);
void purgeHiddenAndUpdateGuides(void);

/* ---- Direction class of a segment ---- */
enum {
  kDirVertical = 0x2000, kDirHorizontal = 0x1000, kDirLeftDown = 0x800, kDirLeftUp = 0x400,
  kDirRightUp = 0x200, kDirRightDown = 0x100
};
int32_t directionCode(double x1, double y1, double x2, double y2);

#endif
