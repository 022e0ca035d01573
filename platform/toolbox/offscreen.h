/*
 * offscreen.h: offscreen graphics worlds, copy-bits and scrolling of the toolbox layer.
 *
 * A world is a port with its own pixel map at depth 1, 8 or 32 (0 asks for the screen's, 32),
 * whose local coordinates start at the top-left of the rectangle it was made for. Its pixels
 * start white (0 in 1-bit maps, index 0 in 8-bit maps) and never move while it lives, so locking
 * always succeeds. UpdateGWorld fits a world to a new rectangle and keeps the pixels it can,
 * aligned at the top-left corner.
 *
 * CopyBits copies between any two bitmaps or pixel maps, scaling by nearest pixel when the
 * rectangles differ. It clips to the destination map and, when the destination is the current
 * port's map, to that port's visible and clip regions, and to maskRgn (destination coordinates)
 * when one is given. 1-bit sources are coloured: ink in the foreground colour, the rest in the
 * background colour.
 *
 * This file owns worlds, devices of worlds, copy-bits and ScrollRect; ports are in drawing.h.
 */
#ifndef VESTAMO_TOOLBOX_OFFSCREEN_H
#define VESTAMO_TOOLBOX_OFFSCREEN_H

#include "platform/toolbox/drawing.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct GWorld GWorld;   /* a GrafPort first, so a GWorldPtr is a port */
typedef GWorld *GWorldPtr;
typedef unsigned long GWorldFlags;

enum {
  pixPurge = 1 << 0, noNewDevice = 1 << 1, useTempMem = 1 << 2, keepLocal = 1 << 3,
  pixelsPurgeable = 1 << 6, pixelsLocked = 1 << 7,
  /* results of UpdateGWorld */
  mapPix = 1 << 16, newDepth = 1 << 17, alignPix = 1 << 18, newRowBytes = 1 << 19,
  reallocPix = 1 << 20, clipPix = 1 << 28, stretchPix = 1 << 29, ditherPix = 1 << 30,
  gwFlagErr = 1ul << 31
};

enum { tbMaxWorldRowBytes = 0x3FFE };   /* the limit of a 14-bit row-bytes field */

/* Worlds */
OSErr NewGWorld(GWorldPtr *offscreen, short pixelDepth, const Rect *boundsRect, void *cTable,
                GDHandle device, GWorldFlags flags);
/* Fits the world to boundsRect; returns the change flags (reallocPix when the pixels were made
   anew, their overlap with the old ones copied) or gwFlagErr on failure, the world unchanged. */
GWorldFlags UpdateGWorld(GWorldPtr *offscreen, short pixelDepth, const Rect *boundsRect,
                         void *cTable, GDHandle device, GWorldFlags flags);
void DisposeGWorld(GWorldPtr offscreen);   /* nil is allowed */
void GetGWorld(CGrafPtr *port, GDHandle *gdh);
void SetGWorld(CGrafPtr port, GDHandle gdh); /* gdh nil: the world's own device, or the main */
GDHandle GetGWorldDevice(GWorldPtr offscreen);
PixMapHandle GetGWorldPixMap(GWorldPtr offscreen);
GrafPtr tbWorldPort(GWorldPtr offscreen);  /* the world as a port */
Boolean LockPixels(PixMapHandle pm);       /* always true */
void UnlockPixels(PixMapHandle pm);
Ptr GetPixBaseAddr(PixMapHandle pm);
short GetPixRowBytes(PixMapHandle pm);     /* without the flag bits */

/* Copying and scrolling */
void CopyBits(const BitMap *srcBits, const BitMap *dstBits, const Rect *srcRect,
              const Rect *dstRect, short mode, RgnHandle maskRgn);
const BitMap *GetPortBitMapForCopyBits(GrafPtr port);
/* Moves the pixels of r in the current port by (dh, dv), erases what was uncovered and sets
   updateRgn (when not nil) to it. */
void ScrollRect(const Rect *r, short dh, short dv, RgnHandle updateRgn);

#ifdef __cplusplus
}
#endif

#endif
