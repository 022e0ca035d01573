/*
 * orientation.h: the stored orientation of patterns: turning the selected patterns back to the
 * orientation they were made in, accepting the present one as the new original, and the
 * centre that those turns use.
 *
 * Every pattern keeps the rotation applied to it since it was made (PatRec.rotCos, rotSin;
 * identity 1 and 0) and, in kUpkeepMirrored, whether it was flipped since then. Turning back
 * rotates by the inverse of that rotation and, for a flipped pattern, flips it once more about
 * the axis across the document's grain direction (the flip of patxform.h keeps the stored
 * rotation consistent with the mirrored geometry), so that the pattern ends unrotated and
 * unflipped. Everything works on gCurPatDoc, selection 1, and leaves hidden patterns alone.
 *
 * The model has no picture patterns yet, so every pattern is turned about the centre of its
 * region's box.
 *
 * Owns these routines. The flips and turns themselves are patmodel/patxform.h's.
 */
#ifndef VESTAMO_STORAGE_COMMANDS_ORIENTATION_H
#define VESTAMO_STORAGE_COMMANDS_ORIENTATION_H

#include "geometry/dpoint.h"

struct PatRec;

/* The entry of the message list asked before a reset that would misplace shrinkage. */
enum { kQuestionResetShrunk = 85 };

/* The centre of the pattern's region box, in pattern coordinates (the region is rebuilt first
   when it is missing or stale); 0 when the pattern has no outline to build one from. */
int getPatRotationCenter(PatRec **pat, DPoint *center);
/* Rotates the pattern with its attachments about center; a flipped pattern is flipped back
   and its mark cleared, the turn then counting mirrored. The turn is added to the stored
   rotation and the grain line recomputed. */
void rotatePatAbout(PatRec **pat, DPoint center, double cosA, double sinA);
/* rotatePatAbout with the pattern's centre and the inverse of its stored rotation. */
void rotatePatBackAboutCenter(PatRec **pat);
/* The stored rotation becomes the identity and the flipped mark is cleared; the grain line is
   recomputed as if the user had not fixed it (options 0x40 kept). */
void clearPatRotation(PatRec **pat);
/* Makes the pattern's present orientation its original one: the pattern and its linked copies
   lose their stored rotation and flipped mark. Without shrinkage no point moves. A shrunk
   pattern keeps its orientation and is shrunk along the document's axes afterwards: its
   shrinkage is taken out in the old reference orientation and put in again in the new one
   (through gSetPatShrinkageHook). */
void unrotatePat(PatRec **pat);

/* Replaces a pattern's shrinkage percentages (setPatShrinkage of the edit commands, which
   install it at start-up): the old ones taken out, the new ones put in; 1, or 0 when nothing
   changed. The default records the call and changes nothing, and unrotatePat then resets the
   rotation alone, as for a pattern without shrinkage. */
extern int (*gSetPatShrinkageHook)(PatRec **pat, double across, double along, int switchAxis);

/* Command 54: every selected visible pattern turned back; 1 when any was. */
int restoreSelPatsOrientation(void);
/* Command 55: after question 85 when a rotated pattern carries shrinkage, every selected
   visible pattern is reset (unrotatePat); 1 when any was, 0 when none was or the user said no
   (the window is then redrawn whole). */
int resetSelPatsOrientation(void);

#endif
