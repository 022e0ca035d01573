/*
 * plotdefaults.cpp: provisional printing and plot defaults (see plotdefaults.h).
 */
#include "patmodel/plotdefaults.h"

void initPrinting(short) {}

void initPlotDefaults(void) {}
