/*
 * digitpat.h: making a pattern of the current document from the digitized record
 * (digitwork.h), taking the pattern just made back into digitizing, and abandoning the data.
 *
 * finishDigitPat makes the outline through the outline points (counter-clockwise), the notch
 * points with their digitized or default directions, a spline edge over every run of notches,
 * the inner points, the grade rules from the grade points (deltas in grade units: a fifth of the
 * model differences) and the pattern's rotation from the direction line. The context remembers
 * the id of the pattern it made: reopenDigitPat deletes that pattern and no other, and after an
 * abandon (nothing made) it deletes nothing.
 *
 * Owns these routines; the record is digitwork.h's, the context digitmode.h's.
 */
#ifndef VESTAMO_DESIGN_GARMENTS_DIGITPAT_H
#define VESTAMO_DESIGN_GARMENTS_DIGITPAT_H

#include <stdint.h>

#include "platform/toolbox/types.h"

struct PatRec;

/* 1 when a pattern was made (the context's finished flag is then set). */
int finishDigitPat(Boolean open);
/* Takes the pattern made last back into digitizing; 1 when it did. */
int reopenDigitPat(void);
/* 1 when the data were thrown away. */
int abandonDigitPat(void);
/* finishDigitPat for a closed outline when data are pending (tried then set), else 0. */
int closePendingDigitPat(Boolean *tried);

/* The steps of finishDigitPat on the document's newest pattern. */
void addDigitInnerPoints(PatRec **pat);
void setDigitGrainLine(PatRec **pat);
int gradeDigitVertices(PatRec **pat);
void makeDigitCurves(PatRec **pat, Boolean open);
/* The pattern's recorded rotation from the line from -> to, against the document's grain
   axis; 1. */
int setPatRotationFromLine(PatRec **pat, double fromX, double fromY, double toX, double toY);

#endif
