/*
 * printertext.cpp: printer text, the printer's size factor and print error alerts (see
 * printertext.h).
 */
#include "patmodel/printertext.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "patmodel/plotconfig.h"
#include "patmodel/textstate.h"
#include "platform/toolbox/drawtext.h"
#include "platform/toolbox/pstrings.h"
#include "services/ui/alerts.h"
#include "services/util/program.h"

double gPrinterFontScale = 1.0;

static void noStrokeFont(int32_t, int32_t, const unsigned char *, int32_t, double, uint8_t, double,
                         double) {
  internalMessageC("printerPlotText: no stroke font to draw with");
}
DrawStrokeTextProc gDrawStrokeTextHook = noStrokeFont;

static short applicationFont(void) { return applFont; }
short (*gPrinterLabelFontHook)(void) = applicationFont;

static long roundAway(double x) { return x > 0 ? (long)(x + 0.5) : (long)(x - 0.5); }

static bool strokeTextWanted(void) {
  return gCurPlotConfig != nullptr && (*gCurPlotConfig)->strokeText != 0;
}

void printerPlotText(const void *text, int32_t x, int32_t y, uint8_t textKind, int32_t size,
                     int32_t, uint8_t angleCode) {
  size = (int32_t)roundAway(size * gPrinterFontScale);
  TextStateRec saved;
  saveTextState(&saved);
  TextSize((short)size);
  const unsigned char *chars;
  int32_t length;
  if (textKind == kPlotTextCString) {
    chars = (const unsigned char *)text;
    length = (int32_t)strlen((const char *)text);
  } else {
    chars = (const unsigned char *)text + 1;
    length = *(const unsigned char *)text;
  }
  if (strokeTextWanted()) {
    if (length != 0) {
      double height = gProgram == kProgramMarker ? (double)size : size / 2.0;
      gDrawStrokeTextHook(x, y, chars, length, height, angleCode, 0.0, 0.0);
    }
  } else {
    /* A length-prefixed copy rather than the caller's text changed in place: the caller's
       buffer may be read-only, and a longer text is cut at 255 characters as the string
       type holds no more. */
    Str255 s;
    s[0] = (unsigned char)(length > 255 ? 255 : length);
    memcpy(s + 1, chars, s[0]);
    DrawString(s);
  }
  restoreTextState(&saved);
}

/* The width of "0000000" in centimetres if one pixel is one printer dot. */
static double zerosWidthCm(int32_t dpi) {
  static const unsigned char kZeros[] = "\x07" "0000000";
  return StringWidth(kZeros) * 2.54 / dpi;
}

double printerFontScale(int32_t dpi) {
  double k = dpi / 72.0;
  TextFont(gPrinterLabelFontHook());
  TextSize(12);
  double a = zerosWidthCm(dpi);
  TextSize((short)(12.0 * k));
  double b = zerosWidthCm(dpi);
  bool smallCloser = fabs(a - 1.5) < fabs(b - 1.5);
  if (gProgram == kProgramMarker) return smallCloser ? 1.0 : k;
  return smallCloser ? 1.0 / k : 1.0;
}

void reportPrintError(int32_t code) {
  static const unsigned char kEmpty[] = "";
  switch (code) {
    case 0:
    case -27:
    case 128:
      return;
    case -108:
      errorMessage(17, kEmpty);
      return;
    case -1:
      errorMessage(18, kEmpty);
      return;
    default: {
      char text[40];
      snprintf(text, sizeof text, "print error: %ld", (long)code);
      internalMessageC(text);
    }
  }
}
