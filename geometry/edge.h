/*
 * edge.h: the edge record of boundary rings and the operations on single edges.
 *
 * An EdgeRec runs from one vertex of a ring to the next. A straight edge carries nothing more;
 * a spline edge owns a SplineRec block (newEdgeSpline) and its per-node grade rules.
 *
 * Owns EdgeRec. The spline record is in spline.h, spline grade rules in the pattern model.
 */
#ifndef VESTAMO_GEOMETRY_EDGE_H
#define VESTAMO_GEOMETRY_EDGE_H

#include <stdint.h>

struct VertexRec;
struct PatRec;
struct SplineRec;

/* Curve types */
enum { kCurveLine = 1, kCurveSpline = 4 };

/* Bits of EdgeRec.flags */
enum {
  kEFlagHidden = 0x0004,      /* an edge that a split replaced */
  kEFlagSeamInvalid = 0x0004, /* on an offset ring while the cut line is built: the edge has no
                                 sew edge, runs against it, or leads into a part cut away */
  kEFlagSplitLine = 0x0010,   /* element of a split line; on a cut line, an offset spline that
                                 still has to be freed of loops */
  kEFlagReverseMark = 0x2000  /* a mark that survives copying in reverse */
};

/* Bits of EdgeRec.edgeFlags */
enum {
  kEdgeGap = 0x01,       /* the closing edge of an open outline */
  kEdgeSplitMark = 0x02  /* a mark that splits and merges of edges carry over */
};

struct EdgeRec {
  uint16_t flags;          /* kEFlag... bits */
  int32_t curveType;       /* kCurveLine or kCurveSpline; a new edge is straight */
  SplineRec *spline;       /* the edge's own spline when curveType is kCurveSpline, else nil */
  VertexRec *end;          /* the vertex the edge runs to */
  VertexRec *start;        /* the vertex the edge runs from */
  EdgeRec *next;           /* the edge that leaves end */
  EdgeRec *prev;           /* the edge that enters start */
  uint8_t edgeFlags;       /* kEdgeGap, kEdgeSplitMark */
  double seamWidth;        /* seam width the current cut line already reflects */
  double ringSeamWidth;    /* seam width to apply, set by the user's commands */
  PatRec **owner;          /* the owning pattern */
  void *splineGRules;      /* the spline's per-node grade rules, nil when none */
};

/* ---- Making and freeing ---- */
EdgeRec *newEdge(void);                 /* zero-filled, straight; nil on failure */
SplineRec *newEdgeSpline(void);         /* zero-filled spline block; nil on failure */
void disposeEdgeCurve(EdgeRec *e);      /* frees the curve, keeps curveType; nil does nothing */
void disposeEdge(EdgeRec *e);           /* spline grade rules, curve, edge; nil does nothing */
/* Makes e the edge from `from` to `to`, and them neighbours through it. */
void joinByEdge(VertexRec *from, VertexRec *to, EdgeRec *e);

/* ---- Copying ---- */
/* Curve (deep), curve type, seam widths, flags and edgeFlags. A nil src does nothing and gives
   1. When the spline cannot be copied dst becomes straight and the result is 0. */
int copyEdge(const EdgeRec *src, EdgeRec *dst);
/* As copyEdge with the spline running the other way; of src's flags only kEFlagReverseMark
   is added to dst's own. */
int copyEdgeReversed(const EdgeRec *src, EdgeRec *dst);
/* For kCurveSpline the spline copy forward or reversed; other types succeed without copying. */
int copyEdgeCurve(int32_t curveType, const SplineRec *src, SplineRec *dst);
int copyEdgeCurveReversed(int32_t curveType, const SplineRec *src, SplineRec *dst);

#endif
