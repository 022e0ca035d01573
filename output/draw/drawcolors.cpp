/*
 * drawcolors.cpp: drawing colours and the erase style (see drawcolors.h).
 */
#include "output/draw/drawcolors.h"

#include <math.h>

#include "output/draw/drawglobals.h"
#include "platform/toolbox/drawtext.h"
#include "services/prefs/newdocprefs.h"
#include "services/ui/colors.h"
#include "services/util/environment.h"

RGBColor gPenColors[kPenColorCount];
RGBColor gSizeColors[kSizeColorCount];
RGBColor gFillOpColor;
RGBColor gGrayMid;
RGBColor gGrayDark;
RGBColor gGrayPale;
RGBColor gGrayDeep;
RGBColor gSavedForeColor;
uint8_t gNoColorChange = 0;
int16_t gPatColorIndex = 0;
int16_t gWindowBackColorIndex = 6;

// Each byte is one row of eight pixels. 0xAA and 0x55 set four bits a row, 0x77 and 0xDD six, 0x88
// and 0x22 two, which gives the 50, 75 and 25 percent shades.
const Pattern gPatBlack = {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
const Pattern gPatGray = {{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}};
const Pattern gPatDkGray = {{0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD}};
const Pattern gPatLtGray = {{0x88, 0x22, 0x88, 0x22, 0x88, 0x22, 0x88, 0x22}};

namespace {

// Positions matter: the kPen names, kSizeFromPen and mapOldColorToIndex all pick entries by index.
const RGBColor kPenTable[kPenColorCount] = {
    {0, 0, 0},             {16383, 16383, 16383}, {64512, 62333, 1327},  {62167, 2134, 34028},
    {56683, 2242, 1698},   {577, 43860, 60159},   {0, 32768, 4528},      {0, 0, 54272},
    {65535, 1966, 1966},   {4096, 33280, 65535},  {7168, 4096, 65535},   {65535, 26112, 6144},
    {65535, 4096, 65535},  {1804, 65535, 2076},   {65535, 0, 32767},     {28416, 4096, 65535},
    {3276, 16383, 6553},   {9174, 19660, 13762},  {65535, 61680, 41120}, {6553, 32767, 32767},
    {26214, 6553, 13107},  {65535, 65535, 65535}, {27391, 52222, 22271}, {16639, 47103, 62718},
    {53246, 34815, 57854}, {64766, 24575, 23295}, {63742, 42495, 18943}, {62718, 52734, 20735},
    {0, 21503, 37631},     {65278, 12032, 37375}, {22527, 35071, 10752}};

/* Size colour k is this pen colour. */
const int kSizeFromPen[kSizeColorCount] = {6, 14, 9, 20, 11, 10, 4, 16};

/* The blend weight of fills: the fraction of the fill colour that shows, and of what lies below. */
constexpr double kFillWeight = 40000.0 / 65535.0;
// Zero until filled; unblendColor takes a zero first entry as the sign that initDrawColors has not
// run yet.
double gaFillFrac[3];       /* f per component */
double gaUnderFrac[3];      /* 1 - f per component */

RGBColor grey(uint16_t v) { return RGBColor{v, v, v}; }

/* One condition for every setting and the restore: a save is never left unrestored. */
bool colourChangesAllowed(void) { return !gNoColorChange && gColorOn; }

// Solves target = f * result + (1 - f) * back for the result, then clamps it, since not every
// target can be reached. With f = 40000/65535 and a white back of 65535, target 50000 gives (50000
// - 25535) / f, about 40082.8, stored as 40083; target 20000 comes out negative and becomes 0.
uint16_t unblendComponent(uint16_t target, uint16_t back, int i) {
  double v = ((double)target - (double)back * gaUnderFrac[i]) / gaFillFrac[i];
  if (v < 0.0) v = 0.0;
  if (v > 65535.0) v = 65535.0;
  return (uint16_t)floor(v + 0.5);  /* non-negative: half away from zero */
}

}  // namespace

// The order counts: the size colours are copied out of gPenColors, so that table is filled first,
// and setDefaultDrawColors reads gColorTable, so initColorTable runs before it.
void initDrawColors(void) {
  for (int i = 0; i < kPenColorCount; i++) gPenColors[i] = kPenTable[i];
  gFillOpColor = grey(40000);
  gGrayMid = grey(40000);
  gGrayDark = grey(25000);
  gGrayPale = grey(62258);
  gGrayDeep = grey(28527);
  for (int i = 0; i < 3; i++) {
    gaFillFrac[i] = kFillWeight;
    gaUnderFrac[i] = 1.0 - kFillWeight;
  }
  for (int i = 0; i < kSizeColorCount; i++) gSizeColors[i] = gPenColors[kSizeFromPen[i]];
  initColorTable();
  setDefaultDrawColors();
}

// Each colour and its table index are set together so that they keep naming the same gColorTable
// entry.
void setDefaultDrawColors(void) {
  gPatColor = gColorTable[0];
  gWindowBackColor = gColorTable[6];
  gPatColorIndex = 0;
  gWindowBackColorIndex = 6;
}

// An index outside 0..30 changes nothing, and the save slot keeps its earlier colour.
void setPenColor(int index) {
  if (!colourChangesAllowed() || index < 0 || index >= kPenColorCount) return;
  GetForeColor(&gSavedForeColor);
  RGBForeColor(&gPenColors[index]);
}

// Colour 0 is not reused for high numbers: 7 stays 7, 8 gives 1, 13 gives 6, 14 gives 7 and 15
// gives 1 again. Negative numbers count as 0.
int sizeColorIndex(int n) {
  if (n < 0) n = 0;
  if (n < kSizeColorCount) return n;
  int k = n % 7;
  return k == 0 ? 7 : k;
}

void setSizePenColor(int n) {
  if (!colourChangesAllowed()) return;
  GetForeColor(&gSavedForeColor);
  RGBForeColor(&gSizeColors[sizeColorIndex(n)]);
}

void setPenRGB(RGBColor colour) {
  if (!colourChangesAllowed()) return;
  GetForeColor(&gSavedForeColor);
  RGBForeColor(&colour);
}

// Tests the same condition as the setting calls, so gNoColorChange and gColorOn must not change
// between a setting call and its restore; otherwise the set colour would stay.
void restorePenColor(void) {
  if (!colourChangesAllowed()) return;
  RGBForeColor(&gSavedForeColor);
}

RGBColor unblendColor(RGBColor target, RGBColor background) {
  if (gaFillFrac[0] == 0.0) {  /* before start-up: the fractions of the fixed weight */
    for (int i = 0; i < 3; i++) {
      gaFillFrac[i] = kFillWeight;
      gaUnderFrac[i] = 1.0 - kFillWeight;
    }
  }
  return RGBColor{unblendComponent(target.red, background.red, 0),
                  unblendComponent(target.green, background.green, 1),
                  unblendComponent(target.blue, background.blue, 2)};
}

// Compares exactly, component by component, so a colour off by one counts as the user's own: it is
// left as it is and the index becomes 8. Grey 60000, for example, gives index 6 and is replaced by
// gColorTable[6].
void mapOldColorToIndex(RGBColor *colour, int16_t *index) {
  const RGBColor c = *colour;
  int16_t i = 8;
  if (equalRGB(c, kPenTable[18])) i = 0;
  else if (equalRGB(c, RGBColor{34695, 47288, 58339})) i = 1;
  else if (equalRGB(c, RGBColor{65535, 53456, 53456})) i = 2;
  else if (equalRGB(c, grey(60000))) i = 6;
  else if (equalRGB(c, grey(50000))) i = 7;
  *index = i;
  if (i < 8) *colour = gColorTable[i];
}

// Everything is saved before anything is changed. The foreground is set directly with
// RGBForeColor, past the one-slot routines, so a colour held in gSavedForeColor survives an erase.
void beginEraseStyle(EraseStyleRec *rec, int withText) {
  GetPenState(&rec->pen);
  GetForeColor(&rec->fore);
  rec->noColorChange = gNoColorChange;
  rec->withText = withText ? 1 : 0;
  PenMode(kModeCopy);
  PenPat(&gPatBlack);
  RGBColor back;
  GetBackColor(&back);
  RGBForeColor(&back);
  gNoColorChange = 1;
  if (withText) {
    saveTextState(&rec->text);
    TextMode(srcBic);
  }
}

// The flag goes back to its saved value, not to 0, so an erase inside another erase leaves colour
// changes suppressed for the outer one.
void endEraseStyle(const EraseStyleRec *rec) {
  SetPenState(&rec->pen);
  RGBForeColor(&rec->fore);
  if (rec->withText) restoreTextState(&rec->text);
  gNoColorChange = rec->noColorChange;
}
