/*
 * versions.h: saved placement versions of a marker: every intermediate solution the automatic
 * nesting reports, and the versions a marker file holds, kept in a bounded list of the document
 * (newest first) from which the oldest unprotected version is dropped when it is full.
 *
 * A version is a cleared pointer block with per-piece arrays for the document's
 * versionPieceCount at the moment it is made. A failed allocation leaves the list as it was and
 * gives nil.
 *
 * Owns MrkVersionRec and the version list of MrkDoc.
 */
#ifndef VESTAMO_MARKER_MODEL_VERSIONS_H
#define VESTAMO_MARKER_MODEL_VERSIONS_H

#include <stdint.h>

struct MrkDoc;

struct MrkVersionExtra {
  uint8_t bytes[16];            /* kept for the marker's files and output */
};

struct MrkVersionRec {
  char text[256];               /* kept for the marker's files and the nesting */
  uint8_t keep;                 /* nonzero: never dropped when the list is full */
  int32_t *pieceInts;           /* per placed piece, the nesting's integer */
  double *pieceX, *pieceY, *pieceAngle;
  MrkVersionExtra *pieceExtra;
  int32_t extraCount;
  double minutes;               /* of the run that made the version */
  int32_t number;               /* the solution's number in its run */
  double efficiency;            /* percent */
  double length;                /* model units; 0 when not known */
  MrkVersionRec *next;          /* the next older version */
};

/* A new version linked at the tail (append: the list's count and limit untouched) or pushed
   at the head after making room; nil when memory is short. */
MrkVersionRec *addMarkerVersion(MrkDoc **doc, int append);
void dropOldestVersion(MrkDoc **doc);
void disposeVersion(MrkVersionRec *v);          /* nil does nothing */
void disposeVersionChain(MrkVersionRec *first); /* a version and all that follow it */
void disposeVersionList(MrkDoc **doc);
/* The versions, the per-piece array and the stored placed pieces (with handlesOnly only their
   handles). */
void disposeMarkerVersions(MrkDoc **doc, int handlesOnly);

#endif
