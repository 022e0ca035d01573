/*
 * plotitems.h: plot items, the private copies of the patterns an emission writes.
 *
 * Before anything is written the emission turns every pattern it outputs into one item per
 * selected size: the outline in that size (or its cut line), with the notch shapes cut in,
 * the inner points with the dart holes set back, the other of sew line and cut line, the
 * region the outline covers and the texts of the label. The items of one page loop stand in
 * gPlotItems, ordered along the page-advance direction. Building an item leaves the pattern as
 * it was: its rings are only copied, and a ring exchange made for the grading is undone.
 *
 * Invariants:
 *   1. An item owns its rings, texts and region; nothing in the document points at them.
 *   2. gPlotItems is ordered by plotItemKey, items with equal keys in the order of insertion.
 *
 * Owns PlotItemRec, gPlotItems, gCutOutline and the label placements of an emission.
 */
#ifndef VESTAMO_OUTPUT_PLOT_PLOTITEMS_H
#define VESTAMO_OUTPUT_PLOT_PLOTITEMS_H

#include <stdint.h>

#include "geometry/dpoint.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/types.h"

struct PatRec;
struct VertexRec;

/* Bits of the item's copies of the pattern's flag bytes that the output reads */
enum {
  kItemDerivesCut = 0x80,     /* flags3: the cut line is derived from the graded sew line */
  kItemCopyOutlinePen = 0x10, /* flags2 of a linked copy: outline with tool 2, else tool 1 */
  kItemCopyMarksPen = 0x20,   /*   outline-point marks with tool 2 */
  kItemCopyMarksCut = 0x40,   /*   outline-point marks with tool 1 */
  kItemDartPiece = 0x01,      /* flags4: a temporary dart piece */
  kItemLabelTurned = 0x20,    /* flags4: the label is turned */
  kItemLabelAlongGrain = 0x80 /* flags4: the label runs along the grain line */
};

/* Reduced label sizes (PlotItemRec.labelScale), as the label placement fitted them */
enum { kLabelFull = 0, kLabelHalf = 1, kLabelQuarter = 2 };

struct PlotItemRec {
  uint8_t flags0, flags1, flags2, flags3; /* the pattern's status, attrs, seamMode, upkeep;
                                             flags3 with kItemDerivesCut as built */
  uint32_t flags4;            /* the pattern's options */
  VertexRec *outline;         /* the ring written: graded, cut line or sew line, notches cut */
  VertexRec *inner;           /* the inner points (vertices only), dart holes set back */
  VertexRec *secondLine;      /* the other of sew line and cut line, graded; or nil */
  VertexRec *refPoint;        /* the copy of the reference point in inner, or nil */
  RgnHandle region;           /* the outline's area at zoom 1, pattern coordinates */
  DPoint offset;              /* the pattern's pending translation */
  DPoint grainStart, grainEnd, grainArrow;
  DPoint labelPos;            /* where the label block starts */
  uint8_t labelPlaced;        /* 1 when the label placement gave labelPos */
  uint8_t labelScale;         /* kLabelFull, kLabelHalf or kLabelQuarter */
  char *name;                 /* the pattern's name */
  char *sizeText;             /* the size label line, maybe empty */
  uint8_t firstSize;          /* the item belongs to the first size of a together-emission */
  PatRec **pattern;           /* the pattern the item was made from */
  PlotItemRec **next;
};

typedef PlotItemRec **PlotItemHandle;

extern PlotItemRec **gPlotItems; /* the items of the current page loop */
extern uint8_t gCutOutline;      /* the item being built writes the pattern's cut line */

/* Results of makePlotItem */
enum { kItemMade = 1, kItemNoMemory = 0, kItemSizeMissing = -1, kItemSizeMismatch = -2 };

/* The item of pat in the size called sizeName at position i of the selection; firstSize says
   the item belongs to the first selected size of a together-emission. kItemMade with the item
   in *item; kItemSizeMissing when pat has no size of that name, kItemSizeMismatch when the name
   stands at another index than i, kItemNoMemory when memory ran out (gMemFailed set). The
   pattern is as it was on every path. */
int makePlotItem(PatRec **pat, const char *sizeName, int32_t i, uint8_t firstSize,
                 PlotItemRec ***item);
/* Inserts item into gPlotItems before the first item it precedes. */
void insertPlotItem(PlotItemRec **item);
/* Whether a goes before b on the page: a's key is strictly less than b's, so items of equal
   keys keep the order they were made in. */
bool plotItemPrecedes(PlotItemRec **a, PlotItemRec **b);
/* The item's place along the page-advance direction: the lower corner of its region's box
   plus its offset, x when gOrientAlongX is set, else y. */
double plotItemKey(PlotItemRec **item);
/* Frees every item of the list from first on; nil does nothing. */
void disposePlotItems(PlotItemRec **first);

/* ---- The steps of makePlotItem ---- */
/* A copy of the ring the item writes for size s of base b (derive: the cut line is derived
   from the graded sew line); sets gCutOutline. *source gives the pattern ring copied. */
VertexRec *copyOutlineForPlot(PatRec **pat, int32_t s, int32_t b, int derive,
                              VertexRec **source);
/* The other of sew line and cut line in size s, for the dashed second line; nil when the
   pattern has none. *failed is set when memory ran out. */
VertexRec *makeSecondLineForPlot(PatRec **pat, int32_t s, int32_t b, int derive, int *failed);
/* The temporary dart pieces of pat on the graded rings of size s (the pattern's own darts in
   its base size b). */
void addDartPiecesForPlot(PatRec **pat, VertexRec *outline, VertexRec *inner, int32_t s,
                          int32_t b);
/* The outline with the notch shapes cut in: the ring itself when nothing is cut, a new ring
   (the old one freed) when shapes were cut, nil when memory ran out (the old one is freed). */
VertexRec *cutNotchesForPlot(VertexRec *outline, uint8_t option, int32_t style);
/* Moves each dart apex of the inner copy distance cm toward the dart's middle point in size s;
   a second dart at the same apex adds a point. 0 when memory ran out. */
int setBackDartHoles(PatRec **pat, VertexRec *inner, int32_t s, double distance);

/* ---- Label placements of an emission ---- */
/* Remembers where the label of pat goes (scale kLabel...); 0 when memory ran out. */
int recordPlotLabel(PatRec **pat, DPoint pos, uint8_t scale);
/* 1 with the placement of pat when one was recorded. */
int findPlotLabel(PatRec **pat, DPoint *pos, uint8_t *scale);
void clearPlotLabels(void);

#endif
