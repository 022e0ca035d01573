/*
 * mrkoutput.h: the plot and cut output settings a marker keeps for itself (MrkOutputRec),
 * edited by the marker's output settings dialog and read by its plot and cut output.
 *
 * The record begins with the shared PlotConfig that the output drivers read through
 * gCurPlotConfig (patmodel/plotconfig.h); the marker's own settings follow it. So the one
 * global serves both programs: while the marker's dialog runs, gCurPlotConfig points at this
 * record, and a driver reading it sees a PlotConfig at the place it expects. The drivers read
 * only the plot part; the marker's own plot options follow the record (MrkPlotOptions).
 *
 * Lengths are centimetres. The record is made on first use with its defaults and freed with the
 * marker's header (disposeMrkPatDoc).
 */
#ifndef VESTAMO_MARKER_MODEL_MRKOUTPUT_H
#define VESTAMO_MARKER_MODEL_MRKOUTPUT_H

#include <stdint.h>

#include "patmodel/plotconfig.h"

struct MrkDoc;

/* Values of MrkPlotOptions.outlineMode */
enum { kOutlineEvery = 1, kOutlineNone = 2, kOutlineFirstOfPage = 3 };

constexpr int kFreeTextMax = 255;

/* The marker's plot options that the shared PlotConfig has no field for. They live right
   behind the MrkOutputRec in its handle (marker/files/plotsetup.h makes them with their
   defaults), so they are made, copied, swapped and freed with the record. */
struct MrkPlotOptions {
  uint32_t magic;                /* kPlotOptionsMagic once filled */
  uint8_t plotNotches;           /* notches are output; 1 */
  uint8_t plotThreePointMarkOpt; /* the three-point mark of pieces; 1 */
  uint8_t plotPieceXY;           /* the piece's x/y value pair */
  uint8_t plotMarkedElementsExtra; /* second selection of flagged internal elements */
  uint8_t plotDashedElements;    /* dashed selection of flagged internal elements */
  uint8_t plotSymbols;           /* symbols of pieces (and the cut file's marked points); 1 */
  uint8_t plotSizeName;          /* size name in pieces; 1 */
  uint8_t plotPieceTextOpt;      /* the piece's own text; 1 */
  uint8_t plotGarmentName;       /* garment name in pieces */
  uint8_t plotGarmentText2Opt;   /* the garment's second text in pieces */
  uint8_t plotMarkerName;        /* marker name in pieces */
  uint8_t plotMarkerText1Opt;    /* the marker's first text parameter in pieces */
  uint8_t plotBundleNumber;      /* bundle number in pieces; 1 */
  uint8_t plotGuideLinesOpt;     /* guide lines are output */
  uint8_t plotInternalRingsOpt;  /* internal rings of pieces; 1 */
  uint8_t plotMarkedElements;    /* first selection of flagged internal elements */
  uint8_t infoLineAfter;         /* one information line after the marker */
  uint8_t splitMarkSide;         /* 0: split boxes beyond the far edge, 1: the near edge; 1 */
  double splitMarkMargin;        /* cm on both sides of a split box */
  uint8_t infoBlockAfter;        /* information block after the marker; 1 */
  uint8_t plotFabricEdges;       /* fabric edge lines; 1 */
  uint8_t fabricEdgeExtra;       /* the preference byte behind plotFabricEdges */
  int32_t outlineMode;           /* kOutline...; 1 */
  uint8_t fitWidthToFabric;      /* the page width follows the fabric width; 1 */
  uint8_t fitLengthToMarker;     /* the page length holds the marker and its information; 1 */
  uint8_t infoBlockBefore;       /* information block before the marker */
  uint8_t infoLineBefore;        /* one information line before the marker */
  uint8_t freeTextOn;            /* the free text in every piece; 0 */
  uint8_t pageNumbers;           /* page numbers; 1 */
  char freeText[kFreeTextMax + 1]; /* zero-terminated; empty */
};

constexpr uint32_t kPlotOptionsMagic = 0x4d504f31;  /* 'MPO1' */

/* The marker's output settings. The output settings dialog edits the plot part and the options
   behind the record (the settings the plot and cut output read); the fields here are the
   dialog's own: how it shows and takes the lengths and the output factors (the factors
   themselves are plot.scaleX along the marker and plot.scaleY across the width). */
struct MrkOutputRec {
  PlotConfig plot;            /* what the shared drivers read; first, see above */
  uint8_t outMetric;          /* the dialog shows centimetres (1) or inches (0) */
  /* The lengths the output factors were typed as (-1.0 when they were typed as
     percentages). */
  double lengthTarget, widthTarget;
  uint8_t factorsProportional;
  uint8_t factorsAsPercent;
  uint8_t deviceType;
};

/* The options kept behind a marker's output settings record; nil for any other configuration
   and for a record whose options are not made yet. The pointer lives in the handle: take it
   again after anything that may move memory. */
MrkPlotOptions *plotOptionsOf(PlotConfig **config);

/* The marker's record, made with its defaults when it has none yet; nil without a marker or
   when memory is short. */
MrkOutputRec **markerOutputRec(MrkDoc **doc);
/* A new record with the defaults: metric, factors 1.0 typed as percentages, choices 1. */
MrkOutputRec **newMrkOutputRec(void);
void disposeMrkOutputRec(MrkOutputRec **rec);  /* nil does nothing */

#endif
