/*
 * mrkpicture.h: the marker drawn as a recorded picture instead of on the screen: the fabric
 * extent (up to the used length once pieces are placed) framed, a white border of the margin,
 * and every placed piece with its marks at the caller's scale. Copy puts it on the scrap as
 * 'PICT' (the scrap stays in the process: pictures do not cross to other programs); the report
 * picture is made at a printer resolution and always stops at the used length.
 *
 * Pictures are always made of the current marker's state and pieces; the marker argument gives
 * the fabric rectangle, the used length and whether any piece is visible. The display scale and
 * the options are back as they were when a routine returns, made picture or not.
 *
 * Owns these routines; the offscreen recording is services/ui/strutils.h's.
 */
#ifndef VESTAMO_MARKER_APP_DRAW_MRKPICTURE_H
#define VESTAMO_MARKER_APP_DRAW_MRKPICTURE_H

#include "platform/toolbox/drawing.h"
#include "platform/toolbox/pictures.h"

struct MrkDoc;

/* Opens the offscreen recording of a picture of r that records the resolution (dots per inch)
   in its header. Default: the ordinary recording, whose header holds no resolution, until the
   offscreen routines have the form with one. */
extern PicHandle (*gMrkOpenOffscreenAtResolution)(const Rect *r, short resolution);
/* The factor labels are scaled by at a resolution. Default 1: no correction. */
extern double (*gMrkTextScaleForResolution)(short resolution);

PicHandle makeMarkerPicture(MrkDoc **marker, double scale, short margin);
PicHandle makeMarkerReportPicture(MrkDoc **marker, double scale, short margin, short resolution);
/* 1 when the picture is on the scrap, 0 when none could be made. */
int copyMarkerPictureToClipboard(MrkDoc **marker, double scale, short margin);
/* Edit > Copy in the marker window: the current marker at its display scale, margin 10. */
int copyMarkerPicture(void);

#endif
