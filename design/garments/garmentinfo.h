/*
 * garmentinfo.h: the garment information dialog (404: the garment's name, code and note, and
 * its alternate grading switch), switching alternate grading on or off over every article's
 * pattern, and the two walks every garment-wide change of patterns ends with: clearing the
 * article documents' undo lists and saving the changed ones.
 *
 * The walks reach each article's pattern through getArticlePat (articlepat.h), opening files
 * that no window shows; articles that cannot be reached are skipped (their reason was shown).
 * A changed document that lies outside the garment's folder tree is saved only when the user agrees
 * to it (asked once per file in a session).
 *
 * Marking a document changed and refreshing the graded outlines of changed patterns are the
 * tools' and the commands' (they link this folder), reached through gGarmentDocHooks that the
 * program installs at start-up.
 *
 * Owns gGarmentDocHooks.
 */
#ifndef VESTAMO_DESIGN_GARMENTS_GARMENTINFO_H
#define VESTAMO_DESIGN_GARMENTS_GARMENTINFO_H

#include <stdint.h>

#include "platform/toolbox/windows.h"

struct GarmentRec;

enum {
  kGarmentInfoDialogId = 404,
  kAskAltGradingOn = 80,     /* string list 1001: switch alternate grading on? */
  kAskChangeAllArticles = 24 /* string list 1001: every article pattern is changed and saved */
};

struct GarmentDocHooks {
  /* Marks the window's document changed (default: its modified mark only). */
  void (*setDocModified)(WindowPtr window);
  /* Rebuilds the graded outlines of the changed patterns of every pattern window (default:
     nothing; they stay marked stale). */
  void (*refreshChangedGradedPats)(void);
};
extern GarmentDocHooks gGarmentDocHooks;

/* Dialog 404 on the current garment: 1 when the garment was changed (the caller saves the
   garment file), else 0. OK counts only what differs from the garment. */
int doGarmentInfoDialog(void);

/* Alternate grading on for the garment and every reachable article pattern: the patterns gain
   their two grade-rule sets; a garment without alternate lists gets them (list 1 its sizes,
   list 2 the second default list) and its sizes become their combination. 1 when a pattern
   changed (its document's undo list is then cleared, the graded outlines refreshed and the
   documents saved). */
int enableGarmentAltGrading(GarmentRec **garment);
/* Alternate grading off: every reachable pattern's document shows the combined sizes with its
   graded outlines marked stale, the patterns drop their sets (keeping set 1's rules when
   gKeepSet1OnDisable is set, altsets.h), the garment takes alternate list 1's sizes in that
   case, and both lists are freed. 1 when a pattern changed (then as above). */
int disableGarmentAltGrading(GarmentRec **garment);

/* Empties the undo list of every reachable article document. */
void clearArticleUndoLists(GarmentRec **garment);
/* Saves every reachable article document marked changed; 1 when one was saved. */
int saveArticlePats(GarmentRec **garment);

#endif
