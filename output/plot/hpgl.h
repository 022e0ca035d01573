/*
 * hpgl.h: the HP-GL plotter and cutter driver (every device type but 1, 2, 5 and 23 written
 * to a plot file).
 *
 * PROVISIONAL. The HP-GL command sets are not written yet: opening the output reports that
 * and fails, so an emission for these device types stops before anything is written; the
 * other slots write nothing and the family has no transforms (choosePlotTransform gives 0).
 * The slot table and the pen-down switch the plotter page window uses are final.
 *
 * Owns kHpglDriverProcs, hpglDoubleByteText, hpglCentredTransform and gHpglPenDownCmd.
 */
#ifndef VESTAMO_OUTPUT_PLOT_HPGL_H
#define VESTAMO_OUTPUT_PLOT_HPGL_H

#include <stdint.h>

#include "output/plot/plotdriver.h"

extern const PlotDriverProcs kHpglDriverProcs;
/* The text routine of device types 17 and 18 (double-byte label commands). */
void hpglDoubleByteText(const void *text, int32_t x, int32_t y, uint8_t kind, int32_t size,
                        int32_t width, uint8_t dirCode, double ux, double uy, int32_t dx,
                        int32_t dy);
/* The transforms of device types 9 and 10 (page centred on the device origin); nil for now. */
extern const PlotTransformProc hpglCentredTransform[2];
/* 1 while every line gets its own pen-down command; 0 inside a spline run. */
extern uint8_t gHpglPenDownCmd;

#endif
