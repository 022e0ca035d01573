/*
 * hpgl.h: the HP-GL plotter and cutter driver (every device type but 1, 2, 5 and 23 written
 * to a plot file).
 *
 * The commands are the standard HP-GL and HP-GL/2 ones (IN, IP, SC, IW, SP, PU, PD, PA, CI,
 * LT, UL, ES, SI, DI, LB, CS, PG, VS, AS); what differs by device type is this table:
 *
 *   unit         11, 12: 0.01 mm; 15: 0.001 inch (y raised by 1 cm first); others: plotter
 *                units of 1/1016 inch. Input device coordinates are 0.1 mm; all conversions
 *                truncate toward zero.
 *   terminator T ";" for 6, 15-19, 24, 25, 29-32; a carriage return for the others
 *   pair         "X,Y" then T, or "," inside a spline run (gHpglPairEnd clear); the comma
 *                goes out with the next pair, any other command ends the list with T first;
 *                24 puts "PA," first; 29 ends every move's pair with T
 *   pen up/down  24 "PU;"/"PD;"; 3, 4, 29, 30 "PU"/"PD"; others "PU "/"PD "
 *   header       15 "@@PA;SP0;AS25;VS660;"; 24 "IP,SC;VS60;", three RS-232 device-control
 *                escapes and "CS10;"; others "IN" T and (not 6, 13, 14, 17, 18, 20, 28-30)
 *                "CS0" T; the input window "IW0,0,X,Y" (not 9, 10, 24, 28-30); the first tool;
 *                13, 14 a user line type and "PG 100"; 29 an "X" label at the origin
 *   page feed    after an inked page only: 15 "PG;", 17-19 "!PG", 20 "!G", 11, 12 "FL" and
 *                "PG", 13, 14 "PG <len>", 16, 21 "FF" (the segments the verification counts),
 *                26, 27 "PG" and a return home, 29, 30 nothing, others "PG"
 *   labels       "ES -0.3,0", "SI w,h" (cm; 15 in 0.001 inch), "DI", "LB" text ETX T;
 *                17, 18 mix "LB" runs with "JK" runs of JIS X 0208 codes for Shift-JIS text
 *
 * The file is opened, named, cut and closed by plotfile.h. In marker every page is fed, empty
 * or not, and hpglInputWindow writes an input window for the marker's own page.
 *
 * Owns kHpglDriverProcs, the transforms, the driver's flags and open file.
 */
#ifndef VESTAMO_OUTPUT_PLOT_HPGL_H
#define VESTAMO_OUTPUT_PLOT_HPGL_H

#include <stdint.h>

#include "output/plot/plotdriver.h"

extern const PlotDriver kHpglDriverProcs;
/* The text routine of device types 17 and 18 (double-byte label commands). */
void hpglDoubleByteText(const void *text, int32_t x, int32_t y, uint8_t kind, int32_t size,
                        int32_t width, uint8_t dirCode, double ux, double uy, int32_t dx,
                        int32_t dy);
/* The transforms of plot direction 1 (x along the feed, y from the paper's far edge) and 2;
   device type 29 moves both coordinates by 1500. */
DPoint hpglTransform1(DPoint p);
DPoint hpglTransform2(DPoint p);
/* The transforms of device types 9 and 10 (page centred on the device origin). */
extern const PlotTransformProc hpglCentredTransform[2];

/* 1 while every line gets its own pen-down command; 0 inside a spline run. Initially 1. */
extern uint8_t gHpglPenDownCmd;
/* 1 while every coordinate pair ends with the terminator; 0: pairs continue one list. */
extern uint8_t gHpglPairEnd;
/* The open plot file of this driver, 0 when none. */
extern short gHpglPlotRef;

/* Writes a label command at the pen for the current device type: heights and widths in
   tenths of a millimetre, a direction code (kTextAlong...; along a vector: (dx, dy)); types 17
   and 18 the double-byte form. Used by the text slot and the annotation layout. */
void writeHpglLabel(const uint8_t *chars, long len, int32_t height, int32_t width,
                    uint8_t dirCode, int32_t dx, int32_t dy);
/* Writes the double-byte label form (types 17 and 18) of chars. */
void writeHpglDoubleByteLabel(const uint8_t *chars, long len, int32_t height, int32_t width,
                              uint8_t dirCode, int32_t dx, int32_t dy);
/* 1 when b can start a two-byte Shift-JIS character (0x81-0x9F, 0xE0-0xFC). */
int isShiftJisLeadByte(uint8_t b);

/* marker: pen up, T and the input window "IW0,0,X,Y" for a page of width and length (cm,
   device scale applied), in the device type's units. */
void hpglInputWindow(double widthCm, double lengthCm);

#endif
