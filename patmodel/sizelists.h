/*
 * sizelists.h: the program-wide size tables, the comparison of two size lists and the per-size
 * counters of the garment window.
 *
 * A size list as the queries return it is a triple: count, base index and a reference to an
 * array of kMaxSizes name references. The array belongs to its holder (a grade rule, a
 * garment's alternate list or the tables below) and is valid only until that holder changes.
 *
 * Owns the program-wide tables: the current size list (which the current garment installs,
 * garment.h) and the two default size lists (which the preferences fill). The rules that carry
 * a pattern's sizes are in grule.h, the queries that read a pattern's sizes in patsizes.h.
 */
#ifndef VESTAMO_PATMODEL_SIZELISTS_H
#define VESTAMO_PATMODEL_SIZELISTS_H

#include <stdint.h>

#include "patmodel/sizename.h"
#include "platform/toolbox/types.h"

/* ---- The current size list ---- */
extern int32_t gSizeCount;               /* sizes of the current list, at most kMaxSizes */
extern int32_t gBaseSize;                /* its base-size index */
extern char *gSizeNames[kMaxSizes];      /* kSizeNameBytes buffers, made by initSizeTables */
extern uint8_t gSizeFlags[kMaxSizes];    /* 1 where the size is used */

/* ---- The default size lists of the preferences ---- */
/* The first list, which the start-up settings call gDefSizeNames, gDefSizeFlags and
   gDefSizeCount. */
extern int32_t gDefSizeCount1;           /* first list: new garments start from it */
extern int32_t gDefBaseSize1;
extern char *gDefSizeNames1[kMaxSizes];  /* names owned by the preferences, nil when unset */
extern uint8_t gDefSizeFlags1[kMaxSizes];
extern int32_t gDefSizeCount2;           /* second list, the default of grade set 2 */
extern int32_t gDefBaseSize2;
extern char *gDefSizeNames2[kMaxSizes];
extern uint8_t gDefSizeFlags2[kMaxSizes];

/* At start-up: makes the kMaxSizes name buffers of gSizeNames and clears gSizeBlocks. 0 when
   memory is short (the buffers made so far are kept, the others stay nil). */
int initSizeTables(void);

/* Why sameSizeLists found two lists different */
enum {
  kSizeListsCountDiffers = 1,  /* different numbers of sizes */
  kSizeListsBaseDiffers = 2,   /* same names, different base */
  kSizeListsNameDiffers = 3    /* a name differs (also left in *reason when the lists agree) */
};

/* 1 when both lists have the same count and the same names (byte for byte) and, unless
   ignoreBase is set, the same base; else 0 with the kSizeLists... reason. */
int sameSizeLists(int32_t count1, int32_t base1, char *const *names1, int32_t count2,
                  int32_t base2, char *const *names2, Boolean ignoreBase, int32_t *reason);

/* The index of the size called name (compared byte for byte) among the count names; -1 when
   none has it or name is nil. */
int32_t findSizeIndex(const char *name, int32_t count, char *const *names);

/* ---- Per-size counters (kMaxSizes signed 32-bit values owned by the caller) ---- */

void clearSizeCounts(int32_t *counters);

/* 1 when every nonzero counter among the first gSizeCount has the same value, stored in
   *value; 0 when all are zero (*value 0) or when one differs (*index names it). */
int sameSizeCounts(const int32_t *counters, int32_t *value, int32_t *index);

#endif
