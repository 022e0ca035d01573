/*
 * fabricdraw.h: what lies under and across the placed pieces in the marker pane: the fabric
 * rectangle, its lanes, the centre band and the bands, the repeat lines of striped or checked
 * fabric (cut at the right edge of the visible pane), the fold edges, the end line at the used
 * length, and the guide lines with their position texts and length-marker boxes.
 *
 * Owns drawFabricArea, drawGuideLine and the record of the fabric's divisions. The port origin is
 * the caller's (mrkdraw.cpp sets the marker origin first).
 */
#ifndef VESTAMO_MARKER_APP_DRAW_FABRICDRAW_H
#define VESTAMO_MARKER_APP_DRAW_FABRICDRAW_H

#include <stdint.h>

#include "platform/toolbox/types.h"

struct MrkDoc;
struct GuideLineRec;

/* The divisions of the fabric the drawing shows. Lane and band values are centimetres, the
   centre band and the repeats millimetres (the repeats are divided by the marker's millimetres
   per model unit). */
struct MrkFabricDivisions {
  int32_t laneCount;
  double laneBounds[5];
  double laneHalfGap;
  double centreBandWidth, centreLine;
  int32_t bandCount;
  double bandCentres[5], bandWidths[5];
  uint8_t hRepeatOn, vRepeatOn;
  double hRepeat, vRepeat, hOffset, vOffset;
  double hSub[4], vSub[4];
};

/* Fabric divisions of the marker as far as its records hold them (the repeats, their offsets
   and switches, the lanes and bands): what gMrkDrawHooks.fabricDivisions gives by default. */
void defaultFabricDivisions(MrkDoc **doc, MrkFabricDivisions *out);

/* The pixel extent across which guide lines are drawn. Default: the fabric rectangle. */
extern void (*gMrkGuideViewRect)(MrkDoc **doc, double *x0, double *y0, double *x1, double *y1);

void drawFabricArea(void);
void drawGuideLine(GuideLineRec **line, MrkDoc **marker);
/* An end line is always shown, another line while its hidden bit is clear. */
bool isGuideLineShown(GuideLineRec **line);

#endif
