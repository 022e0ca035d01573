/*
 * selcmds.h: the whole-selection commands: select all, delete, duplicate, hidden copies and
 * deleting the hidden patterns; duplicating a pattern with new ids; the removal marks that cut,
 * drag and plot output put on objects; and the entry into notch direction editing.
 *
 * Delete (code 2) and Duplicate (code 23) run through the undo recorder; hidden copies are the
 * body of code 67 and deleting hidden patterns is code 68.
 *
 * Duplicating keeps every list in one order: the duplicates first (newest first), then all the
 * sources; the duplicates are selected and the sources are not. Hidden copies go behind their
 * sources instead, hidden and unselected, and the sources stay selected. A failure disposes
 * the duplicates made so far and leaves the lists as they were.
 *
 * Construction lines are duplicated by moving the line a*x + b*y + c = 0 by the duplicate
 * offset (dx, dy): c becomes c - a*dx - b*dy, so that the duplicate follows the patterns
 * whatever the sign of its normal.
 *
 * Owns these routines.
 */
#ifndef VESTAMO_DESIGN_COMMANDS_SELCMDS_H
#define VESTAMO_DESIGN_COMMANDS_SELCMDS_H

#include <stdint.h>

struct PatRec;
struct AnnotRec;
struct ImageObjRec;
struct ConstrLineRec;
struct VertexRec;

enum { kCodeDeleteSel = 2, kCodeDuplicateSel = 23, kCodeHiddenCopiesCmd = 67,
       kCodeDeleteHidden = 68 };
enum { kQuestionDeleteGarmentPats = 66, kBeepNoHiddenPats = 84 };
/* Removal mark: bit 0x04 of a pattern's status, of an annotation's, image's or construction
   line's flag word. */
enum { kRemovalMark = 0x04 };

/* ---- Select all ---- */
/* The Edit menu's Select All (the menu calls it selectAllCmd): by the current tool, then the
   arrow tool; and its Select All Annotations (selectAllAnnotsCmd). */
void selectAllByTool(void);
void selectAllAnnots(void);

/* ---- Delete ---- */
int32_t doDeleteSelection(void);
int confirmDeleteGarmentPats(PatRec **first);
int deleteSelectedSplits(PatRec **first);
int deleteSelectedDarts(PatRec **first);
int deleteSelectedConstrLines(ConstrLineRec *first);  /* the current document's list */
int deleteSelectedAnnots(AnnotRec *first);
int deleteSelectedImages(ImageObjRec *first);
int removeSelInnerPoints(PatRec **first);  /* of the patterns not wholly selected */
int32_t deleteSelectionBody(void);         /* the body of code 2 */

/* ---- Duplicate ---- */
int dupPatWithNewIds(PatRec **pat, const char *name, int deselect);
int dupSelPatOffset(PatRec **pat);
int duplicateSelPats(void);
int duplicateSelAnnots(void);
int duplicateSelImages(void);
int duplicateSelConstrLines(void);
int32_t duplicateSelectionBody(void);      /* the body of code 23 (the menu's duplicateSelection) */
int32_t doDuplicateSelection(void);        /* Edit menu */

/* ---- Hidden copies ---- */
int makeHiddenCopies(void);
int32_t hiddenCopiesBody(void);            /* the body of code 67 */
int32_t doDeleteHiddenPats(void);
int deleteHiddenPats(void);

/* ---- Removal marks ---- */
/* markPatRemoved and unmarkPatRemoved are patmodel/patlinks.h's */
int markConstrRemoved(ConstrLineRec *line);
int markAnnotRemoved(AnnotRec *annot);
int markImageRemoved(ImageObjRec *image);
int markVertexPatRemoved(VertexRec *v);
int unmarkVertexPatRemoved(VertexRec *v);

/* ---- Notch direction editing ---- */
void enterNotchDirEdit(void);

#endif
