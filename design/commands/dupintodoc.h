/*
 * dupintodoc.h: duplicating a pattern with its linked copies into the current document as
 * new patterns.
 *
 * PROVISIONAL. The duplicate command of the edit commands comes later; until then
 * dupPatIntoDoc is the duplication over dupPatFamily that the drawing of mirrored graded
 * outlines needs: the copies get new ids from the document's counter and names with the
 * suffix (a unique name is not made when there is none), optionally deselected.
 *
 * Owns dupPatIntoDoc.
 */
#ifndef VESTAMO_DESIGN_COMMANDS_DUPINTODOC_H
#define VESTAMO_DESIGN_COMMANDS_DUPINTODOC_H

struct PatRec;

/* 1 with the copy of pat first in the current document and its copies behind it; 0 with the
   document as it was. */
int dupPatIntoDoc(PatRec **pat, const char *suffix, int deselect);

#endif
