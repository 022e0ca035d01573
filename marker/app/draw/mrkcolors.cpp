/*
 * mrkcolors.cpp: the marker colour table, the named colours and the foreground routines (see
 * mrkcolors.h).
 */
#include "marker/app/draw/mrkcolors.h"

#include "output/draw/drawcolors.h"
#include "services/util/environment.h"

RGBColor gMrkColorTable[kMrkColorCount];
RGBColor gPaneBackColor, gPaletteLineColor, gFrameShadeColor, gBlendColorInner, gBlendColor,
    gToolLineColor;
int32_t gCurColorIndex = 0;
uint8_t gDbPictureMode = 0;

namespace {

const RGBColor kaColor[kMrkColorCount] = {
    {0x0000, 0x0000, 0x0000}, {0xFFFF, 0xFFFF, 0xFFFF}, {0xFC00, 0xF37D, 0x052F},
    {0x1C00, 0x1000, 0xFFFF}, {0x1000, 0x8200, 0xFFFF}, {0x1000, 0xFFFF, 0xF500},
    {0x6F00, 0x1000, 0xFFFF}, {0xFFFF, 0x1000, 0xFFFF}, {0x070C, 0xFFFF, 0x081C},
    {0x0000, 0x8000, 0x11B0}, {0xFFFF, 0x07AE, 0x07AE}, {0xFFFF, 0x0000, 0x7FFF},
    {0xFFFF, 0x6600, 0x1800}, {0xCCCC, 0xCCCC, 0xCCCC}, {0xAAAA, 0xAAAA, 0xAAAA},
    {0x9999, 0xCCCC, 0xCCCC}, {0x8787, 0xB8B8, 0xE3E3}, {0xF32A, 0xF32A, 0xF32A},
    {0xEAC4, 0xEAC4, 0xEAC4}, {0xFFFF, 0x9300, 0x5E00}, {0xC000, 0xC000, 0xC000},
    {0x6AFF, 0xCBFE, 0x56FF}, {0x40FF, 0xB7FF, 0xF4FE}, {0xCFFE, 0x87FF, 0xE1FE},
    {0xFCFE, 0x5FFF, 0x5AFF}, {0xF8FE, 0xA5FF, 0x49FF}, {0xF4FE, 0xCDFE, 0x50FF},
    {0x93FF, 0x2100, 0x92FF}, {0x51FF, 0xFEFE, 0xF8FE}, {0x62FF, 0x54FF, 0xFEFE},
    {0x0000, 0x53FF, 0x92FF}, {0xF5FE, 0x3A00, 0x3E00}, {0xFCEE, 0x77FF, 0x707F}};

/* The size colour of each remainder 0 to 9. */
const int32_t kaSizeEntry[10] = {31, 22, 25, 21, 23, 28, 32, 30, 9, 27};

RGBColor grey(uint16_t v) { return RGBColor{v, v, v}; }

/* An index outside the table draws in black rather than reading past it. */
const RGBColor &entry(int32_t index) {
  return gMrkColorTable[index >= 0 && index < kMrkColorCount ? index : kMrkBlack];
}

} // namespace

void initMarkerColors(void) {
  for (int i = 0; i < kMrkColorCount; i++) gMrkColorTable[i] = kaColor[i];
  gPaneBackColor = grey(0xF332);
  gPaletteLineColor = grey(45000);
  gFrameShadeColor = grey(35000);
  gBlendColorInner = grey(35000);
  gBlendColor = grey(55000);
  gToolLineColor = grey(0x6F6F);
  OpColor(&gBlendColor);
  /* The program colour table and the shared drawing colours (entries 0 and 6 of that table
     become the pattern and window colours), with the drawing state reset. */
  initDrawColors();
}

void setColorIndex(int32_t index) {
  gCurColorIndex = index;
  if (!gColorOn) return;
  GetForeColor(&gSavedForeColor);
  RGBForeColor(&entry(index));
}

void applyColorIndex(int32_t index) {
  gCurColorIndex = index;
  if (gColorOn) RGBForeColor(&entry(index));
}

void setForeRGB(RGBColor colour) {
  GetForeColor(&gSavedForeColor);
  RGBForeColor(&colour);
}

void restoreForeColor(void) {
  if (gColorOn) RGBForeColor(&gSavedForeColor);
}

void setForeYellow(void) { RGBForeColor(&gMrkColorTable[kMrkYellow]); }

void setForeBlueGrey(void) { RGBForeColor(&gMrkColorTable[kMrkGreyCyan]); }

int32_t garmentColorEntry(int32_t sizeIndex) {
  int32_t r = sizeIndex % 10;  /* the sign of the dividend */
  return r < 0 ? kMrkBlack : kaSizeEntry[r];
}

void setGarmentColor(int32_t sizeIndex) { setColorIndex(garmentColorEntry(sizeIndex)); }
