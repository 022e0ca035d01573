/*
 * mrkoutput.h: the plot and cut output settings a marker keeps for itself (MrkOutputRec),
 * edited by the marker's output settings dialog and read by its plot and cut output.
 *
 * The record begins with the shared PlotConfig that the output drivers read through
 * gCurPlotConfig (patmodel/plotconfig.h); the marker's own settings follow it. So the one
 * global serves both programs: while the marker's dialog runs, gCurPlotConfig points at this
 * record, and a driver reading it sees a PlotConfig at the place it expects. The drivers read
 * only the plot part; the marker's fields after it are the dialog's and the marker's output's.
 *
 * Lengths are centimetres. The record is made on first use with its defaults and freed with the
 * marker's header (disposeMrkPatDoc).
 */
#ifndef VESTAMO_MARKER_MODEL_MRKOUTPUT_H
#define VESTAMO_MARKER_MODEL_MRKOUTPUT_H

#include <stdint.h>

#include "patmodel/plotconfig.h"

struct MrkDoc;

/* The option check boxes of the output settings, one byte each in outOptions, in this order of
   their dialog items: 8, 9, 78, 79, 27, 10, 6, 7, 5, 19, 20, 21, 23, 11, 22, 77, 86, 31, 32, 81. */
enum { kMrkOutOptionCount = 20 };

struct MrkOutputRec {
  PlotConfig plot;            /* what the shared drivers read; first, see above */
  uint8_t outMetric;          /* the dialog shows centimetres (1) or inches (0) */
  double outNum13, outNum29;  /* 0 or more */
  double outNum59;            /* 0.1 to 3.0 */
  uint8_t outOptions[kMrkOutOptionCount];
  uint8_t outModeAAlt;
  double outNum89;            /* 0 to 10 */
  int32_t outChoice49;        /* 1 to 3 */
  uint8_t outChoice61;        /* 0 or 1 */
  int32_t outChoice55;        /* 1 to 3 */
  double outNum64;            /* 0 to 10 */
  int32_t outChoice52;        /* 1 to 3 */
  double outNum60;            /* 0 to 10 */
  uint8_t outModeA;
  int32_t outChoice34;        /* 1 to 3 */
  uint8_t outModeB, outModeBAlt;
  char *outText76;            /* own zero-terminated copy, nil for none; stored as typed */
  /* Output factors along the marker and across the width, and the lengths they were typed as
     (-1.0 when they were typed as percentages). */
  double lengthFactor, widthFactor;
  double lengthTarget, widthTarget;
  uint8_t factorsProportional;
  uint8_t factorsAsPercent;
  uint8_t deviceType;
};

/* The marker's record, made with its defaults when it has none yet; nil without a marker or
   when memory is short. */
MrkOutputRec **markerOutputRec(MrkDoc **doc);
/* A new record with the defaults: metric, factors 1.0 typed as percentages, choices 1. */
MrkOutputRec **newMrkOutputRec(void);
void disposeMrkOutputRec(MrkOutputRec **rec);  /* nil does nothing */

#endif
