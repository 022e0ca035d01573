/*
 * plotconfig.h: the plot, cut and print configuration of a document (PlotConfig), the device
 * globals a chosen output device sets, and the routines that make, refresh and free a
 * configuration.
 *
 * Every pattern document owns one PlotConfig (made by newPatDoc, stored in .PAT files field by
 * field by storage/patfile, freed by disposePatDoc); the program owns gDefPlotConfig (shell/app)
 * for exports without a document. The plot generation and the device drivers (output/plot)
 * read the configuration in use through gCurPlotConfig. Lengths are centimetres unless said
 * otherwise; areaMin and areaMax are model units (kModelUnitsPerCm to the centimetre).
 *
 * The record keeps, beside the fields the output code names, the stored bytes and numbers of
 * the file layout that nothing reads (optFlag11, stored22 ... stored52): they travel with the
 * document unchanged. The page size is the document's own (PatDoc.pageWidth/pageHeight).
 *
 * Owns PlotConfig, gCurPlotConfig and the chosen-device globals; the preference defaults a new
 * configuration starts from are services/prefs's, the device list PlotDeviceRec its too.
 */
#ifndef VESTAMO_PATMODEL_PLOTCONFIG_H
#define VESTAMO_PATMODEL_PLOTCONFIG_H

#include <stdint.h>

#include "geometry/dpoint.h"
#include "platform/toolbox/types.h"

struct PatDoc;
struct PlotDeviceRec;

constexpr int kPlotOptBytes = 12;     /* check-box options of the output */
constexpr int kPlotSizeNames = 80;    /* size-name slots of the size selection */

/* The twelve output options, numbered as plotOption takes them (their output-settings item in
   brackets). */
enum PlotOption {
  kOptNotchShapes = 1,    /* [11] notch shapes are cut into the plotted outline */
  kOptGrainLines = 2,     /* [12] grain lines */
  kOptPercentLabel = 3,   /* [17] the pattern's x and y percentages follow the size label */
  kOptImageFrames = 4,    /* [18] frames of image objects */
  kOptDashedSecond = 5,   /* [13] the other of sew line and cut line is dashed */
  kOptInnerMarks = 6,     /* [14] marks of inner points */
  kOptSizeLabel = 7,      /* [9] size-name label line */
  kOptPatLabel = 8,       /* [10] pattern-name label line */
  kOptGarmentLabel = 9,   /* [8] garment-name label line */
  kOptLinkedCopies = 10,  /* [15] linked copies */
  kOptDartPieces = 11,    /* [16] dart pieces */
  kOptPageHeader = 12     /* [32] page header on the first page */
};

/* The highest device type (PlotConfig.deviceType runs from 1) */
enum { kDevTypeMax = 32 };

