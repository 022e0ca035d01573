/*
 * nestcheck.h: checks a marker must pass before it is queued for automatic nesting: the
 * section numbers of its sizes put in order without gaps, whether its pieces fit the fabric
 * width, and whether anything is to be laid at all.
 *
 * Section numbers live in the nesting records of the garments (nestdata.h, sizeSection); only
 * garments that are not flagged take part, and only sizes with garments to lay count.
 * The whole check before queueing, with its questions and messages, is nestqueuecheck.h's.
 */
#ifndef VESTAMO_MARKER_NESTING_NESTCHECK_H
#define VESTAMO_MARKER_NESTING_NESTCHECK_H

#include <stdint.h>

struct MrkDoc;
struct MGarmentRec;
struct PatInstance;

/* Message numbers of string list 1001 that the checks refuse with. */
enum { kNestMessageList = 1001, kNestMsgNothingToLay = 54, kNestMsgTooWide = 55, kNestMsgGroupSections = 75,
       kNestMsgSectionsAligned = 76,
       kNestAskLineGaps = 80 };

/* The sum of the piece entries' lay counts is at least 1. */
bool anyPieceToLay(MrkDoc **doc);

/* used[0..n-1]: whether some size with garments of g0 (and of the later garments that are not
   flagged, unless the marker's sizes turn together) has section number k (1..n). Returns false
   with *gapOut = the first unused k that a used number follows; true when there is none. */
bool findSectionGap(MrkDoc **doc, MGarmentRec **g0, uint8_t *used, int32_t n, int32_t *gapOut);
/* Every size with garments of g0 and the later garments that are not flagged whose section
   number is above k is lowered by one. */
void lowerSectionsAbove(MrkDoc **doc, MGarmentRec **g0, int32_t k);
/* Closes the gaps in the section numbers (1, 3, 4 become 1, 2, 3); the marker is marked
   changed when a number moved. 0 only when memory is short. */
int compactSectionNumbers(MrkDoc **doc);

/* Every piece entry with pieces to lay fits across the fabric: its extent across the width at
   most the width (on folded fabric a piece cut on the fold without a partner may be twice
   the width) and, on open fabric with a keep-out band, at most the wider free strip beside the
   band unless it is cut on the fold. */
bool piecesFitWidth(MrkDoc **doc);

/* When the marker's sizes turn together: the corresponding size (the same size id) of every later
   garment that is not flagged takes the section number of the first garment's size; false
   when any number moved (the marker is queued again, message 76). True otherwise. */
bool alignSizeSections(MrkDoc **doc);

/* With dividing lines across the width: every entry with pieces to lay whose piece keeps to the
   lines (a line allowance p >= 0) fits the widest gap a: false when a < (h - p) - c * p, where h
   is its extent across the width and c is 1 for an inner gap. True without lines. Reads the
   current marker's lines. */
bool lineGapsFit(MrkDoc **doc);

/* Placed groups of flagged garments lie in one section: every member of a ring takes the
   section of the member after the anchor piece (the piece's own number moves to it, the
   marker marked changed); false when two other members differ. */
bool groupSectionsAgree(MrkDoc **doc);

/* Selects every visible placed piece whose orientation a run on folded fabric cannot keep (codes
   4, 5, 7, 9 to 12, and 6 or 8 when its entry has a partner); true when any was found. */
bool checkFoldedOrientations(MrkDoc **doc);

/* The zone (1 .. sectionDefCount) whose per-zone counts of the piece's size hold its bundle
   number, or -1. */
int32_t zoneOfPlacedPiece(PatInstance **p, MrkDoc **doc);
/* Placed groups of flagged garments brought into one zone: each anchor's size takes the zone
   bits (or, by counts, the zone) of the member after it when all other members agree; the first
   member that disagrees ends the alignment. Nothing without zones. */
void alignGroupZoneBits(MrkDoc **doc);
void alignGroupZoneCounts(MrkDoc **doc);
void alignGroupZones(MrkDoc **doc);

/* The checks that need no answer from the user, in the order of the check before queueing:
   something to lay (54), section numbers closed up, placed groups in one section (75), the
   sections of corresponding sizes (76), the width fit (55). 0 when the marker passes, else the message number (-1: memory is short). */
int32_t nestChecksWithoutQuestions(MrkDoc **doc);

#endif
