/*
 * pattexts.h: the texts drawn around the centre of a pattern (its name, its modification date
 * and time, a size label) and its grain line.
 *
 * drawPat draws them last, with the origin at the pattern's position; the tools erase them
 * before a pattern moves. The labels are never drawn for linked copies, for mirror images or
 * while the moved selection is drawn as feedback. Labels are in the label font at the large
 * size, centred on the centre of the pattern's region lifted by 3 model units.
 *
 * Owns these routines and gChangedSince.
 */
#ifndef VESTAMO_OUTPUT_DRAW_PATTEXTS_H
#define VESTAMO_OUTPUT_DRAW_PATTEXTS_H

#include <stdint.h>

#include "platform/toolbox/types.h"

struct PatRec;

/* With the recent-only option, date labels are shown for patterns changed at or after this
   (platform seconds); set by the display command. The drawing calls it changedSince. */
extern uint32_t gChangedSince;

void drawPatTexts(PatRec **pat);
void erasePatTexts(PatRec **pat);
void drawPatName(PatRec **pat);
void drawPatDateLabel(PatRec **pat);
void drawPatSizeLabel(PatRec **pat);
void erasePatName(PatRec **pat);
void erasePatDateLabel(PatRec **pat);
void erasePatSizeLabel(PatRec **pat);
void drawGrainLine(PatRec **pat);
void eraseGrainLine(PatRec **pat);
void drawGrainLineAtPos(PatRec **pat);   /* moves the origin to the pattern's position */
/* The window point the labels are centred on. */
Point patTextCentre(PatRec **pat);

#endif
