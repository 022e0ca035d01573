/*
 * importstate.h: what the import running now tells the routines it calls: the name of the file
 * it reads, for a DXF file the CAD system the file comes from, and the rest of the DXF import's
 * state for one file (reset by the start of each file's import, dxfimport.cpp):
 *
 *   field            meaning
 *   noBulge          1 until a boundary polyline with a non-zero bulge is met; decides whether
 *                    curves come from layer 3 points or from bulges, for this and every later
 *                    block of the file
 *   metric           1 for metric files (UNITS), 0 for imperial
 *   astmVersion      the number of the ASTM version text, 0 without one
 *   newerAccumark    the AUTHOR or version text names an AccuMark above version 8
 *   scale            file unit to model unit
 *   inFileUnits      1 while the translated patterns are still in file units (the finishing
 *                    scales them and clears it)
 *   importName       garment and document name of the import (zero-terminated, at most 255)
 *   headerValues     the values of the header texts by key (DxfHeaderKey; PRODUCT not kept),
 *                    "" for none
 *   rulResult        rules read from the grade-rule table, 0 at the start
 *   verticalGrains   patterns whose grain line is vertical
 *   firstNewPatId    the first pattern id of this file: patterns with a smaller id were in the
 *                    document before it
 *
 * gDxfOrigin holds the authoring system (DxfAuthor) under the kDxfOrigin... names, which the
 * pattern model's piece information file and the finishing read.
 *
 * The settings the DXF import reads (gImportInternalLines, gImportSewLines,
 * gGerberTextMarksOff, gInternalMarkLetters) are preferences (services/prefs/prefsglobals.h).
 *
 * Owns gImportFileName, gDxfOrigin and gDxfImport.
 */
#ifndef VESTAMO_DESIGN_EXCHANGE_IMPORTSTATE_H
#define VESTAMO_DESIGN_EXCHANGE_IMPORTSTATE_H

#include <stdint.h>

#include "design/exchange/aamaformat.h"
#include "platform/toolbox/types.h"
#include "services/prefs/prefsglobals.h"

/* The CAD systems a DXF file can come from, as gDxfOrigin holds them. */
enum {
  kDxfOriginUnknown = kDxfAuthorUnknown,
  kDxfOriginVestamo = kDxfAuthorVestamo,
  kDxfOriginGerber = kDxfAuthorGerber,
  kDxfOriginPad = kDxfAuthorPad,
  kDxfOriginInvestr = kDxfAuthorInvestr,
  kDxfOriginBrowzwear = kDxfAuthorBrowzwear,
  kDxfOriginTravenix = kDxfAuthorTravenix,
  kDxfOriginLectra = kDxfAuthorLectra,
  kDxfOriginAssyst = kDxfAuthorAssyst,  /* its DXF files have a piece information file */
  kDxfOriginOpti = kDxfAuthorOpti,
  kDxfOriginFk = kDxfAuthorFk,
  kDxfOriginConsult = kDxfAuthorConsult,
  kDxfOriginTesan = kDxfAuthorTesan,
  kDxfOriginDesigncad = kDxfAuthorDesigncad,
  kDxfOriginVetigraph = kDxfAuthorVetigraph
};

enum { kDxfHeaderValueBytes = 256 };

struct DxfImportState {
  uint8_t noBulge;
  uint8_t metric;
  uint8_t newerAccumark;
  uint8_t inFileUnits;
  int32_t astmVersion;
  double scale;
  char importName[256];
  char headerValues[kDxfHeaderKeyCount][kDxfHeaderValueBytes];
  int32_t rulResult;
  int32_t verticalGrains;
  int32_t pieceBlocks;     /* blocks translated as pieces (not the layout blocks) */
  uint8_t sizeBlocks;      /* no rule table, and a piece name on several blocks: a nest whose
                              sizes are graded from their outlines */
  int32_t firstNewPatId;
};

extern Str255 gImportFileName;  /* the file the current import reads, length-prefixed */
extern int32_t gDxfOrigin;      /* the CAD system of the DXF file being imported (kDxfOrigin...) */
extern DxfImportState gDxfImport;


/* gImportFileName into name: what the pattern model's import-name hook answers. */
void getImportFileName(StringPtr name);
/* The state of a new file: everything cleared, no bulge seen, metric, scale 1. */
void resetDxfImportState(void);
/* The value of a header key of the file being imported, "" when it gave none. */
const char *dxfHeaderValue(DxfHeaderKey key);
/* The value that stands for "no rule number" in the files of the current origin. */
int32_t dxfNoRuleNumber(void);

#endif
