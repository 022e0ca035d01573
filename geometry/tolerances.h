/*
 * tolerances.h: every tolerance and probe length of the geometry kernel, in one place.
 *
 * Tolerances are stated in the units of the quantity they are compared with; the comment beside
 * each says which. Squared distances are compared with squared tolerances, so no square root is
 * taken in a comparison (0.25 means a distance of 0.5).
 *
 * Owns these constants only.
 */
#ifndef VESTAMO_GEOMETRY_TOLERANCES_H
#define VESTAMO_GEOMETRY_TOLERANCES_H

#include "geometry/units.h"

/* The kernel's general tolerance. Compared with squared lengths (two points coincide), with
   determinants (two lines or segments are parallel), with parameters (snapping to 0 or 1) and
   with single coordinate differences, as each routine states. Far below anything a user can
   draw: a ten-thousandth of a model unit. */
constexpr double kGeomTol = 0.0001;

/* A ray of the marker's probes crosses a segment only strictly inside it: at segment positions
   from kRaySegMin to kRaySegMax (rayCrossSegment). The ends themselves are answered by the
   probes' vertex case, so that a ray through a vertex is counted once. */
constexpr double kRaySegMin = 0.000001;
constexpr double kRaySegMax = 0.999999;

/* normLineFromPts refuses two points whose squared distance is below this: points closer than
   0.01 model units do not fix a direction. */
constexpr double kLinePtsMinDistSq = 0.0001;

/* ptTowardsAtDist nudges coinciding points apart by this much in x and y, so that a direction
   exists; twice the general tolerance, so the nudged points no longer count as equal. */
constexpr double kCoincideNudge = 0.0002;

/* Probe length: how far the side and turn tests step along a line to get a second point.
   One centimetre in model units; any length well above kGeomTol gives the same answers. */
constexpr double kProbeStep = (double)kModelUnitsPerCm;

/* ---- Picking ---- */

/* A click picks an object within 6 window pixels: squared model distances are compared with
   kPickPixelsSq / zoom^2 and plain ones with kPickPixels / zoom. */
constexpr double kPickPixels = 6.0;
constexpr double kPickPixelsSq = kPickPixels * kPickPixels;
/* The finer edge test within one pattern: half a pixel, squared, divided by zoom^2 likewise. */
constexpr double kPatEdgePixelsSq = 0.25;
/* findVertexNearPt and findNodeNearPt-style lookups of a vertex at a known position: half a
   model unit, squared, at every zoom. */
constexpr double kSamePointSq = 0.25;
/* Images are hit within this many model units of their rectangle, at every zoom. */
constexpr double kImageHitTol = 6.0;
/* How far edgeEndDirPoint and intsctSegWithEdge step along a direction, in model units: one
   centimetre. */
constexpr double kDirStep = 5.0;

/* ---- Splines ---- */

/* Standard bounds of the adaptive polyline: a chord is kept when its squared length is at most
   1.5 (about 1.2 model units) or when the curve's midpoint lies within the flatness band (the
   cross product of the chord with the midpoint, chord length times distance, below 0.5). Fine
   enough for drawing at zoom 1, coarse enough to keep outlines small. */
constexpr double kFlattenTolLen = 1.5;
constexpr double kFlattenTolFlat = 0.5;

/* Points of the uniform polyline per span, for a record when it is made. */
constexpr int kSplineDefaultRes = 7;

/* A control polygon counts as the curve when every three consecutive points are collinear
   within this cross product: the same band as the flattening. */
constexpr double kCtrlPolyFlatTol = 0.5;

/* End control points closer than this squared distance are a coincident pair (the doubled end
   of the plain end condition) and are moved together. */
constexpr double kCoincidentCtrlSq = 1e-6;

/* The tangent at an end uses the next control point pair when the end pair is closer than this
   squared distance (0.25 model units). */
constexpr double kEndPairSq = 0.0625;

/* A derivative whose squared length is below this does not give a tangent direction. */
constexpr double kTinyDerivSq = 0.01;

/* Point inversion: the squared distance at which the search stops (0.25 model units), and the
   cosine below which the difference vector counts as perpendicular to the curve (sine of one
   degree). Every caller uses these two. */
constexpr double kProjectDistSq = 0.0625;
constexpr double kProjectCos = 0.0174524064;

/* Splitting snaps a parameter to a knot within this distance in parameter units. */
constexpr double kSplitKnotSnap = 0.01;

/* A point within this squared distance of a node (0.5 model units) is at the node: editing
   inserts nothing there and snaps the parameter onto the node's knot. */
constexpr double kAtNodeSq = 0.25;

/* ---- Least-squares fitting ---- */

/* Knots and parameters within this of each other count as equal (rounding of sums of knots). */
constexpr double kFitKnotEq = 1e-14;
/* Relative step (at least this much absolutely) by which a parameter at the top of the range is
   moved inside it, so that its basis row is not all zero. */
constexpr double kFitRangeEps = 1e-13;
/* A knot difference below this contributes 0 to the basis recursion instead of a division. */
constexpr double kFitKnotDiffMin = 1e-20;
/* Added to every chord of the chord-length parameters, so that repeated samples still give
   increasing parameters. */
constexpr double kFitChordMin = 1e-14;
/* A fitting system whose smallest to largest singular value ratio is below this is singular. */
constexpr double kFitSingularRatio = 1e-14;
/* Two splines can be compared only when their parameter ranges agree within this at both ends. */
constexpr double kSplineRangeMatch = 0.0001;

#endif
