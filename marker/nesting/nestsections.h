/*
 * nestsections.h: the results of the sections and passes of a nesting job. A job on a marker
 * with two or more sections nests one section per engine run; each section's placed pieces,
 * their kinds and its best version are kept in the section's slot (section k in slot k - 1)
 * until the job ends and the slots are joined into the marker's per-polygon arrays and one
 * combined version. Slot 0 also keeps the placement before an improvement pass (passes run
 * only on markers without sections), so that a pass that finds nothing better is undone.
 *
 * A slot holds copies of the arrays and of the version (with its minutes, efficiency, length
 * and reference points), readable after the marker's version list is emptied. A slot without
 * a version joins as unplaced polygons with 0 minutes.
 *
 * Also counts sections and placement groups among the entries with pieces to nest, and
 * spreads the placement groups of a request over its sections.
 *
 * Owns the section slots (kept beside the marker's nesting record) and these routines.
 */
#ifndef VESTAMO_MARKER_NESTING_NESTSECTIONS_H
#define VESTAMO_MARKER_NESTING_NESTSECTIONS_H

#include <stdint.h>

#include "marker/nesting/nestdata.h"

struct MrkDoc;
struct MrkVersionRec;
struct PatInstance;

enum { kNestSectionSlots = 100 };

struct NestSectionSlot {
  int32_t count;                /* polygons of the section */
  int32_t *kinds;
  PatInstance ***insts;
  MrkVersionRec *version;       /* a copy of the section's best version, or nil */
};

/* The values of a saved version that the marker file keeps beside its arrays. */
double nestVersionMinutes(const MrkVersionRec *v, int32_t pieceCount);
double nestVersionEfficiency(const MrkVersionRec *v, int32_t pieceCount);
double nestVersionLength(const MrkVersionRec *v, int32_t pieceCount);
/* 1, or 0 when memory is short. */
int setNestVersionValues(MrkVersionRec *v, int32_t pieceCount, double minutes,
                         double efficiency, double length);
/* The reference points of a version (pieceCount pairs), kept in its per-piece extras. */
DPoint nestVersionRefPoint(const MrkVersionRec *v, int32_t i);
/* An unlinked copy of a version of pieceCount pieces, its values included; nil when memory is
   short. */
MrkVersionRec *copyNestVersion(const MrkVersionRec *v);

/* Slot k of the marker (0 .. 99), nil outside or when memory is short. */
NestSectionSlot *nestSectionSlot(MrkDoc **doc, int32_t k);
/* Frees every slot's arrays and version. */
void clearSectionSlots(MrkDoc **doc);
/* The same on the marker's record, and the slots themselves. */
void freeSectionSlots(NestMarkerRec *m);

int saveSectionArrays(MrkDoc **doc);
int saveSectionResult(NestRequest *req);
void savePassStart(NestRequest *req);
void dropSavedPass(NestRequest *req);
void restoreSavedPass(NestRequest *req);
int mergeSectionResults(MrkDoc **doc, uint8_t arraysOnly);
int prepareSectionArrays(MrkDoc **doc);
int countNestPieces(MrkDoc **doc);
int32_t countSections(uint8_t force);
int32_t countPlaceGroups(void);
/* The placed piece's entry is nested in the current section. */
uint8_t isInCurrentSection(PatInstance **piece);
void spreadSectionGroups(NestRequest *req);

#endif
