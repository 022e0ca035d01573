/*
 * patxform.h: rigid transformations of whole patterns with everything attached to them:
 * flipping about the vertical or horizontal line through a pattern's centre, rotating about a
 * centre, mirroring about any line (a rotation, a flip and the rotation back, then a move).
 *
 * Geometry lies in pattern coordinates; linked copies, annotations and images lie in document
 * coordinates (pattern coordinates plus pendingOffset), so every step that carries a dependant
 * along shifts its axis or centre by the difference of the two pending translations.
 *
 * A flip mirrors every node, edge, inner point and grain-line point, then replaces the outline
 * (and the cut line) by its reversed copy, because a mirrored ring runs the other way round.
 * The reversed copies are made before any coordinate changes, so a failed allocation leaves
 * the pattern as it was. Attached annotations get their new rotated pictures before anything
 * changes too; rotating the geometry allocates nothing.
 *
 * Neither flips nor rotations rebuild regions or graded outlines: their callers do
 * (addPatFamilyRotation with its refresh flag, or the post-edit refresh). A hidden pattern is
 * left alone by every operation here.
 *
 * Owns these operations and the accumulated rotation of PatRec. The per-node flips and turns
 * are geometry/nodexform.h's; runs of outlines are outlinerun.h's; joins and unfolds patjoin.h's.
 */
#ifndef VESTAMO_PATMODEL_PATXFORM_H
#define VESTAMO_PATMODEL_PATXFORM_H

#include "geometry/dpoint.h"

struct PatRec;

/* ---- Flips (mode 1: x := s - x, about a vertical line; mode 2: y := s - y) ---- */
/* The pattern with its family about the line through the centre of its region's bounds (the
   region is built first when it has none). 1, or 0 for a nil or hidden pattern, a bad mode or
   when memory is short (nothing changed then). */
int flipPat(PatRec **pat, int mode);
/* The work of flipPat with the axis value s (twice the centre coordinate): the pattern, its
   linked copies (each about the same line in document coordinates), annotations and images. */
int flipPatFamily(PatRec **pat, double s, int mode);
/* The geometry of one pattern: grain line, vertices, spline edges, inner points, the outline
   reversed with its dimensions and split references, the cut line likewise, the accumulated
   rotation mirrored. 0 when memory is short, with nothing changed. */
int flipPatGeometry(PatRec **pat, double s, int mode);

/* ---- Rotations ---- */
/* Whether the rotation (c, s) is the identity, within the geometry tolerance. */
bool isIdentityRotation(double c, double s);
/* About centre by (cosA, sinA) with the family and the attached annotations; nothing unless
   -1 <= cosA < 1 (the identity and invalid cosines are ignored). The accumulated rotation is
   the caller's (addPatRotation). 1, or 0 when an annotation's rotated picture cannot be made
   (nothing changed then). */
int rotatePat(PatRec **pat, DPoint centre, double cosA, double sinA);
/* One pattern's vertices, inner points, spline edges, grain line, grade rules and cut line;
   marks the region stale. */
void rotatePatGeometry(PatRec **pat, DPoint centre, double cosA, double sinA);
/* Composes (cosA, sinA) into the accumulated rotation; an identity one is replaced. Not
   renormalised. */
void addPatRotation(PatRec **pat, double cosA, double sinA);
/* addPatRotation on the pattern and its copies; with refresh, their regions rebuilt. */
void addPatFamilyRotation(PatRec **pat, double cosA, double sinA, int refresh);
/* Turns the pattern back about centre by (cosA, sinA) (rotatePat): a pattern marked mirrored is
   flipped back (about a horizontal line when the document's grain axis is x, else a vertical
   one), loses the mark, and the turn's sine is negated; the turn is then composed into the
   accumulated rotation of the pattern and its copies (regions rebuilt) and the grain line is
   computed again. 1, or 0 as rotatePat (nothing changed then). */
int rotatePatBack(PatRec **pat, DPoint centre, double cosA, double sinA);

/* ---- Mirrors about a line ---- */
/* Mirrors the pattern about the line with unit normal (a, b) through the centre of its
   region's bounds; unused is not read. The region is not rebuilt, so movePatToMirrorLine reads
   the same centre. 1, or 0 as flipPat. */
int mirrorPatAbout(PatRec **pat, double a, double b, double unused);
/* After mirrorPatAbout with the same (a, b): moves the family so that, together, the two
   mirror it about a*x + b*y + d = 0 in pattern coordinates. */
void movePatToMirrorLine(PatRec **pat, double a, double b, double d);  /* mirrorPatPosition */

/* ---- Rules that annotations and images follow ---- */
/* The rotation (cosine, sine) of an annotation flipped in mode 1 or 2: a rotation within
   0.0001 of an axis angle keeps or exchanges its axis (0/180 stay in mode 1, 90/270 swap),
   any other has its sine (mode 1) or cosine (mode 2) negated. */
void flipAnnotRotation(int mode, double *cosA, double *sinA);
/* An annotation's rotation (ca, sa) after a turn by (cosA, sinA): the turn itself when the
   annotation was unrotated, else the composition. */
void turnAnnotRotation(double cosA, double sinA, double *ca, double *sa);
/* An image's angle in degrees after a turn by (cosA, sinA): acos of the cosine added (negated
   for a negative sine), 360 taken off once when the sum exceeds 360. */
double turnImageAngle(double angle, double cosA, double sinA);

#endif
