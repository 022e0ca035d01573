/*
 * cutprefs.cpp: the cut output's settings and their built-in values (see cutprefs.h).
 */
#include "marker/files/cutprefs.h"

#include "marker/app/prefs/mrkprefs.h"

uint8_t gCutSplitAtGuides, gCutCountUp, gCutOriginBlock, gCutStrokeLabels, gCutTextLabels;
uint8_t gCutMarkerMadePieces;
uint8_t gCutNotchesFirst, gCutReplunge, gCutSkipMarkedPoints, gCutSkipInternalLines;
uint8_t gCutFromFirstVertex, gStretchShortSlits, gFoldRunsFromEnds, gFoldLeads;
double gDefaultNotchWidth, gSlitStretchLimit, gSlitStretchLength, gFoldLeadLength;
uint8_t gCutLabelData, gLabelNumber, gLabelMarkerCode, gLabelModelName, gLabelPieceName;
uint8_t gLabelSize, gLabelBundle;
double gCutLabelLineHeight;

void resetCutPrefs(void) {
  gCutSplitAtGuides = 0;
  gCutCountUp = 1;
  gCutOriginBlock = 0;
  gCutStrokeLabels = 0;
  gCutTextLabels = 0;
  gCutMarkerMadePieces = 1;
  gCutNotchesFirst = 0;
  gCutReplunge = 0;
  gCutSkipMarkedPoints = 0;
  gCutSkipInternalLines = 0;
  gCutFromFirstVertex = 0;
  gDefaultNotchWidth = 0.5;
  gStretchShortSlits = 0;
  gSlitStretchLimit = 1.0;
  gSlitStretchLength = 1.0;
  gFoldRunsFromEnds = 1;
  gFoldLeads = 0;
  gFoldLeadLength = 5.0;
  gCutLabelData = 0;
  gLabelNumber = 0;
  gLabelMarkerCode = 0;
  gLabelModelName = 0;
  /* No preferences page item switches the piece name, so it is on from the start: a label or a
     piece list line without it says nothing of the piece. */
  gLabelPieceName = 1;
  gLabelSize = 0;
  gLabelBundle = 0;
  gCutLabelLineHeight = 1.0;
}

void takeCutPrefs(void) {
  gCutSplitAtGuides = gCutFileFlag17 ? 1 : 0;
  gCutLabelData = gCutFileFlag6 ? 1 : 0;
  gLabelSize = gCutFileFlag7 ? 1 : 0;
  gLabelModelName = gCutFileFlag8 ? 1 : 0;
  gLabelBundle = gCutFileFlag9 ? 1 : 0;
  gLabelNumber = gCutFileFlag10 ? 1 : 0;
}

namespace {
/* The built-in values hold from the start, before any preferences are applied. */
struct CutPrefsAtStart {
  CutPrefsAtStart() { resetCutPrefs(); }
} gCutPrefsAtStart;
}  // namespace
