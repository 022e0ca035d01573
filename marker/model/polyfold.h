/*
 * polyfold.h: a closed piece polygon split along an axis-parallel fold line into its two halves,
 * the outlines of a piece cut on the fold. Where the line meets the outline is found by casting
 * the reporting ray probes (rayprobe.h) along it from both ends; each half runs from the one
 * crossing along the fold line to the other and back round the outline.
 *
 * The halves keep the marks, angles, concavity and vertex numbers of the vertices they take; the
 * fold points are marked as kept vertices. A notch on a vertex the line passes through goes to
 * both halves.
 */
#ifndef VESTAMO_MARKER_MODEL_POLYFOLD_H
#define VESTAMO_MARKER_MODEL_POLYFOLD_H

struct PiecePolyRec;

/* Folds along x = f (vertical) or y = f; low and high are positions on the fold line before
   and beyond the polygon's extent. Gives the half that starts at the crossing found from low
   and stores the other through second; nil with second nil when memory is short, or after the
   internal message "Geometry problem - cannot fold" when the line does not cross the outline
   on two different edges. */
PiecePolyRec *foldPoly(const PiecePolyRec *poly, double f, double low, double high, int vertical,
                       PiecePolyRec **second);

#endif
