/*
 * sizerangeapply.h: the two roads of a size range edit in dialog 424 (sizerange.h) and what
 * follows them.
 *
 * Garment road: the garment's size list (or one of its alternate lists) is edited; after OK the
 * garment keeps the new list, the program-wide sizes follow, and every reachable article
 * pattern's grade rules take the inserted or deleted sizes, the new names and the new base
 * (reshaped to it or only rebased, as the user answers alert 505). The changed documents lose
 * their undo lists and are saved where the garment's location rule allows (garmentinfo.h);
 * in-use flag changes stay in the garment. Preferences road: the same dialog on a temporary
 * garment, without any pattern.
 *
 * Pattern road: the selected patterns' size list is edited and applied to each of them as one
 * undoable command (code 53, its flags word below). The recorder is the edit commands' (they
 * link this folder): it is reached through gSizeRangeHooks, which the program installs.
 *
 * Owns gSizeRangeHooks and these routines.
 */
#ifndef VESTAMO_DESIGN_GARMENTS_SIZERANGEAPPLY_H
#define VESTAMO_DESIGN_GARMENTS_SIZERANGEAPPLY_H

#include <stdint.h>

#include "design/garments/sizerange.h"
#include "platform/toolbox/windows.h"

struct GarmentRec;
struct PatRec;

enum { kSizesUndoCode = 53, kBaseMovedAlertId = 505 };
/* Bits of command 53's flags word */
enum { kSizesCountChanged = 2, kSizesBaseChanged = 4, kSizesNamesChanged = 8,
       kSizesFlagsChanged = 16 };
/* Entries: explanation 89 of list 1006 (the selected patterns' sizes disagree); messages 64 and
   70 of list 1001 (problems while reshaping to the new base) */
enum { kBeepSizeListsDisagree = 89, kMsgRegradeProblem1 = 64, kMsgRegradeProblem2 = 70 };

struct SizeRangeHooks {
  /* More than the undo recorder's reserve of memory is free (default: FreeMem above 1 MB). */
  int (*hasUndoMemory)(void);
  /* Runs applySizeChanges(flags) as undoable command 53 on the current document and answers
     whether it ran (default: runs it directly, without an undo record). */
  int32_t (*runSizesCmd)(int32_t flags, uint8_t invalBefore);
  /* Invalidates the graded outlines of the patterns of every pattern window (default:
     nothing). */
  void (*invalGradedPats)(void);
};
extern SizeRangeHooks gSizeRangeHooks;

/* ---- Garment road ---- */
/* Dialog 424 on gCurGarment; prefsMode: on the preferences' temporary garment (no patterns).
   1 when the garment may have changed (the menu handler saves its file), 0 after Cancel. */
long doGarmentSizesDialog(int32_t prefsMode);
/* The working copy into the garment: count, base and flags, and the names when namesChanged. */
int storeGarmentSizes(int namesChanged);
/* The dialog's changes on every reachable article pattern (mode: the alternate list shown, 0
   for none). *changed and *regraded are set, never cleared. 1. */
int applyGarmentSizeChanges(int countChanged, int namesChanged, int baseChanged,
                            const uint8_t *map, int32_t mode, int *changed, int *regraded);
/* Some reachable article pattern carries grade rules. */
int garmentHasGradedPats(void);
/* Every reachable article pattern's modification time becomes now. */
void stampArticlePats(void);

/* ---- Pattern road ---- */
/* Menu 1006 item 30: 1 when command 53 ran. */
long doPatSizesCmd(void);
/* The first selected visible pattern when every selected visible pattern has the same size list
   and alternate grading as it (else beep 89 and nil); *noRules is cleared when any carries
   grade rules. */
PatRec **getSelPatsForSizes(int *noRules);
/* The body of command 53: the working copy on every selected visible pattern. */
int32_t applySizeChanges(int32_t flags);
int applyPatSizeChanges(PatRec **pat, int countChanged, int namesChanged, int baseChanged,
                        int flagsChanged, int regrade);
/* A pattern without grade rules gets one at its reference point, so that it carries a size
   list; with alternate sets each set without rules gets one in its own sizes, the current rule
   being the shown set's (or, in the combined mode, their combination). */
void ensurePatSizeRule(PatRec **pat);

#endif
