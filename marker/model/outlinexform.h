/*
 * outlinexform.h: outline records made from an existing one: turned by any angle or a half turn
 * about the middle of its box (in the shrunk frame when the fabric shrinks), mirrored across the
 * middle of its box, moved in place, or folded along an axis-parallel line into the two halves
 * of a piece cut on the fold.
 *
 * Every transform but the move builds a complete new record (polygons with fresh concavity and
 * bump information, region, box, label spot, origin, grain points, inner points, inner polygons,
 * annotations, matching records) and leaves the source untouched; on any failure everything
 * built so far is released and nil given. The per-polygon, per-point and per-annotation
 * operations they combine are in polyxform.h, pointxform.h, annotxform.h and polyfold.h.
 *
 * Owns these record-level builders and the inner-link helpers they use.
 */
#ifndef VESTAMO_MARKER_MODEL_OUTLINEXFORM_H
#define VESTAMO_MARKER_MODEL_OUTLINEXFORM_H

#include <stdint.h>

struct PieceOutlineRec;
struct PiecePolyRec;
struct AttachLinkRec;
struct AnnotRec;
struct MatchLinkRec;

/* The record turned by (cos, sin) about the middle of its box; a half turn (cos -1, sin 0)
   keeps the box. Nil when anything cannot be made. */
PieceOutlineRec **rotatePieceOutline(PieceOutlineRec **rec, double cosA, double sinA);
/* The record mirrored about the middle of its box: axis 1 mirrors x (x -> minx + maxx - x),
   axis 0 mirrors y. Nil when anything cannot be made or the axis is neither. */
PieceOutlineRec **mirrorPieceOutline(PieceOutlineRec **rec, int axis);
/* Moves the record in place by (dx, dy). */
void translatePieceOutline(PieceOutlineRec **rec, double dx, double dy);

/* Folds the record along the middle of its (sew polygon's) box, or at its minimum plus offset
   when useOffset is set: axis 0 folds along a horizontal line, axis 1 along a vertical one.
   The half of smaller coordinates along the fold axis is stored through firstHalf, the other
   one returned. Codes 7, 8, 11 and 12 swap the grain points 1 and 2 of both halves;
   partnerSame tells that the entry's partner is the entry after it. Nil with *firstHalf nil
   when either half cannot be made. */
PieceOutlineRec **makeFoldedPoly(PieceOutlineRec **rec, PieceOutlineRec ***firstHalf, int axis,
                                 int useOffset, int32_t code, int partnerSame, double offset);

/* The inner polygons and annotations of rec, each turned, mirrored or moved as the main
   polygon is (the turn and mirror parameters of xformcontext.h set first). The new chains are
   built by pushing, so their order is reversed. 0 with both chains nil when memory is short. */
int rotateOutlineLinks(PieceOutlineRec **rec, int halfTurn, int shrunk,
                       AttachLinkRec **innerLinks, AttachLinkRec **annotLinks);
int mirrorOutlineLinks(PieceOutlineRec **rec, int axis, AttachLinkRec **innerLinks,
                       AttachLinkRec **annotLinks);
void translateOutlineLinks(PieceOutlineRec **rec, double dx, double dy);

/* The inner polygons and annotations of rec shared out to the halves of a fold at f: a closed
   inner polygon across the fold is folded itself, anything else goes whole to one side. 0 with
   all four chains nil when memory is short or a fold fails. */
int splitOutlineLinksByFold(PieceOutlineRec **rec, double f, int axis, int partnerSame,
                            AttachLinkRec **innerA, AttachLinkRec **annotA,
                            AttachLinkRec **innerB, AttachLinkRec **annotB);
/* Copies of the matching records below f along the fold axis into A, the others into B; 0
   with both nil when memory is short. */
int splitMatchRecordsByFold(PieceOutlineRec **rec, double f, int axis, int32_t *countA,
                            MatchLinkRec **recordsA, int32_t *countB, MatchLinkRec **recordsB);
/* 1 (half A) when more of points 0..n-1 lie below f along the fold axis (y for axis 0, x for
   axis 1) than not, else 2. */
int polySideOfFold(const PiecePolyRec *poly, double f, int axis);
/* The same for the four corners of the annotation's text rectangle. */
int annotSideOfFold(const AnnotRec *annot, double f, int axis);

#endif
