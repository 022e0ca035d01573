/*
 * plotdefaults.cpp: provisional printing and plot defaults (see plotdefaults.h).
 */
#include "output/plot/plotdefaults.h"

void initPrinting(short) {}

void initPlotDefaults(void) {}
