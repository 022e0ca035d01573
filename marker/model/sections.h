/*
 * sections.h: split lines and the sections of a long marker. A split line is a fixed-x guide
 * line with kGuideSplit; the fabric is cut into sections that are laid one after another. The
 * pieces lying across a split line belong to the section before it, so that section is cut at
 * the left side of the leftmost such piece (the cut) and the next one starts at the split.
 *
 * The sections table has one row per live split line, in ascending order, with five lengths in
 * centimetres: the cut, the split, the split less the cut, the marker length less the split and
 * the marker length less the cut (a split with no cut has 0 there). The sections dialog
 * (template 441) shows at most 25 rows, places the split lines at a section length and puts the
 * table on the clipboard as text: the five column titles (entries 28 to 32 of string list 1007)
 * and the rows, tab-separated, every line ending in a carriage return, lengths as the marker's
 * units show them.
 *
 * Owns these routines and gMrkSectionLength. Guide lines themselves are guidelines.h's.
 */
#ifndef VESTAMO_MARKER_MODEL_SECTIONS_H
#define VESTAMO_MARKER_MODEL_SECTIONS_H

#include <stdint.h>

#include "marker/model/mrkdoc.h"
#include "platform/toolbox/dialogs.h"
#include "platform/toolbox/types.h"

enum {
  kSectionsDialogId = 441,
  kSectionRows = 25,            /* rows the dialog shows */
  kSectionColumns = 5,
  kSectionFirstTitle = 5,       /* items 5 to 9: the column titles */
  kSectionFirstCell = 10,       /* row i, column c: item 10 + 5 i + c */
  kSectionCompute = 171,
  kSectionCountItem = 173,
  kSectionLengthItem = 175,
  kSectionUnitItem = 176,
  kSectionCopy = 177,
  kSectionTitleList = 1007,
  kSectionTitleEntry = 28       /* entries 28 to 32 */
};

/* The section length the dialog last stored, in centimetres (0 until then). */
extern double gMrkSectionLength;

/* The visible pieces lying strictly across x (by their outline boxes): the largest right side
   and the smallest left side among them. False when the marker has no visible piece. */
bool piecesAcrossX(MrkDoc **doc, double x, double *maxRight, double *minLeft, bool *rightFound,
                   bool *leftFound);
/* Where the section before the line is cut: the left side of the pieces lying across it (when
   that is more than a centimetre before it), else of those across the right side of the
   nearest piece before it. False with cut 0 when there is none. found: some piece lay across. */
bool splitCutPosition(MrkDoc **doc, GuideLineRec **line, double *cut, bool *found);
/* Moves the split line rightwards from piece to piece until it lies beside pieces it may cut
   at, without the cut reaching back over another split line. */
void settleSplitLine(MrkDoc **doc, GuideLineRec **line);
/* Every split line replaced by split lines a section length (cm) apart, each settled. */
void autoPlaceSplitLines(MrkDoc **doc, double sectionLength);
/* The live split lines' positions of the current marker, ascending, as a new pointer block
   (DisposePtr); nil when there are none. */
double *sortedSplitPositions(int32_t *count);
bool hasSplitLines(MrkDoc **doc);
int32_t countSplitLines(MrkDoc **doc);

void getSectionColumnTitles(Str255 titles[kSectionColumns]);
/* count rows of five lengths as a new pointer block; nil when there are no split lines. */
double *buildSectionTable(MrkDoc **doc, int32_t *count);
/* The table text as a new handle of *length bytes; nil when memory is short. */
Handle sectionTableText(int32_t count, const double *rows, long *length);
void copySectionTable(int32_t count, const double *rows);

void fillSectionsDialog(DialogPtr dialog, int32_t count, const double *rows, double sectionLength);
/* Runs the dialog; true when the split lines changed. cancelled: the user cancelled. */
bool runSectionsDialog(MrkDoc **doc, bool *cancelled);
/* The dialog over a copy of the guide lines, put back on Cancel; true when the marker changed. */
bool doSectionsCommand(MrkDoc **doc);

#endif
