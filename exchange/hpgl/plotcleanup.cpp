/*
 * plotcleanup.cpp: provisional bodies of the plot clean-up steps (see plotcleanup.h).
 */
#include "exchange/hpgl/plotcleanup.h"

#include "services/menubar/cmdtrace.h"

void convertSpikesToNotches(void) { traceCmd("convertSpikesToNotches", 0, 0, 0, 0); }
void convertMarkPatsToNotches(void) { traceCmd("convertMarkPatsToNotches", 0, 0, 0, 0); }
void convertEndStubsAll(void) { traceCmd("convertEndStubsAll", 0, 0, 0, 0); }
int markFramePats(void) {
  traceCmd("markFramePats", 0, 0, 0, 0);
  return 0;
}
void linkInnerPats(int mode) { traceCmd("linkInnerPats", mode, 0, 0, 0); }
void smoothAllPats(void) { traceCmd("smoothAllPats", 0, 0, 0, 0); }
void labelsToAnnots(const HpglPlotRec *) { traceCmd("labelsToAnnots", 0, 0, 0, 0); }
