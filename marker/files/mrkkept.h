/*
 * mrkkept.h: the values the marker file stores for placed pieces, saved versions and the
 * marker's automatic runs that the nesting driver and the editing do not work with, as the
 * file's records group them: the run values R11, R12, R16 and R18 (MrkDoc's nestRunValue11,
 * nestRunValue12, nestRunFlag16 and nestRunValue18), the placed-piece values I5 and I7
 * (PatInstance's fileValue5 and fileValue7) and the single values of a saved version
 * (MrkVersionRec's minutes, number, efficiency and length). What a stored placed piece keeps
 * beside the piece itself lives in a trailer of the stored-piece table. Owns these accessors
 * and that trailer; the field mapping of the model's other fields is in mrkplaced.cpp.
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

/* The values of the records' fields. */
MrkRunKept mrkRunKept(MrkDoc **doc);
MrkInstanceKept mrkInstanceKept(PatInstance **inst);
MrkVersionKept mrkVersionKept(const MrkVersionRec *v, int32_t pieceCount);
/* Stored piece k, or nil when the table has no trailer. */
MrkStoredKept *mrkStoredKept(MrkDoc **doc, int32_t k);

/* Set the values: 1. The piece count is the version's (kept for the callers' form). */
int setMrkRunKept(MrkDoc **doc, const MrkRunKept &k);
int setMrkInstanceKept(PatInstance **inst, const MrkInstanceKept &k);
int setMrkVersionKept(MrkVersionRec *v, int32_t pieceCount, const MrkVersionKept &k);
/* A cleared stored-piece table of count pieces with its trailer; nil when memory is short. */
char *newMrkStoredTable(int32_t count);

#endif
