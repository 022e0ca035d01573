/*
 * regions.h: regions of the toolbox layer, over pixman's 32-bit regions.
 *
 * A region is a set of pixels in 16-bit coordinates held by a handle of the memory manager, so
 * the programs pass RgnHandles around and read (**rgn).rgnBBox as they always have. The block
 * holds the classic head (size word, bounding box) and the pixman region that does the work.
 * Copy a region with CopyRgn only: a byte copy of the block would share pixman's storage.
 *
 * Regions are recorded from line drawing: between OpenRgn and CloseRgn the pen is hidden and
 * every MoveTo/LineTo of the current port traces an outline; CloseRgn fills the traced outlines
 * with the even-odd rule (a pixel is inside when its centre is) and hands back the region.
 *
 * This file owns the region calls; drawing a region (FrameRgn ...) is here too since it is only
 * a span fill. Clipping with regions is the port's business (drawing.h).
 */
#ifndef VESTAMO_TOOLBOX_REGIONS_H
#define VESTAMO_TOOLBOX_REGIONS_H

#include "platform/toolbox/drawing.h"

#ifdef __cplusplus
extern "C" {
#endif

struct MacRegion {
  unsigned short rgnSize;  /* size of the block, as the classic head had it */
  Rect rgnBBox;            /* bounding box, kept up to date by every call below */
  /* followed by the layer's pixman region (private) */
};

/* Life */
RgnHandle NewRgn(void);              /* empty region; nil and memFullErr when short of memory */
void DisposeRgn(RgnHandle rgn);      /* nil is allowed */
void CopyRgn(RgnHandle src, RgnHandle dst);
void SetEmptyRgn(RgnHandle rgn);
void SetRectRgn(RgnHandle rgn, short left, short top, short right, short bottom);
void RectRgn(RgnHandle rgn, const Rect *r);  /* empty for empty or inverted rectangles */

/* Recording from line drawing in the current port */
void OpenRgn(void);
void CloseRgn(RgnHandle dstRgn);     /* the traced outlines; empty when nothing was traced */

/* Arithmetic: dst may be either source */
void UnionRgn(RgnHandle a, RgnHandle b, RgnHandle dst);
void SectRgn(RgnHandle a, RgnHandle b, RgnHandle dst);
void DiffRgn(RgnHandle a, RgnHandle b, RgnHandle dst);   /* a without b */
void XorRgn(RgnHandle a, RgnHandle b, RgnHandle dst);
void OffsetRgn(RgnHandle rgn, short dh, short dv);        /* clamps at +-32767 */
void InsetRgn(RgnHandle rgn, short dh, short dv);

/* Questions */
Boolean EmptyRgn(RgnHandle rgn);
Boolean EqualRgn(RgnHandle a, RgnHandle b);
void GetRegionBounds(RgnHandle rgn, Rect *bounds);
Boolean PtInRgn(Point pt, RgnHandle rgn);                 /* the pixel at pt */
Boolean RectInRgn(const Rect *r, RgnHandle rgn);          /* r meets the region */

/* Drawing in the current port */
void FrameRgn(RgnHandle rgn);
void PaintRgn(RgnHandle rgn);
void EraseRgn(RgnHandle rgn);
void InvertRgn(RgnHandle rgn);
void FillRgn(RgnHandle rgn, const Pattern *pat);

#ifdef __cplusplus
}
#endif

#endif
