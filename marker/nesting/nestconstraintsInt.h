/*
 * nestconstraintsInt.h: what the constraint builders of this folder share: the build's
 * context (the marker's records, the fold marks, where each group starts and how many entries
 * it may fill) and the group builders of fixedconstraints.cpp.
 */
#ifndef VESTAMO_MARKER_NESTING_NESTCONSTRAINTSINT_H
#define VESTAMO_MARKER_NESTING_NESTCONSTRAINTSINT_H

#include <stdint.h>

#include "marker/nesting/nestdata.h"

struct NestBuild {
  NestRequest *req;
  MrkDoc **doc;
  NestMarkerRec *m;
  bool fold;
  uint8_t *foldMarks;           /* one byte per polygon: to lie on the fold */
  int32_t foldPairEnd;          /* entries of the fold-pair group (it starts at 0) */
};

/* The entry and garment tables of polygon i's piece. */
PatInstance **polygonPiece(const NestBuild &b, int32_t i);
bool polygonKept(const NestBuild &b, int32_t i);
uint8_t polygonOnFold(const NestBuild &b, int32_t i);

/* Counting and building of the fixed-position groups: each builder fills entries from start,
   at most count of them, and answers 1, or 0 when an allocation fails. */
int32_t countKeptPieces(const NestBuild &b);
int buildKeptPieces(NestBuild &b, int32_t start, int32_t count);
int32_t countKeepOutBand(const NestBuild &b);
int buildKeepOutBand(NestBuild &b, int32_t start, int32_t count);
int32_t countStripeLinks(const NestBuild &b);
int buildStripeLinks(NestBuild &b, int32_t start, int32_t count);
int32_t countZones(const NestBuild &b);
int buildZones(NestBuild &b, int32_t start, int32_t count);
int32_t countDividingLines(const NestBuild &b);
int buildDividingLines(NestBuild &b, int32_t start, int32_t count);

#endif
