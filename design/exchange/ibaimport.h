/*
 * ibaimport.h: the IBA commands of the Import menu (one file; every IBA file of a folder) and
 * the row placement of imported patterns that the folder command and the VET import share.
 *
 * Owns the commands and the placement; reading is ibafile.*, translating ibatranslate.*.
 */
#ifndef VESTAMO_DESIGN_EXCHANGE_IBAIMPORT_H
#define VESTAMO_DESIGN_EXCHANGE_IBAIMPORT_H

#include "geometry/dpoint.h"

struct PatRec;

/* The placement state of one command: the top-left (a) and bottom-right (b) corners of the last
   placed pattern, the lowest bottom so far and the last pattern's width. */
struct IbaPlacement {
  DPoint a, b;
  double lowest;
  double width;
};

void startIbaPlacement(IbaPlacement *state);
/* Places the first pattern from pat on that is no linked copy beside the last one placed, or at
   the start of a new row when it would pass the page's right edge; the gap is 20 cm. */
void placeImportedPat(PatRec **pat, IbaPlacement *state);
/* The page of an import's new document. */
void setImportPageSize(void);

long importIbaFileCmd(void);
long importIbaFolderCmd(void);
/* The folder command's work on a chosen folder: 1 when a window was kept with patterns. */
int importIbaFolder(short volume, long directory);

#endif
