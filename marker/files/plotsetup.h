/*
 * plotsetup.h: a marker's plot configuration: the shared PlotConfig that the output drivers
 * read through gCurPlotConfig, and the marker's own plot options beside it (MrkPlotOptions).
 *
 * Every marker keeps one configuration in its output settings record (MrkOutputRec.plot,
 * marker/model/mrkoutput.h). The fields the shared record already has are used in the
 * marker's meaning:
 *
 *   plotWidth    page width across the plot, cm          plotLength   page length along it, cm
 *   labelSize    height of texts inside pieces, cm       headerSize   height of information texts
 *   markSize     width of a shaped notch, cm             strokeText   texts in the stroke font
 *   choiceA      notch style (1 line, 3 shaped)          choiceAFlag  symbols with the outline pass
 *   choiceB      style of piece symbols                  distanceB    their size, cm
 *   scaleX/Y     scale along the marker / across it      deviceType   output device (also 32)
 *
 * The options the shared record has no field for live in MrkPlotOptions, kept at the end of
 * the same handle: it is made, copied, swapped and freed with the record, so no marker can see
 * another's options. mrkPlotConfig makes the record and its options with their defaults
 * (initMrkPlotConfig) the first time a marker's output needs them.
 *
 * Owns MrkPlotOptions, initMrkPlotConfig and the current options (curPlotOptions), which
 * follow gCurPlotConfig while a marker command runs.
 */
#ifndef VESTAMO_MARKER_FILES_PLOTSETUP_H
#define VESTAMO_MARKER_FILES_PLOTSETUP_H

#include <stdint.h>

#include "patmodel/plotconfig.h"

struct MrkDoc;

/* Values of MrkPlotOptions.outlineMode */
enum { kOutlineEvery = 1, kOutlineNone = 2, kOutlineFirstOfPage = 3 };

/* Device types the marker treats in its own way. */
enum { kDevFramedPage = 32, kDevMirrored = 31, kDevVerifyShort = 16, kDevVerifyLong = 21 };

constexpr int kFreeTextMax = 255;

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

/* Fills the shared part and the options of a marker's configuration with the plot defaults
   (the marker preferences where they hold one). */
void initMrkPlotConfig(MrkDoc **doc, PlotConfig **config, MrkPlotOptions *options);

/* The marker's configuration, made with its defaults on first use; nil without a marker or
   when memory is short (the out-of-memory flag set). */
PlotConfig **mrkPlotConfig(MrkDoc **doc);
/* The options kept with a configuration that mrkPlotConfig made; nil for any other. The
   pointer lives in the handle: take it again after anything that may move memory. */
MrkPlotOptions *plotOptionsOf(PlotConfig **config);
/* The options of gCurPlotConfig, nil when it is not a marker's. */
MrkPlotOptions *curPlotOptions(void);

/* The section spacing of a marker's output settings in centimetres: the margin of its split
   marks, which the sections' split lines keep on both sides (gMrkShellHooks.sectionSpacing,
   installed with the plot commands); 0 when the configuration cannot be made. */
double markerSectionSpacing(MrkDoc **doc);

/* The marker's annotation-text slot of the printer: the printer's printAnnotText with the same
   arguments while the current configuration plots the internal lines of pieces (the pass that
   carries their text annotations), else nothing. installMarkerPlotCommands puts it into the
   printer's slot (gMarkerPrinterAnnotSlot). */
struct AnnotRec;
void printAnnotTextIfOn(AnnotRec *annot, int32_t x, int32_t y, DPoint offset, int32_t height,
                        int32_t width);

#endif
