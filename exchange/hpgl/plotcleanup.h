/*
 * plotcleanup.h: the steps that rebuild a plot's structure from its strokes in the current
 * document: notches from spikes, small marks and end stubs, frames, inner patterns linked to
 * their piece, spline curves from runs of nearly straight vertices, and annotations from the
 * plot's labels.
 *
 * The steps read and write three scratch words of each pattern's import information block
 * (patattrs.h, made on first use; the import frees it): the frame flag (isFrame), the inner
 * level (containment: 0 free, 1 inside another pattern, 2 linked to its piece) and the mark kind
 * (values[0]: 0 none, 1 slit mark, 2 V mark). Lengths are model units; the marks look for
 * edges within 6 / 9 model units (six pixels at the zoom 9), whatever the view shows.
 *
 *   spikes      an outline vertex whose neighbours lie within 0.5 of each other (the pen went
 *               out and back) gives its predecessor a notch pointing at it; it and its
 *               successor go
 *   marks       an open two-point stroke at most 2 long (a slit) with one end on a piece's edge
 *               and the other inside it, or an open three-point V (legs equal within 0.01, at
 *               most 2) with its tip inside and both ends on the edge, becomes a notch of that
 *               edge (at the V's opening's middle) pointing to the inner end or the tip; a mark
 *               that finds no piece stays a pattern
 *   end stubs   an open outline's first or last straight edge shorter than 1.01 that meets the
 *               next edge at an angle whose cosine lies strictly between -0.87 and 0.87 becomes
 *               a notch of the vertex behind it
 *   frames      a four-vertex pattern covering 99 % of the drawing's box both ways
 *   inner       a pattern inside a closed piece that is no frame becomes its linked copy (the
 *               first such piece in list order); a pattern inside an open pattern only stays;
 *               in mode 1 with a garment, the piece takes the name that carries the garment's
 *               style name
 *   curves      runs of vertices straighter than about 172 degrees become spline edges, each
 *               within the clean-up's tolerance of the strokes it replaces
 *   labels      each text label an annotation at its place, of its height, turned by its
 *               direction
 *
 * Each step records its name in the command trace (cmdtrace.h) as it starts.
 *
 * Owns nothing.
 */
#ifndef VESTAMO_EXCHANGE_HPGL_PLOTCLEANUP_H
#define VESTAMO_EXCHANGE_HPGL_PLOTCLEANUP_H

struct HpglPlotRec;
struct PatRec;

/* The clean-up's tolerance, squared: near vertices within it merge, and no curve the clean-up
   makes leaves the strokes by more than it. */
constexpr double kHpglCleanupTolSq = 0.25;

void convertSpikesToNotches(void);
void convertMarkPatsToNotches(void);
void convertEndStubsAll(void);
int markFramePats(void);            /* 1 when a frame was found */
void linkInnerPats(int mode);       /* 0 for the HP-GL import, 1 for the DXF import */
void smoothAllPats(void);
/* One pattern's step of smoothAllPats: its nearly straight runs become spline edges, except
   where a spline would leave the strokes by more than the clean-up's tolerance. */
void smoothFlatVertices(PatRec **pat);
int labelsToAnnots(const HpglPlotRec *record);  /* the number of annotations made */

#endif
