/*
 * hpgl.cpp: the provisional HP-GL driver (see hpgl.h).
 */
#include "output/plot/hpgl.h"

#include "shell/ui/alerts.h"

uint8_t gHpglPenDownCmd = 1;

namespace {

void noXY(int32_t, int32_t) {}
void noCircle(int32_t, int32_t, double) {}
void noStyle(int16_t) {}
int noTool(void) { return 1; }
void noPen(int32_t, int32_t, uint8_t) {}
int noPage(int32_t) { return 1; }
/* Nothing can be written for these devices yet: the emission stops here, and says why. */
int hpglOpen(void) {
  internalMessageC("The HP-GL plot driver is not available: nothing was written.");
  return 0;
}
void noClose(int32_t) {}
void noSizes(int32_t *a, int32_t *b, int32_t *c, int32_t *d) { *a = *b = *c = *d = 0; }
void noText(const void *, int32_t, int32_t, uint8_t, int32_t, int32_t, uint8_t, double, double,
            int32_t, int32_t) {}
void noAnnot(AnnotRec *, int32_t, int32_t, DPoint, int32_t, int32_t) {}

}  // namespace

void hpglDoubleByteText(const void *, int32_t, int32_t, uint8_t, int32_t, int32_t, uint8_t,
                        double, double, int32_t, int32_t) {}

const PlotTransformProc hpglCentredTransform[2] = {nullptr, nullptr};

const PlotDriverProcs kHpglDriverProcs = {
    noXY,  noXY,    noCircle, noStyle, noStyle, noTool,  noTool,  noXY,
    noPen, noPage,  noPage,   hpglOpen, noClose, noSizes, noText, noAnnot,
    {nullptr, nullptr}};
