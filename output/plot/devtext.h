/*
 * devtext.h: what the output drivers share for texts: the bytes of label commands, texts
 * written with the stroke font, the layout of text annotations line by line, and the
 * placing of a text along a line.
 *
 * Owns gStrokeUnit and gStrokeSize (set by each driver's gPlotGetTextSizes) and
 * gSvgExporting (set by the SVG export while it runs). The glyphs are strokefont.h's.
 */
#ifndef VESTAMO_OUTPUT_PLOT_DEVTEXT_H
#define VESTAMO_OUTPUT_PLOT_DEVTEXT_H

#include <stdint.h>

#include "geometry/dpoint.h"

struct AnnotRec;
struct GlyphRec;

extern double gStrokeUnit;     /* glyph units per device unit of the current driver */
extern double gStrokeSize;     /* stroked text height per size unit */
extern uint8_t gSvgExporting;  /* the SVG export is running: no device directions */

/* Region code of the Greek system, whose high characters labels spell out. */
constexpr short kGreekRegion = 20;

/* Writes the characters of a label command to the plot file ref: bytes below 128 as they
   are, others through gHighCharMap, or spelled out in the Greek region. Control characters
   and DEL (the label terminator ETX among them), as given or as the map gives them, are
   written as blanks, so a text always stays one label. */
void writeLabelChars(const uint8_t *text, long len, short ref);

/* Writes len characters at (x, y) (device units) as pen strokes through gPlotPenTo: size as
   the driver's text size, a direction code (kTextAlong...; any other code uses (ux, uy)). 1. */
int plotStrokeText(int32_t x, int32_t y, const uint8_t *text, long len, double size,
                   uint8_t dirCode, double ux, double uy);
/* Hands the points of a stroked glyph to gPlotPenTo in glyph units of the driver, then the
   last point once more with the pen up. */
void emitGlyph(const GlyphRec *glyph);

/* The stroke-font path of printerPlotText (patmodel/printertext.h's gDrawStrokeTextHook):
   plotStrokeText along the direction code, p1 and p2 as its direction vector. */
void drawStrokeText(int32_t x, int32_t y, const unsigned char *text, int32_t length,
                    double height, uint8_t dirCode, double p1, double p2);

/* The gPlotAnnotText of the text-command and HP-GL drivers (and the printer's stroked
   path): one label or stroked line per text line, placed and turned as on the screen. offset
   is the plot offset; the plot generation passes (0, 0). */
void plotAnnotLines(AnnotRec *annot, DPoint offset);

/* A text along the segment p0-p1, line lineIndex of height lineHeight (model units): the
   anchor beside p0, the text direction (cosine, sine) and, unless the SVG export runs, the
   direction in device units (dx, dy), mapped through gPlotMapPoint (plotdriver.h). */
void textAlongLine(DPoint p0, DPoint p1, int32_t lineIndex, double lineHeight, DPoint *anchor,
                   double *cosA, double *sinA, int32_t *dx, int32_t *dy);

#endif
