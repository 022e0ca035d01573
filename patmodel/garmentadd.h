/*
 * garmentadd.h: adding the patterns of a pattern document to the current garment as articles.
 *
 * A pattern whose name is already an article of the garment is skipped, or the articles of that
 * name are pointed at the new document, or that is done and the pattern is added as a further
 * article, as the user answers (marker never asks: it updates and adds). The first graded
 * pattern added to an empty garment may bring its sizes; a declined size question or a failed
 * size check stops the rest of the document's patterns.
 *
 * Everything works on gCurGarment and on the current document, whose file the new articles
 * name. Owns gStopAddingPats and these routines; reading a pattern file for a garment is the
 * document storage's (storage/patfile/garmentread.h), the garment window's rows and questions
 * are reached through modelhooks.h.
 */
#ifndef VESTAMO_PATMODEL_GARMENTADD_H
#define VESTAMO_PATMODEL_GARMENTADD_H

#include <stdint.h>

#include "platform/toolbox/types.h"

struct GRuleRec;
struct PatRec;

/* Entry of string list 1001: should the empty garment take the pattern's sizes? */
enum { kAskTakePatSizes = 68 };

/* Answers of the garment window's question for a name already listed */
enum { kDupSkip = 1, kDupUpdate = 2, kDupUpdateAndAdd = 3 };

/* Set when the user declined the size question or a size check failed: no further pattern of
   the document is added. Cleared at the start of every document. */
extern uint8_t gStopAddingPats;

/* addPatToGarment on every pattern of the current document that is neither a linked copy nor
   open, in list order; 1 when any was added or updated. */
int addDocPatsToGarment(void);
/* Adds pat, handling an article of the same name; 1 when an article was added or updated. */
int addPatToGarment(PatRec **pat);
/* An import adds thousands of patterns in a row. Between these two, addPatToGarment keeps
   the names of the current garment's articles and the position of its last one: a name no
   article has is added without the duplicate question (which finds no article of that name),
   and the place to append is not looked for from the first article every time. Only for a run
   in which the garment's articles change by addPatToGarment and by articles added at the
   end. endGarmentAddRun without a begin does nothing. */
void beginGarmentAddRun(void);
void endGarmentAddRun(void);
/* Appends pat as a new article (its count and row in the garment window). With adoptSizes an
   empty garment takes a graded pattern's sizes when they differ from the current size list,
   after asking when ask is set; otherwise the pattern's sizes must be the garment's. 1, or 0
   when refused, declined (gStopAddingPats set) or memory is short. */
int addPatAsArticle(PatRec **pat, uint8_t ask, uint8_t adoptSizes);
/* Points every article of the current garment named like pat at the current document's file
   (its location marked resolved) and at pat's id. */
void updateArticlesOfPat(PatRec **pat);

/* ---- Size-list mismatch reports ----
   The report is alert 502 in the second alert style with four texts: the heading (an entry of
   list 1001), the reason, its detail and a name text; the comparison is sameSizeLists. */

/* Entries of string list 1001: the headings of the garment check and of the grading commands,
   and the three reasons */
enum { kMsgPatSizesDiffer = 20, kMsgRuleSizesDiffer = 25, kMsgSizeCountDiffers = 21,
       kMsgSizeNamesDiffer = 22, kMsgSizeBaseDiffers = 23 };

/* 1 when pat's sizes are the program-wide size list (count and names; the base may differ),
   else 0 with the kSizeLists... reason. Nothing is shown. */
int patSizesMatchCurrent(PatRec **pat, int32_t *reason);
/* patSizesMatchCurrent, and on a difference the report (entry 20, the pattern's sizes, its
   quoted name). */
int checkPatSizesMatch(PatRec **pat);
/* 1 for a nil rule or when the rule's size list (count, base, names) is pat's; else, with
   report, the difference is shown (reportSizeMismatch, entry 25, no name) and 0. */
int checkRuleSizesMatch(GRuleRec **rule, PatRec **pat, int report);
/* Alert 502 with entry `entry` of list 1001, the reason (kSizeLists... of sameSizeLists), its
   detail (the count, the base size's name or every name of the list given) and nameText
   (nil: empty). */
void reportSizeMismatch(int32_t reason, int32_t count, int32_t base, char *const *names,
                        short entry, ConstStringPtr nameText);

#endif
