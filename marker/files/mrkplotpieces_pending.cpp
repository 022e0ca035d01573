/*
 * mrkplotpieces_pending.cpp: stand-ins for the piece and information output of a marker plot
 * page (mrkplotpieces.h) until that output is built. Each counts its calls
 * (gPendingPlotCalls) and draws nothing; a plot written meanwhile has its frame, edges, guide
 * lines and page numbers but neither pieces nor information texts.
 */
#include "marker/files/mrkplotpieces.h"

#include "marker/files/plotedges.h"
#include "marker/files/plotpages.h"
#include "marker/files/plotsetup.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/plotsettings.h"
#include "patmodel/plotconfig.h"

PendingPlotCalls gPendingPlotCalls;

void plotPlacedPiece(PatInstance **piece, int, int) {
  gPendingPlotCalls.placedPiece++;
  if (gPlotTableMode.on) advanceStrips(piece);
}

double infoBlockHeight(double *lineHeight, uint8_t withBlock) {
  gPendingPlotCalls.blockHeight++;
  double h = infoLineHeight();
  *lineHeight = h;
  if (!withBlock) return h;
  int32_t garments = gCurMarker ? (*gCurMarker)->garmentCount : 0;
  return h * (8 + 2 * garments);
}

void plotInfoLine(DPoint, DPoint) { gPendingPlotCalls.infoLine++; }

void plotInfoBlock(DPoint, double, DPoint, uint8_t) { gPendingPlotCalls.infoBlock++; }

void printInfoSheet(DPoint) { gPendingPlotCalls.infoSheet++; }
