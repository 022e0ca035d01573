/*
 * notchgrade.h: grading the notches of an imported pattern by their distance along the outline.
 *
 * A notch that sits on a run of curve points (the graded curve points of a LECTRA file, or the
 * vertices an IBA or VET import marked) would drift off the curve in other sizes if it kept
 * deltas of its own. Instead it gets a distance rule: in every size it lies at the distance
 * along the outline from the vertex that starts its run which it has in that size of the
 * outline without the notches.
 *
 * Owns gradeNotchesByDistance and the run mark kVFlagNotchRunMark. The rules are
 * patmodel/grule.h's, the graded outlines patmodel/gradedbound.h's.
 */
#ifndef VESTAMO_DESIGN_EXCHANGE_NOTCHGRADE_H
#define VESTAMO_DESIGN_EXCHANGE_NOTCHGRADE_H

#include <stdint.h>

struct PatRec;

/* The mark an IBA or VET import leaves on a vertex whose notch is graded by distance (mode 1);
   the grading clears it. */
enum { kVFlagNotchRunMark = 0x4000 };

/* Mode 0: the notches between graded curve points (kVFlagGradedCurvePt, which is cleared);
   mode 1: the vertices with kVFlagNotchRunMark. Each such vertex whose run reaches more than
   one vertex away gets a distance rule from the vertex where its run starts, when every size
   gives a distance. 1 when some vertex was given one, 0 when none was (nothing to do, or memory
   short: the pattern keeps its rules). */
int gradeNotchesByDistance(PatRec **pat, int mode);

#endif
