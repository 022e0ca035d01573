/*
 * rectclip.h: clipping a closed polygon against an axis-parallel rectangle (Maillot's method:
 * Cohen-Sutherland outcodes with a corner bit, and box corners added where the polygon turns
 * around the rectangle outside it).
 *
 * The side buffer clips its offset ring to the box of its side distances with it. The result
 * is the polygon's part inside the rectangle as one closed point list; where the polygon runs
 * outside, it follows the rectangle's sides and corners instead. Out-and-back spikes that
 * this leaves along a side are dropped at the end.
 *
 * The state of one clip (the rectangle, its corners, the last point and its outcode) lives in
 * a RectClip record that the caller keeps for the one call; nothing is kept between calls.
 *
 * Owns the clipper; turning rings into point lists and back is the buffer builder's
 * (bufoutline.h). The plot driver's page clipper is a separate segment clipper.
 */
#ifndef VESTAMO_MARKER_APP_PREFS_RECTCLIP_H
#define VESTAMO_MARKER_APP_PREFS_RECTCLIP_H

#include "geometry/dpoint.h"

/* Outcodes of a point against the rectangle. A point beyond two sides has both bits and the
   corner bit. */
enum {
  kClipRight = 1,   /* x > xmax */
  kClipAbove = 2,   /* y > ymax */
  kClipLeft = 4,    /* x < xmin */
  kClipBelow = 8,   /* y < ymin */
  kClipCorner = 256 /* beyond two sides: 262 left-above, 268 left-below, 259 right-above,
                       265 right-below */
};

/* clipSegment's result bits (0: the segment lies outside). */
enum { kClipVisible = 1, kClipStartMoved = 2 };

struct RectClip {
  double xmin, ymin, xmax, ymax;
  DPoint corner[4];   /* (xmin, ymin), (xmax, ymin), (xmax, ymax), (xmin, ymax) */
  DPoint last;        /* the previous point of the walk */
  int lastCode;       /* its outcode */
  DPoint *out;        /* the output list and its count and capacity */
  long count;
  long capacity;
};

/* ---- The rectangle and outcodes ---- */
void setClipRect(RectClip *clip, double xmin, double ymin, double xmax, double ymax);
int outcode(const RectClip *clip, DPoint p);

/* ---- One segment ---- */
/* Clips the segment a-b in place: the outside ends are moved onto the rectangle. 0 when the
   segment lies outside, else kClipVisible, with kClipStartMoved when a was moved. */
int clipSegment(const RectClip *clip, DPoint *a, DPoint *b);

/* ---- Polygons ---- */
/* The most points clipPolygon can give for n input points. */
long clipCapacity(long n);
/* Begins a walk at the first point into out (capacity points): output when inside. */
void startClip(RectClip *clip, DPoint first, DPoint *out, long capacity);
/* Continues the walk to p: the clipped segment, or the corners the walk turns around. */
void clipToPoint(RectClip *clip, DPoint p);
/* Drops repeated points and axis-parallel out-and-back spikes from the closed list (its last
   point repeats its first); the new count, the closing point again equal to the first. */
long dropClipSpikes(DPoint *pts, long n);
/* Clips the closed list pts (n points, the last repeating the first) into out, which holds
   clipCapacity(n) points; the count of the closed result (last repeats first), 0 when nothing
   of the polygon is left. */
long clipPolygon(RectClip *clip, const DPoint *pts, long n, DPoint *out);

#endif
