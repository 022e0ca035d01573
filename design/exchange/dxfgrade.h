/*
 * dxfgrade.h: the grading of a DXF file that carries every size of a piece as a block of its
 * own (a nest): the sizes' outlines are compared vertex by vertex with the base size's, and
 * their differences become the base pattern's grade rules.
 *
 * A nest is the base-size pattern and every other pattern of the same import piece name (at
 * most kDxfNestMax), in block order; a size index is a position in it. Every pattern of a nest
 * but the graded base is marked size twin (kDxfPatSizeTwin) and hidden by the finishing; so is
 * the ungraded copy of the base that the grading keeps beside it.
 *
 * The pairing walk compares the vertex numbers the translation gave the outline (the file's
 * vertex order): with equal counts the rings pair in order; otherwise the size's ring is walked
 * forwards or backwards to the base vertex's number, at most one lap. A nest whose sizes do not
 * pair is left ungraded with message 36; its twins stay hidden behind the base as they are.
 *
 * Owns these routines; the translation is dxftranslate.h's, the finishing dxfimport.cpp's.
 */
#ifndef VESTAMO_DESIGN_EXCHANGE_DXFGRADE_H
#define VESTAMO_DESIGN_EXCHANGE_DXFGRADE_H

#include <stdint.h>

struct PatRec;

enum { kDxfNestMax = 80 };  /* no more than a grade rule has sizes */

/* Message codes of the grading (dxfmessages.h holds the texts). */
enum { kDxfMsgNestInternals = 35, kDxfMsgNestUnpaired = 36, kDxfMsgNoPieceNames = 37, kDxfMsgSharedPieceName = 53 };

/* The grading of one AAMA file's patterns after their translation: without a grade-rule table
   named, the nest inference (with its progress display); when no nest was graded, the rules of
   the named table or of the file's own .RUL beside it (readRulForImport, its result kept in
   gDxfImport.rulResult); the outlines simplified (dxffinish.h); then everything deselected, and with a vertical grain line on every
   block the grain mode 2 with every pattern's rotation reset. */
void gradeImportedPats(short vol, long dirID);
/* Every imported piece's grain line was vertical: the current document's grain mode becomes
   vertical and every pattern's rotation is reset to none (cosine 1, sine 0). */
void resetPatRotations(void);

/* Grades the nests of the current document's imported patterns (reversing its list into block
   order); 1 when some nest was graded. */
int inferGradedNests(void);
/* Grades nest[b] from the other n - 1 sizes; 1 when graded, 0 (message 36, nothing graded)
   when a size does not pair or memory ran short. */
int gradeNestFromSizes(PatRec **const *nest, int32_t b, const char *baseName, int32_t n);
/* With gImportSeparateSizes: every pattern of the nest keeps its own outline and gets, on its
   reference point, a rule of the nest's n sizes with its own as base, and a size list that uses
   only its own size; the sizes are aligned first. 1, or 0 when they cannot be aligned or
   memory ran short. */
int separateNestSizes(PatRec **const *nest, int32_t b, int32_t n);
/* The list takes the n names with own as base; every size but own switched off. */
struct SizeListRec;
void setOwnSizeOnly(SizeListRec *list, int32_t n, int32_t own, char *const *names);
/* Brings every size of the nest onto the base by the grade reference lines of their blocks and
   applies the pending translations; 1, or 0 when a block of the nest cannot be found. */
int alignNestSizes(PatRec **const *nest, int32_t b, int32_t n);

#endif
