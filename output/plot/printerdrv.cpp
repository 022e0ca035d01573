/*
 * printerdrv.cpp: the provisional printer driver (see printerdrv.h).
 */
#include "output/plot/printerdrv.h"

#include "output/plot/devtext.h"
#include "patmodel/printertext.h"
#include "shell/ui/alerts.h"

int32_t gPrinterDPI = 72;

namespace {

void noXY(int32_t, int32_t) {}
void noCircle(int32_t, int32_t, double) {}
void noStyle(int16_t) {}
int noTool(void) { return 1; }
int printerEndPage(int32_t) { return 1; }
int printerBeginPage(int32_t) {
  gPageInked = 0;
  gPenOnPage = 1;
  return 1;
}
int printerOpen(void) {
  internalMessageC("Printing is not available: nothing was printed.");
  return 0;
}
void noClose(int32_t) {}
void noSizes(int32_t *a, int32_t *b, int32_t *c, int32_t *d) { *a = *b = *c = *d = 0; }
void printerText(const void *text, int32_t x, int32_t y, uint8_t kind, int32_t size,
                 int32_t width, uint8_t dirCode, double, double, int32_t, int32_t) {
  printerPlotText(text, x, y, kind, size, width, dirCode);
}
void printerAnnot(AnnotRec *annot, int32_t, int32_t, DPoint offset, int32_t, int32_t) {
  plotAnnotLines(annot, offset);
}

}  // namespace

const PlotDriverProcs kPrinterDriverProcs = {
    noXY,  noXY,    noCircle, noStyle, noStyle, noTool,  noTool,  noXY,
    penToPrinterPage, printerEndPage, printerBeginPage, printerOpen, noClose, noSizes,
    printerText, printerAnnot, {nullptr, nullptr}};
