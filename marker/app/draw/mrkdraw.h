/*
 * mrkdraw.h: the marker pane's content in two layers. drawMarkerBase draws everything that is
 * not selected into the base layer (pane background, fabric, unselected pieces in three passes,
 * unselected guide lines, the cut order while tool 12 is current, the direction marks);
 * drawMarkerOverlay draws the selection on top, so a change of selection redraws only the overlay.
 *
 * The option bits of the marker's option flag word that the drawing reads are named here, and so
 * are the services of the marker shell the drawing needs before the shell has them (gMrkDrawHooks,
 * each with an honest default the shell replaces at start-up).
 *
 * Owns the two layer routines, the visibility test, the direction pass and the drawing counters.
 * One piece is drawn in piecedraw.h, the fabric and guide lines in fabricdraw.h, direction marks
 * and the cut order in dirmarks.h; the colours are mrkcolors.h's.
 */
#ifndef VESTAMO_MARKER_APP_DRAW_MRKDRAW_H
#define VESTAMO_MARKER_APP_DRAW_MRKDRAW_H

#include <stdint.h>

#include "marker/model/guidelines.h"
#include "platform/toolbox/types.h"

struct MrkDoc;
struct PatInstance;
struct GuideLineRec;
struct MGarmentRec;

/* Bits of the marker's option flag word read by the drawing */
enum : uint32_t {
  kMrkShowFilled = 0x2,
  kMrkShowGrain = 0x40,
  kMrkShowSizeNames = 0x80,
  kMrkEndByGuideLine = 0x100,
  kMrkShowRepeats = 0x200,
  kMrkShowDrills = 0x1000,
  kMrkShowTranslucent = 0x4000,
  kMrkShowInternal = 0x8000,
  kMrkShowNumbers = 0x10000,
  kMrkShowPlain = 0x20000,
  kMrkShowFlaggedLine = 0x80000,
  kMrkShowGuidePos = 0x400000,
  kMrkShowDirections = 0x1000000,
  kMrkShowSecondLabel = 0x2000000
};

/* Marker shell services the drawing calls. */
struct MrkDrawHooks {
  /* The number of the current tool. Default 0, the arrow: no tool of the shell is known yet. */
  int32_t (*currentTool)(void);
  /* Sets the port origin so that model (0, 0) is at the pane's top-left when the marker is
     scrolled to its start. Default: the scroll bars' values (0 without them) less the pane's
     left edge, and less the pane's top edge plus 25. */
  void (*setOriginFromScroll)(void);
  /* Where the length marker of a guide line with one stands (model units) and whether it is
     drawn. Default: not drawn, nothing known of length markers yet. */
  int (*getLengthMarkerPos)(GuideLineRec **line, MrkDoc **doc, double *pos);
  /* The side width of the length marker (centimetres). Default 0: no side rectangles. */
  double (*lengthMarkerSideWidth)(MrkDoc **doc);
  /* The text of a piece number. Default: the number in decimal. */
  void (*formatInstanceNumber)(int32_t number, char *out, int outSize);
  /* Lanes, bands, centre band and repeat sub-offsets of the fabric. Default: the repeats and
     their switches from the parameter record, nothing else. */
  void (*fabricDivisions)(MrkDoc **doc, struct MrkFabricDivisions *out);
};
extern MrkDrawHooks gMrkDrawHooks;

/* Pieces handed to the piece drawing since the counter was last cleared (for the culling). */
extern long gMrkPiecesDrawn;

void drawMarkerBase(void);
void drawMarkerOverlay(void);
void drawDirectionPass(MrkDoc **marker, int selectedOnly);
bool isPatInstanceVisible(PatInstance **piece);

/* The current marker's state and options as the drawing reads them. */
uint32_t mrkOptionFlags(void);
int32_t mrkCurrentTool(void);
/* No visible placed piece in the current marker. */
bool mrkHasNoVisiblePieces(MrkDoc **doc);

#endif
