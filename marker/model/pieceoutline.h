/*
 * pieceoutline.h: the piece outline record, everything placement, drawing and output need of one
 * piece entry in one orientation: the main polygon (buffered when the piece has a spacing
 * buffer), the unbuffered sew polygon, box, region, label spot, grain line, inner points, inner
 * polygons, annotations and matching records. Coordinates are marker units relative to the
 * piece's reference point.
 *
 * The document's outline list owns the record handles; freeOutlineData empties a record (its
 * block shrinks to nothing) and leaves the handle listed, so "holds data" means a block that is
 * not empty.
 *
 * Owns PieceOutlineRec, its release and its measures; the transforms are in outlinexform.h.
 */
#ifndef VESTAMO_MARKER_MODEL_PIECEOUTLINE_H
#define VESTAMO_MARKER_MODEL_PIECEOUTLINE_H

#include <stdint.h>

#include "geometry/dpoint.h"
#include "platform/toolbox/polygons.h"
#include "platform/toolbox/regions.h"
#include "platform/toolbox/types.h"

struct PiecePolyRec;
struct AttachLinkRec;
struct MatchLinkRec;

/* Bits of PieceOutlineRec.flags */
enum {
  kOutlineDrawStale = 0x01,     /* the drawing polygons must be remade */
  kOutlineLabelStale = 0x02,    /* the label position must be recomputed */
  kOutlineCutLineLinks = 0x04,  /* the inner polygon links hold the cut line */
  kOutlineLabelHalf = 0x08,
  kOutlineLabelQuarter = 0x10,
  kOutlineLabelTurned = 0x20,
  kOutlineOwnGrain = 0x40       /* the pattern has its own grain line */
};

struct InnerPointRec {
  uint8_t kind;                 /* 1, 2 or 3 */
  DPoint pos;
  DPoint second;
};

struct PieceOutlineRec {
  uint8_t flags;                /* kOutline... bits */
  PiecePolyRec *main;           /* buffered outline, or the outline */
  PolyHandle mainDraw;          /* main in window coordinates, or nil */
  PiecePolyRec *sew;            /* the unbuffered outline when main is buffered, else nil */
  PolyHandle sewDraw;
  double box[4];                /* minimum x, minimum y, maximum x, maximum y of main */
  RgnHandle region;
  DPoint labelSpot;
  DPoint origin;
  DPoint grain[3];
  int32_t innerCount;
  Handle innerPoints;           /* innerCount InnerPointRecs, or nil */
  Handle bumpInfo;              /* vertex bump information of main */
  Handle sewBumpInfo;           /* of sew, or nil */
  int32_t index;                /* -1 until the document lists the record */
  AttachLinkRec *innerLinks;    /* objects are PiecePolyRecs */
  AttachLinkRec *annotLinks;    /* objects are annotation copies */
  int32_t matchCount;
  MatchLinkRec *matches;        /* pointer block of matchCount records */
  PiecePolyRec *cutPoly;        /* the cutter's polygon of main or sew with the shaped notches
                                   built in, while a cut file is written; nil otherwise. Never
                                   copied; freed with the record */
};

/* A cleared record with index -1; nil when memory is short. */
PieceOutlineRec **newEmptyPieceOutline(void);
/* The record's outer polygon recorded as its platform region (one it had is freed): 1, or 0
   when memory is short or the record has no outer polygon. */
int makeOutlineRegion(PieceOutlineRec **rec);
/* The record holds data (its block is not empty). */
bool outlineHoldsData(PieceOutlineRec **rec);
/* Frees the contents and empties the block: 1, or 0 for nil or an empty record. */
int freeOutlineData(PieceOutlineRec **rec);

/* Frees the parts of a record (any may be nil): used by the release and by the builders when
   they fail. */
void releaseOutlineParts(PiecePolyRec *main, PiecePolyRec *sew, Handle innerPoints,
                         Handle bumpInfo, Handle sewBumpInfo, MatchLinkRec *matches,
                         RgnHandle region, AttachLinkRec *innerLinks, AttachLinkRec *annotLinks);

/* Area (square centimetres, positive for a counter-clockwise outline) and perimeter
   (centimetres) of the sew polygon when there is one, else of the main polygon; the third value
   is always 0. 1, or 0 with all three 0 for nil or an empty record. */
int outlineMeasures(PieceOutlineRec **rec, double *area, double *perimeter, double *third);
/* An independent copy (polygons, inner points, matching records, region, inner polygons and
   annotation copies; bump information made anew), drawing polygons left to be made; nil with
   nothing left behind when memory is short. */
PieceOutlineRec **copyPieceOutline(PieceOutlineRec **rec);
/* The main polygon in window coordinates, remade (with the sew one) when marked stale. */
PolyHandle getOutlineDrawPoly(PieceOutlineRec **rec);
/* a when b's area is smaller than a's, else b. */
PieceOutlineRec **largerOutline(PieceOutlineRec **a, PieceOutlineRec **b);
/* The point (relative to the reference) strictly inside the main polygon. */
bool isPointInOutline(DPoint p, PieceOutlineRec **rec);

#endif
