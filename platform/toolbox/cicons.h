/*
 * cicons.h: colour icons ('cicn'): a small image of colour-table indices with a 1-bit mask,
 * drawn in the colours of the icon's own colour table.
 *
 * An icon is one handle, big-endian like its resource:
 *
 *   0   the image's pixel map, 50 bytes: base address (4, unused), row bytes (2, flag bit 0x8000
 *       set), bounds (8: top, left, bottom, right), version (2), pack type (2), pack size (4),
 *       resolutions (8), pixel type (2), pixel size (2, 8 here), component count (2), component
 *       size (2), plane bytes (4), colour table (4, unused), reserved (4)
 *   50  the mask's bitmap, 14 bytes: base (4, unused), row bytes (2), bounds (8)
 *   64  the 1-bit bitmap, 14 bytes: base (4), row bytes (2, 0: none), bounds (8)
 *   78  icon data (4, unused)                                  -- 82 bytes of fixed part --
 *   82  mask data: mask row bytes x mask height
 *       1-bit data: its row bytes x its height (none here)
 *       colour table: seed (4), flags (2), size (2: entries - 1), then per entry value (2), red,
 *       green, blue (2 each)
 *       image data: image row bytes x image height, one index byte per pixel
 *
 * This file owns the layout, loading, drawing and the colour-table seeds.
 */
#ifndef VESTAMO_TOOLBOX_CICONS_H
#define VESTAMO_TOOLBOX_CICONS_H

#include "platform/toolbox/types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef Handle CIconHandle;

enum { kCIconFixedSize = 82, kCIconMaskRowBytes = 50 + 4, kCIconMaskBounds = 50 + 6 };

/* A copy of 'cicn' resource id, checked to hold what its sizes say; nil (ResError) otherwise. */
CIconHandle GetCIcon(short iconID);
void DisposeCIcon(CIconHandle icon);
/* A new icon of width x height with count colours (all black) and every pixel index 0 under a
   full mask; nil when memory is short or the sizes are out of range (1 to 64, 1 to 256). */
CIconHandle tbNewCIcon(short width, short height, short count);
/* Where the colour table starts in the icon, -1 for a damaged icon. */
long tbCIconColorTableOffset(CIconHandle icon);
void PlotCIcon(const Rect *r, CIconHandle icon);  /* in the current port, masked */
long GetCTSeed(void);                              /* a new seed each call */

#ifdef __cplusplus
}
#endif

#endif