struct PlotConfig {
  /* Stored in .PAT files; the numbers of the file layout in brackets. */
  uint8_t unitsMetric;      /* [1] the output dialog shows centimetres (1) or inches (0) */
  double plotWidth;         /* [2] paper or table width across the feed, cm */
  double plotLength;        /* [3] page length along the feed, cm */
  double labelSize;         /* [4] height of label texts, cm */
  double headerSize;        /* [5] height of header texts, cm */
  double gapX;              /* [6] set-back of dart drill holes toward the dart's other point */
  double gapY;              /* [25] extension of the temporary dart pieces of a plot, cm */
  double markSize;          /* [26] width of the box notch, cm, 0.1 to 3 */
  uint8_t sizesTogether;    /* [7] 1: all selected sizes in one emission, 0: one per size */
  uint8_t optLabels[9];     /* [8-16] options 1 to 9 (PlotOption), 1 = on */
  uint8_t optFlag11;        /* [17] the preferences' output flag 11; read by nothing */
  int8_t spareByte;         /* [18] -1, never read */
  uint8_t optLabels2[3];    /* [19-21] options 10 to 12 */
  uint8_t stored22;         /* [22] kept as read */
  uint8_t stored24;         /* [24] kept as read */
  uint8_t stored23;         /* [23] kept as read */
  uint8_t stored51;         /* [51] kept as read */
  double stored52;          /* [52] kept as read */
  int32_t choiceA;          /* [27] notch style: 1 slit, 2 V, 3 slit in a box of markSize */
  uint8_t choiceAFlag;      /* [28] 1: inner-point marks in the outline pass, 0: inner pass */
  int32_t choiceB;          /* [29] inner-point marks: 1 circle, 2 diagonal, 3 upright cross */
  double distanceB;         /* [30] their size, cm, 0 to 10 */
  int32_t choiceC;          /* [31] outline-vertex marks, the same three shapes */
  double distanceC;         /* [32] their size, cm, 0 to 10 */
  uint8_t strokeText;       /* [33] texts as stroke-font strokes; from the device */
  uint8_t stored46;         /* [46] kept as read */
  int32_t stored48;         /* [48] kept as read */
  uint8_t areaSet;          /* [34] a plot area was chosen with the plot-area tool */
  DPoint areaMin;           /* [35] first corner of the plot area, model units */
  DPoint areaMax;           /* [36] second corner; the page extent in a new document */
  double scaleX;            /* [37] scale along x, 1.0 = 100 % */
  double scaleY;            /* [38] scale along y */
  double reserved1;         /* [39] -1, read by nothing */
  double reserved2;         /* [40] -1, read by nothing */
  uint8_t reserved3;        /* [41] 1, read by nothing */
  uint8_t reserved4;        /* [42] 1, read by nothing */
  uint8_t dashAllowed;      /* [47] the HP-GL driver writes line types; from the device */
  uint8_t deviceType;       /* [43] device type 1 to 32; from the device */
  double dashLength;        /* [44] first value of the user line type (types 13, 14) */
  double dashGap;           /* [45] its second value */
  int32_t cutToolNumber;    /* [49] tool selected for cutting; from the device */
  int32_t penToolNumber;    /* [50] tool selected for drawing; from the device */
  int32_t sizeCount;        /* [53] sizes the selection was made for: bytes of sizeSelected */
  int32_t baseSize;         /* [54] base size index of that size list */
  uint8_t *sizeSelected;    /* [55] pointer block of sizeCount bytes, 1 = output; nil or owned */
  /* Not stored */
  char *sizeNames[kPlotSizeNames]; /* owned copies of the size names; valid below sizeCount */
  Str255 configName;        /* a name; the SVG export keeps its file name here */
};

/* The configuration of the output under way; nil while none is. */
extern PlotConfig **gCurPlotConfig;

/* ---- Globals of the chosen output device (set by applyPlotDevice) ---- */
extern Str255 gPlotFileSuffix;    /* suffix of plot file names; "PLT" until a device is chosen */
extern double gPlotUnitScale;     /* calibration factor of the device; 1.0 */
extern uint8_t gOneFilePerPage;   /* each page goes to a file of its own */
extern Str255 gPlotOutFolder;     /* folder of named plot files, colon form; empty */

/* ---- Making and freeing ---- */

/* Fills config with the plot defaults of the preferences. With a document, areaMax is its page
   extent in model units; without one (the program's default) areaMax is left as it was. The
   size names already held are not freed: config must be fresh (zero-filled). */
void initPlotConfig(PatDoc **doc, PlotConfig **config);
/* The page extent of doc in model units: its page size times 5 to the centimetre, or 12.7 to
   the inch in an imperial document; a new configuration's areaMax. */
DPoint plotPageExtent(PatDoc **doc);
void disposePlotConfig(PlotConfig **config);  /* nil does nothing; names, selection, handle */
/* Frees the size names and the selection of a configuration held in a pointer block. */
void clearPlotConfigSizes(PlotConfig *config);

/* ---- Sizes and devices ---- */

/* Brings config's size selection in line with the current size list (gSizeCount, gBaseSize):
   a changed list selects its base size alone. With warn and some size other than the base
   selected, shows message 52 unless a visible pattern of the current document is graded.
   1, or 0 when memory failed (gMemFailed set): sizeCount is then 0 with no selection and the
   command must stop. */
int refreshPlotSizes(PlotConfig **config, int warn);

/* Copies the device's part into gCurPlotConfig and the chosen-device globals. */
void applyPlotDevice(const PlotDeviceRec *device);

/* The option byte n (PlotOption 1 to 12) of config; nil for another n. */
uint8_t *plotOption(PlotConfig *config, int n);

/* The notch defaults of a configuration when nothing else sets them. */
constexpr double kDefNotchWidth = 0.5;
constexpr int32_t kDefNotchStyle = 1;

#endif
