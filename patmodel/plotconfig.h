/*
 * plotconfig.h: a document's output (plot and cut) settings.
 *
 * PROVISIONAL, partly. The record holds every field that pattern documents store, in the
 * order the output subsystem declares them, so files keep them whole; what each one means to
 * the plot generation and the drivers comes with the device configuration, which also fills
 * them from the preferences. initPlotConfig sets the factory values known so far, the page
 * size of the document and the notch defaults. The fields numbered 21 to 24, 46 to 48, 51 and
 * 52 in the file layout have no named meaning yet and are kept under their numbers.
 *
 * Owns PlotConfig and gCurPlotConfig.
 */
#ifndef VESTAMO_PATMODEL_PLOTCONFIG_H
#define VESTAMO_PATMODEL_PLOTCONFIG_H

#include <stdint.h>

#include "geometry/dpoint.h"

struct PatDoc;

constexpr int kPlotOptBytes = 12;     /* check-box options of the output */
constexpr int kPlotSizeNames = 80;    /* size-name slots after the size selection */

struct PlotConfig {
  /* Not stored in files: the page comes from the document, the size names from the sizes. */
  int32_t pageWidth;        /* page width of the document, in its units */
  int32_t pageHeight;       /* page height */
  /* Stored, in declaration order (the numbers of the file layout in brackets) */
  uint8_t unitsMetric;      /* [1] lengths shown in centimetres (1) or inches (0) */
  double plotWidth;         /* [2] paper width, cm */
  double plotLength;        /* [3] page length, cm */
  double labelSize;         /* [4] height of label texts, cm */
  double headerSize;        /* [5] height of header texts, cm */
  double gapX;              /* [6] set-back of dart drill holes, cm */
  double gapY;              /* [25] extension of temporary dart pieces, cm */
  double notchWidth;        /* [26] width of a notch whose curve point has no width, cm */
  uint8_t sizesTogether;    /* [7] every selected size in one emission */
  uint8_t optLabels[9];     /* [8-16] output options 1 to 9 */
  int8_t spareByte;         /* [17] -1 */
  uint8_t optLabels2[3];    /* [18-20] output options 10 to 12 */
  uint8_t stored21;         /* [21] */
  uint8_t stored22;         /* [22] */
  uint8_t stored24;         /* [24] */
  uint8_t stored23;         /* [23] */
  uint8_t stored51;         /* [51] */
  double stored52;          /* [52] */
  int32_t notchStyle;       /* [27] notch style of such a notch: 1 slit, 2 V, 3 box */
  uint8_t choiceAFlag;      /* [28] inner-point marks in the outline pass */
  int32_t choiceB;          /* [29] shape of inner-point marks */
  double distanceB;         /* [30] their size, cm */
  int32_t choiceC;          /* [31] shape of outline-vertex marks */
  double distanceC;         /* [32] their size, cm */
  uint8_t strokeText;       /* [33] texts as stroke-font strokes */
  uint8_t stored46;         /* [46] */
  uint8_t stored47;         /* [47] */
  int32_t stored48;         /* [48] */
  uint8_t areaSet;          /* [34] a plot area was chosen */
  DPoint areaMin;           /* [35] plot area, model units */
  DPoint areaMax;           /* [36] */
  double scaleX;            /* [37] */
  double scaleY;            /* [38] */
  double reserved1;         /* [39] -1 */
  double reserved2;         /* [40] -1 */
  uint8_t reserved3;        /* [41] 1 */
  uint8_t reserved4;        /* [42] 1 */
  uint8_t deviceType;       /* [43] device type 1 to 32 */
  double dashLength;        /* [44] */
  double dashGap;           /* [45] */
  int32_t cutToolNumber;    /* [49] */
  int32_t penToolNumber;    /* [50] */
  int32_t sizeCount;        /* [53] sizes of the size selection: the bytes of sizeSelected */
  int32_t baseSize;         /* [54] base size index of that selection */
  uint8_t *sizeSelected;    /* [55] pointer block of sizeCount bytes, nil when 0; owned */
  int32_t sizeNames[kPlotSizeNames]; /* table after the block; cleared when a file is read */
};

/* The configuration of the output under way; nil while none is. */
extern PlotConfig **gCurPlotConfig;

/* The notch defaults of a new configuration. */
constexpr double kDefNotchWidth = 0.5;
constexpr int32_t kDefNotchStyle = 1;

void initPlotConfig(PatDoc **doc, PlotConfig **config);  /* doc nil: the program's default */
void disposePlotConfig(PlotConfig **config);  /* nil does nothing; frees the size selection */

#endif
