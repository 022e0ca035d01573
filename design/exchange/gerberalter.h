/*
 * gerberalter.h: a Gerber alteration, weighted by one size-code object, as the second
 * alternate grade-rule set of the open patterns.
 *
 * The size codes whose first size is the current base size give the alteration's size list
 * (one size per such code, at most 80: a longer list is refused whole) and one weight per rule
 * name and size (the code's value / 3937, cut toward zero). Each x-y point of an alteration
 * rule becomes a grade rule over that list (delta = (dx, dy) x weight / 100000) that every
 * vertex and inner point numbered in its range receives in the second set. Nothing changes in
 * the patterns until every check has passed; the program-wide size list of the second set is
 * restored afterwards and the document is left in grading mode 0.
 *
 * Owns these routines and the size-name separator. The chooser and the size-code step's
 * command are gerberimport.h's; the records gerberrecords.h's.
 */
#ifndef VESTAMO_DESIGN_EXCHANGE_GERBERALTER_H
#define VESTAMO_DESIGN_EXCHANGE_GERBERALTER_H

#include <stdint.h>

#include "design/exchange/gerberrecords.h"

struct GRuleRec;
struct SizeListRec;

enum { kAlterMaxRules = 1000 };

/* The preference that may prefix size names in the size codes ("" for none). */
extern char gAlterSizeSeparator[16];

/* One row of weights per rule name of the size codes. */
struct AlterWeights {
  int32_t rows;              /* m */
  int32_t sizes;             /* sizes of the alteration size list */
  char (*names)[11];         /* rows names, blanks removed */
  int32_t *weights;          /* rows x sizes, row-major */
};

struct AlterRuleEntry {
  int32_t first, last;       /* point numbers, inclusive */
  GRuleRec **rule;           /* over the alteration size list */
};

struct AlterRules {
  int32_t count;
  AlterRuleEntry entries[kAlterMaxRules];
};

/* The size codes against the base size name: the size list (owned by the caller, free with
   disposeSizeList) and the weights; 0 after its message (or silently, with no matching code). */
int buildAlterSizeList(const GerberSizeCodeRec *codes, const char *baseName, SizeListRec **list,
                       AlterWeights *weights);
void disposeAlterWeights(AlterWeights *weights);
/* The rules of the alteration: nil after its message, or silently for a name with no weights. */
AlterRules *buildAlterRules(const GerberAlterRec *alter, const AlterWeights *weights,
                            const SizeListRec *list);
void disposeAlterRules(AlterRules *rules);

/* The alteration against the size codes held by the import; 1 when applied. */
int applyAlterations(const GerberAlterRec *alter);
int importGerberAlteration(long start, const char *name, const uint8_t *buf, long end);
int importGerberSizeCodes(long start, const char *name, const uint8_t *buf, long end);

/* Messages */
extern const char kAlterDifferentCounts[];
extern const char kAlterDifferentNames[];
extern const char kAlterNotBoth[];
extern const char kAlterNotXY[];
extern const char kAlterTooMany[];
extern const char kAlterNoRules[];
extern const char kAlterAllZero[];
extern const char kAlterNoneApply[];
extern const char kAlterTooManySizes[];

#endif
