/*
 * textcmd.h: the driver of the text-command plotters and cutters (device types 1, 2, 5, 23).
 *
 * The language is short commands separated by blanks, coordinates in 0.1 mm as signed decimal
 * numbers each followed by one blank:
 *
 *   "U x y "         pen up, move             "D x y "        pen down, draw
 *   "CC x y r "      circle, r in 0.01 cm     "L6 " / "L0 "   dashed / solid lines
 *   "U x y O "       origin at (x, y)         "F<len> "       paper feed after an inked page
 *   "S(S<h>,W<w>,NI,,X<dx>,Y<dy>)<text>\x03 "  label: height and width codes, direction
 *
 * A file starts with the header "! PT3 LL0,0 UR<L>,<W>@;: H A U P1 ECM L0 ET03" (L and W the
 * page length and the paper width in thousandths of an inch, W with 80 added) and ends with
 * "@". Page 1 begins with "U 0 0 O " (origin at the pen's home).
 *
 * Owns the driver's slot table and its transforms; the plot files are plotfile.h's, the texts
 * devtext.h's.
 */
#ifndef VESTAMO_OUTPUT_PLOT_TEXTCMD_H
#define VESTAMO_OUTPUT_PLOT_TEXTCMD_H

#include "output/plot/plotdriver.h"

extern const PlotDriver kTextCmdDriverProcs;

/* The transforms of plot direction 1 (x along the feed, y from the paper's far edge) and 2. */
DPoint textCmdTransform1(DPoint p);
DPoint textCmdTransform2(DPoint p);

/* The label size codes of a text height in tenths of a millimetre: height / 7 rounded, at
   most 255, after the height is raised to 25; the width code is the height code times
   gCharAspect, rounded, at least 1. */
int32_t textCmdHeightCode(double tenthsMm);
int32_t textCmdWidthCode(int32_t heightCode);

/* Writes a label command at the pen: height and width codes, a direction code (kTextAlong...;
   along a vector: (dx, dy)), the characters through writeLabelChars. */
void writeTextCmdLabel(const uint8_t *chars, long len, int32_t height, int32_t width,
                       uint8_t dirCode, int32_t dx, int32_t dy);

/* The open plot file of this driver, 0 when none. */
extern short gTextCmdPlotRef;

#endif
