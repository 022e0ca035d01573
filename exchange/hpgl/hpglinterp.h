/*
 * hpglinterp.h: the HP-GL command interpreter, the plotter's state behind the plot reader.
 *
 * The interpreter keeps the state of a pen plotter (scaling points, user scaling, rotation,
 * current point and pen, polygon mode, input window, label settings) in single precision and
 * turns the drawing commands into recorded plot points and labels of gCurPlotRec. Nothing is
 * drawn and no file is written. Commands that only keep the stream in step (line types, pen
 * widths and colours, fills, fonts, pages) read their parameters and record nothing.
 *
 * Every file starts from the same state: initHpglReader resets all of it, polygon mode and
 * buffer, input window, plot size and text state included, and IN does the same as a plotter
 * would; DF and BP reset the rest. The polygon buffer keeps at most 2048 vertices; EP and FP
 * record it once as closed outlines, one per sub-polygon. Chord angles
 * are taken by their size and bounded to 0.5 to 180 degrees (5 when none can be read), sweeps
 * to one full turn, so that every arc ends. Three points of AT or RT on one line draw the line
 * to the end point. With the highest pen number at 0 or below every pen is replaced by pen 0.
 *
 * Owns the interpreter state and the commands.
 */
#ifndef VESTAMO_EXCHANGE_HPGL_HPGLINTERP_H
#define VESTAMO_EXCHANGE_HPGL_HPGLINTERP_H

#include <stdint.h>

struct HpglStream;

enum { kHpglMove = 1, kHpglDraw = 0 };
enum { kHpglPolygonMax = 2048 };

/* Runs one command; mnemonic holds the two letters, the first in the high byte, in any case. */
void execHpglCommand(int mnemonic, HpglStream *stream);
/* The single road to the recorded points: action kHpglMove or kHpglDraw, the point in user
   units when userUnits (converted to plotter units first), rotated when the plot is. */
void emitHpglPoint(int action, float x, float y, int userUnits);
/* One line step in the current pen and polygon state; relative adds the current point. */
void plotLineTo(int relative, float x, float y);
/* A label with the text state's reference point, direction and size. */
void recordPlotLabel(const char *text);
void initHpglReader(void);
void resetHpglState(void);

/* Read-only views for tests and the import. */
struct HpglStateView {
  float curX, curY;        /* the current point */
  float penX, penY;        /* the pen position, plotter units */
  int penDown;
  int16_t pen;             /* the current pen */
  int16_t highestPen;
  int labelTerminator;
  int polygonMode;
  int32_t polygonCount;    /* vertices in the polygon buffer */
  int windowSeen;
  int plotSizeSeen;
  float charWidth, charHeight;
};
HpglStateView hpglStateView(void);

#endif
