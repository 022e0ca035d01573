/*
 * mrkkept.h: the values the marker file stores for placed pieces, saved versions, stored placed
 * pieces and the marker's automatic runs that the marker model's records have no field for.
 * They are kept in a trailer after the record in the record's own block (the block is grown
 * when the file is read), so they live and die with the record; a record made elsewhere has
 * no trailer and gives the defaults below. Owns the trailers and their accessors; the field
 * mapping of the model's own fields is in mrkplaced.cpp.
 */
#ifndef VESTAMO_MARKER_FILES_MRKKEPT_H
#define VESTAMO_MARKER_FILES_MRKKEPT_H

#include <stdint.h>

#include "geometry/dpoint.h"

struct MrkDoc;
struct MPieceRec;
struct MrkVersionRec;
struct PatInstance;

/* Run values of the marker's automatic runs (placement block R11, R12, R16 and R18). */
struct MrkRunKept {
  double r11;                   /* -1.0 when never set */
  int32_t r12;                  /* -1 when never set */
  uint8_t r16;
  int32_t r18;
};

/* Placed-piece values I5 and I7. */
struct MrkInstanceKept {
  int32_t i5, i7;
};

/* The single values of a saved placement version. */
struct MrkVersionKept {
  double minutes;               /* of the run that made the version */
  int32_t value2;
  double efficiency;            /* percent */
  double value4;
};

/* What a stored placed piece keeps beside the piece itself. The stored-piece table is
   storedCount records of MrkStoredInstance (the piece) followed by storedCount of these. */
struct MrkStoredKept {
  PatInstance **second;         /* cleared when read */
  MPieceRec **entry;
  DPoint point1, point2;
  double values[4];
};

/* The values, or their defaults when the record has no trailer. */
MrkRunKept mrkRunKept(MrkDoc **doc);
MrkInstanceKept mrkInstanceKept(PatInstance **inst);
MrkVersionKept mrkVersionKept(const MrkVersionRec *v, int32_t pieceCount);
/* Stored piece k, or nil when the table has no trailer. */
MrkStoredKept *mrkStoredKept(MrkDoc **doc, int32_t k);

/* Set the values, growing the record's block: 1, or 0 when memory is short. The version's
   values go after its per-piece points (pieceCount of them). */
int setMrkRunKept(MrkDoc **doc, const MrkRunKept &k);
int setMrkInstanceKept(PatInstance **inst, const MrkInstanceKept &k);
int setMrkVersionKept(MrkVersionRec *v, int32_t pieceCount, const MrkVersionKept &k);
/* A cleared stored-piece table of count pieces with its trailer; nil when memory is short. */
char *newMrkStoredTable(int32_t count);

#endif
