/*
 * pgstranslate.h: PGS and EXP pieces into patterns of a new pattern document, and an EXP model
 * into the current garment.
 *
 * Each piece becomes one pattern: the outline from its segments (millimetres, y upward, into
 * model units by x 0.5 and y -0.5), notches, inner points, grain line, texts, internal lines,
 * seam widths, corners, grading from the points' grade tables (alternate rules for a size set
 * of two dimensions), curve runs, the mirror line, cut-outs behind gaps as linked copies, its
 * name and dates. A piece that fails leaves nothing in the document; the other pieces still go.
 *
 * Problems are recorded by number into eight warning slots (gPgsWarnings, shown at the end of
 * the import); a failed piece and a missing garment piece are also logged (pgserrlog.h).
 *
 * Owns the warning table and these routines; the records read from the file are pgsreader.h's.
 */
#ifndef VESTAMO_DESIGN_EXCHANGE_PGSTRANSLATE_H
#define VESTAMO_DESIGN_EXCHANGE_PGSTRANSLATE_H

#include <stdint.h>

#include <string>

#include "design/exchange/dxfmessages.h"
#include "design/exchange/pgsreader.h"

struct GRuleRec;
struct PatRec;

enum { kPgsWarningSlots = 8 };

struct PgsWarningTable {
  DxfWarningSlot slots[kPgsWarningSlots];
};
extern PgsWarningTable gPgsWarnings;

/* Translation warnings by number. */
enum {
  kPgsWarnOutOfSync = 1,
  kPgsWarnEdgeIgnored = 2,
  kPgsWarnMaxSizes = 3,
  kPgsWarnSizeIndex = 4,
  kPgsWarnBreakBelow = 5,
  kPgsWarnBreakAbove = 6,
  kPgsWarnQuantities = 7,
  kPgsWarnGradingFailed = 8,
  kPgsWarnNotchNotGraded = 9,
  kPgsWarnPointGraded = 10,
  kPgsWarnHeel = 11,
  kPgsWarnShortText = 12,
  kPgsWarnNoText = 13,
  kPgsWarnCwise = 14,
  kPgsWarnNoGrain = 15,
  kPgsWarnGrainPoints = 16,
  kPgsWarnGrainCoincident = 17,
  kPgsWarnGrainGrading = 19,
  kPgsWarnUnknownInternal = 21,
  kPgsWarnTextGraded = 22,
  kPgsWarnGarmentSizes = 23,
  kPgsWarnNoSizeSet = 24,
  kPgsWarnDate = 25,
  kPgsWarnNoMirror = 26,
  kPgsWarnSeamCorner = 27
};

/* Clears every slot and gives it its text. */
void clearPgsWarnings(void);
/* The slot of a warning number, -1 for a number without one. */
int pgsWarningSlot(int number);
/* Records warning number for the piece (nil: no name): raises its slot and adds the piece's
   stream name to the slot's names. */
void pgsWarn(const PgsPiece *piece, int number);
/* The warnings recorded since the last clearPgsWarnings, by number (for tests and logs). */
bool pgsWarned(int number);
/* The pending slots as alerts, in slot order. */
void showPgsWarnings(void);

/* The grade rule of grade table t in dimension d of the piece's size set (nil for none), with
   warnings 4 to 6 for out-of-range indices; nil when memory is short. */
GRuleRec **makePgsGRule(const PgsPiece *piece, const PgsGradeTable &t, int d);

/* One piece into a pattern of the current document: 1, or 0 with nothing left of it.
   verticalGrains is counted up when the piece's grain line is vertical. */
int translatePgsPiece(PgsPiece *piece, const std::string &fileName, long number, long *verticalGrains);

/* Opens a new untitled pattern window, titled from the garment (model imports) or the file
   name, reads and translates every piece of gPgsRun and reports the failures. The number of
   patterns made, or -1 when the window could not be opened. */
long translatePgsPieces(const std::string &fileName, int modelImport);

/* The model's pieces into the current garment with their quantities, then the garment saved. */
void setupPgsGarment(const PgsModel &model, const std::string &fileName);

/* The patterns of the current document keep or lose a model-name prefix when they join the
   garment (the import preferences). */
extern uint8_t gPgsStripModelName;
extern uint8_t gPgsStripModelSeparator;

#endif
