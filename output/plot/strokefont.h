/*
 * strokefont.h: the built-in single-stroke font with which texts are written by pen on
 * plotters and cutters (and on the printer when the configuration asks for stroked text).
 *
 * Every glyph is a polyline of at most ten points on a grid 10 units wide and 20 tall, origin
 * at the bottom-left of its cell; only capitals exist (a lower-case letter has its capital's
 * glyph). strokeGlyph turns one character into device units: scaled to the text height, moved
 * along the baseline and to the anchor, turned about a centre and rounded.
 *
 * Owns GlyphRec, gStrokeFont and gHighCharMap (the replacement codes of characters 128 to 255,
 * shared with the label writers; plotfile.cpp loads it). The text writers that walk a string
 * are in devtext.h.
 */
#ifndef VESTAMO_OUTPUT_PLOT_STROKEFONT_H
#define VESTAMO_OUTPUT_PLOT_STROKEFONT_H

#include <stdint.h>

#include "geometry/dpoint.h"

constexpr int kGlyphMaxPoints = 10;  /* points of one glyph */
constexpr int kGlyphCellWidth = 10;  /* grid units across a cell */
constexpr int kGlyphCellHeight = 20; /* grid units from the baseline to the top */

/* One glyph: of the font in grid units, or stroked in device units. */
struct GlyphRec {
  int16_t count;                  /* points used, 0 to kGlyphMaxPoints; 0: no glyph */
  int32_t x[kGlyphMaxPoints];     /* x of each point */
  int32_t y[kGlyphMaxPoints];     /* y of each point */
  uint8_t pen[kGlyphMaxPoints];   /* 0: move there with the pen up, 1: draw there */
};

extern GlyphRec gStrokeFont[128];    /* indexed by character code; filled by buildStrokeFont */
extern uint8_t gHighCharMap[128];    /* replacement of code 128 + i; all blanks (32) at start */

/* Fills gStrokeFont from the built-in table; called once at start-up, before any output. */
void buildStrokeFont(void);

/* Strokes the character ch (0 to 255) into glyph: height and advance in device units (the
   advance is added along the baseline before turning), the anchor (ax, ay), the direction's
   cosine and sine and the centre of turning. 1 when filled; 0 when the character has no glyph,
   glyph then untouched. On the printer (y down) the glyph is mirrored in y first. */
int strokeGlyph(uint8_t ch, GlyphRec *glyph, double height, double advance, double ax, double ay,
                double cosA, double sinA, DPoint centre);

#endif
