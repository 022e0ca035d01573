/*
 * strokefont.cpp: the stroke font's glyph table and the stroking of one character (see
 * strokefont.h).
 *
 * The table is written as polylines, which buildStrokeFont turns into points with pen flags:
 * "x,y x,y ..." draws from the first point through the others, and ";" starts a new polyline
 * with a pen-up move. Characters that share a glyph share a row.
 */
#include "output/plot/strokefont.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "geometry/lines.h"
#include "output/plot/plotdriver.h"

GlyphRec gStrokeFont[128];
uint8_t gHighCharMap[128] = {
#define B8 32, 32, 32, 32, 32, 32, 32, 32
    B8, B8, B8, B8, B8, B8, B8, B8, B8, B8, B8, B8, B8, B8, B8, B8
#undef B8
};

namespace {

struct GlyphSource {
  const char *chars;   /* the characters that have this glyph */
  const char *strokes; /* its polylines */
};

const GlyphSource kGlyphs[] = {
    {"!", "4,0 4,2 6,2 6,0 4,0; 5,4 5,20"},
    {"\"", "4,20 4,16; 6,20 6,16"},
    {"#", "2,6 4,16; 8,16 6,6; 8,8 0,8; 2,14 10,14"},
    {"%", "0,0 10,20; 2,14 4,16; 6,4 8,6"},
    {"'`", "5,20 5,16"},
    {"(<[{", "10,0 2,10 10,20"},
    {")>]}", "0,0 8,10 0,20"},
    {"*", "2,10 8,10; 3,7 7,13; 3,13 7,7"},
    {"+", "5,5 5,15; 0,10 10,10"},
    {",", "4,0 6,2 4,4"},
    {"-", "0,10 10,10"},
    {".", "4,0 4,2 6,2 6,0 4,0"},
    {"/", "0,0 10,20"},
    {"0", "0,0 0,20 10,20 10,0 0,0 10,20"},
    {"1", "2,16 5,20 5,0; 0,0 10,0"},
    {"2", "0,20 10,20 10,10 0,10 0,0 10,0"},
    {"3", "0,20 10,20 10,0 0,0; 10,10 2,10"},
    {"4", "0,20 0,10 10,10; 8,20 8,0"},
    {"5", "10,20 0,20 0,10 10,10 10,0 0,0"},
    {"6", "10,20 0,20 0,0 10,0 10,10 0,10"},
    {"7", "0,20 10,20 4,0"},
    {"8", "0,0 0,20 10,20 10,0 0,0; 0,10 10,10"},
    {"9", "10,0 10,20 0,20 0,10 10,10"},
    {":", "5,2 2,5 5,8 8,5 5,2; 5,12 2,15 5,18 8,15 5,12"},
    {"=", "0,8 10,8; 0,12 10,12"},
    {"A", "0,0 0,20 10,20 10,0; 0,10 10,10"},
    {"B", "0,0 0,20 8,16 0,10 8,4 0,0"},
    {"C", "10,20 0,20 0,0 10,0"},
    {"D", "0,0 0,20 6,20 10,16 10,4 6,0 0,0"},
    {"E", "10,20 0,20 0,0 10,0; 0,10 6,10"},
    {"F", "10,20 0,20 0,0; 0,10 6,10"},
    {"G", "10,20 0,20 0,0 10,0 10,10 6,10"},
    {"H", "0,0 0,20; 10,20 10,0; 0,10 10,10"},
    {"I", "0,20 10,20; 5,20 5,0; 0,0 10,0"},
    {"J", "2,20 10,20; 6,20 6,0 0,0 0,8"},
    {"K", "0,0 0,20; 0,10 8,20; 0,10 8,0"},
    {"L", "0,20 0,0 10,0"},
    {"M", "0,0 0,20 5,10 10,20 10,0"},
    {"N", "0,0 0,20 10,0 10,20"},
    {"O", "0,0 0,20 10,20 10,0 0,0"},
    {"P", "0,0 0,20 10,20 10,10 0,10"},
    {"Q", "0,2 0,20 8,20 8,2 0,2; 6,4 10,0"},
    {"R", "0,0 0,20 10,20 10,10 0,10 10,0"},
    {"S", "10,18 10,20 0,20 0,10 10,10 10,0 0,0 0,2"},
    {"T", "0,20 10,20; 5,20 5,0"},
    {"U", "0,20 0,0 10,0 10,20"},
    {"V", "0,20 5,0 10,20"},
    {"W", "0,20 2,0 5,8 8,0 10,20"},
    {"X", "0,0 10,20; 0,20 10,0"},
    {"Y", "0,20 5,10 10,20; 5,10 5,0"},
    {"Z", "0,20 10,20 0,0 10,0"},
    {"\\", "0,20 10,0"},
    {"_", "0,0 10,0"},
    {"|", "5,0 5,20"},
};

/* The first and last codes that may have a glyph; the others are controls, blank or 126/127. */
constexpr int kFirstGlyphCode = 33;
constexpr int kLastGlyphCode = 125;

/* Parses one row's polylines into g; the table is ours, so a row never holds more than
   kGlyphMaxPoints points (the parse stops there all the same). */
void parseGlyph(const char *s, GlyphRec *g) {
  g->count = 0;
  uint8_t pen = 0;
  while (*s && g->count < kGlyphMaxPoints) {
    if (*s == ';') {
      pen = 0;
      s++;
      continue;
    }
    if (*s == ' ') {
      s++;
      continue;
    }
    char *end = nullptr;
    long x = std::strtol(s, &end, 10);
    long y = std::strtol(end + 1, &end, 10);
    g->x[g->count] = (int32_t)x;
    g->y[g->count] = (int32_t)y;
    g->pen[g->count] = pen;
    g->count++;
    pen = 1;
    s = end;
  }
}

/* Nearest integer, halves away from zero. */
int32_t roundAway(double v) { return (int32_t)(v > 0 ? v + 0.5 : v - 0.5); }

}  // namespace

void buildStrokeFont(void) {
  std::memset(gStrokeFont, 0, sizeof gStrokeFont);
  for (const GlyphSource &src : kGlyphs) {
    GlyphRec g;
    parseGlyph(src.strokes, &g);
    for (const char *c = src.chars; *c; c++) {
      int code = (unsigned char)*c;
      if (code < kFirstGlyphCode || code > kLastGlyphCode) continue;
      gStrokeFont[code] = g;
      if (code >= 'A' && code <= 'Z') gStrokeFont[code - 'A' + 'a'] = g;
    }
  }
}

int strokeGlyph(uint8_t ch, GlyphRec *glyph, double height, double advance, double ax, double ay,
                double cosA, double sinA, DPoint centre) {
  unsigned code = ch;
  if (code > 127) code = gHighCharMap[code - 128];
  if (code > 127) return 0;
  const GlyphRec *src = &gStrokeFont[code];
  if (src->count < 1) return 0;
  double scale = height / kGlyphCellHeight;
  bool turned = !(std::fabs(cosA - 1) < 0.0001 && std::fabs(sinA) < 0.0001);
  glyph->count = src->count;
  for (int i = 0; i < src->count; i++) {
    double x = src->x[i] * scale + advance;
    double y = src->y[i] * scale;
    if (gOutputKind == kOutputPrinter) y = -y;  /* the printer's y axis points down */
    x += ax;
    y += ay;
    if (turned) rotateDPtAbout(centre, DPoint{x, y}, cosA, sinA, &x, &y);
    glyph->x[i] = roundAway(x);
    glyph->y[i] = roundAway(y);
    glyph->pen[i] = src->pen[i];
  }
  return 1;
}
