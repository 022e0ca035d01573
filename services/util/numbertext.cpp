/*
 * numbertext.cpp: number text and its parsing (see numbertext.h).
 */
#include "services/util/numbertext.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "platform/toolbox/pstrings.h"
#include "services/prefs/newdocprefs.h"
#include "services/util/program.h"

namespace {

uint8_t noCurrentDoc(void) { return 0; }

constexpr double kCmPerInch = 2.54;
constexpr long kFinestFraction = 32;

uint8_t unitsNow(void) {
  // Asked anew at each call, so a change of document or of the default shows in the next text.
  uint8_t units = gCurDocUnits();
  return units != 0 ? units : gDefUnits;
}

}  // namespace

uint8_t gFormatAsLength = 1;
// Starts on a real function rather than null, because unitsNow calls the hook without testing it.
uint8_t (*gCurDocUnits)(void) = noCurrentDoc;

void realToFormatText(double value, StringPtr dst, short code) {
  const char *format;
  switch (code) {
    case 22: format = "%2.2f"; break;
    case 52: format = "%5.2f"; break;
    case 62: format = "%6.2f"; break;
    case 64: format = "%6.4f"; break;
    case 81: format = "%5.1f"; break;
    case 82: format = "%8.2f"; break;
    default: format = "%2.1f"; break;
  }
  char aText[256];
  snprintf(aText, sizeof aText, format, value);
  CopyCStringToPascal(aText, dst);
}

void inchesToText(double value, StringPtr dst, short code) {
  if (unitsNow() == kUnitsMetric) {
    realToFormatText(value, dst, code);
    return;
  }
  // With the flag clear the value already counts inches and must not be divided. The metric branch
  // above ignores the flag.
  if (gFormatAsLength) value /= kCmPerInch;
  /* A hair below a fraction (from the centimetre conversion) still reaches it. */
  if (fabs(value) >= 0.0001) value += value > 0 ? 0.000001 : -0.000001;
  long whole = static_cast<long>(value);
  double fraction = fabs(value - static_cast<double>(whole));
  long d = kFinestFraction;
  // The cast drops what is left below 1/32: a fraction of 0.99 gives 31.68, so n is 31.
  long n = static_cast<long>(fraction * static_cast<double>(kFinestFraction));
  // Reduces to lowest terms: 0.75 gives 24/32, then 12/16, 6/8 and 3/4. The test on d ends the
  // loop when n is 0, which would stay even for ever.
  while (d >= 2 && n % 2 == 0) {
    n /= 2;
    d /= 2;
  }
  char aText[64];
  // A whole part of 0 carries no sign, so -0.5 needs its minus written here; -1.5 gets it from
  // whole and shows "-1 1/2".
  if (whole == 0 && n != 0 && value < 0) snprintf(aText, sizeof aText, "-%ld/%ld", n, d);
  else if (n == 0) snprintf(aText, sizeof aText, "%ld", whole);
  else if (whole != 0) snprintf(aText, sizeof aText, "%ld %ld/%ld", whole, n, d);
  else snprintf(aText, sizeof aText, "%ld/%ld", n, d);
  CopyCStringToPascal(aText, dst);
}

void roundToTenths(double value, short digits, double *result) {
  (void)digits;
  // The half is added on the value's own side of zero and trunc then cuts towards zero: -0.25
  // becomes -3.0 and so -0.3.
  double tenths = value * 10.0 + (value < 0 ? -0.5 : 0.5);
  *result = trunc(tenths) / 10.0;
}

void roundedLengthText(double value, StringPtr dst, short code, short digits) {
  double rounded;
  roundToTenths(value, digits, &rounded);
  inchesToText(rounded, dst, code);
}

int parseNumberText(const char *text, double *value) {
  long w, n, d;
  // The longest form is tried first. "3/8" fails here because the second number cannot start at
  // the slash, and falls to the next pattern.
  if (sscanf(text, "%ld%ld/%ld", &w, &n, &d) == 3) {
    if (d == 0) {
      *value = 0.0;
      return 0;
    }
    // The fraction must move the value away from zero: "-1 1/4" is -1 - 0.25 = -1.25, not -0.75.
    double f = static_cast<double>(n) / static_cast<double>(d);
    *value = w < 0 ? static_cast<double>(w) - f : static_cast<double>(w) + f;
    return 1;
  }
  if (sscanf(text, "%ld/%ld", &n, &d) == 2) {
    if (d == 0) {
      *value = 0.0;
      return 0;
    }
    *value = static_cast<double>(n) / static_cast<double>(d);
    return 1;
  }
  char aText[256];
  snprintf(aText, sizeof aText, "%s", text);
  // %lf would stop at the comma and read "3,5" as 3, so the comma becomes a point, in the copy
  // since text is const.
  if (sscanf(aText, "%ld,%ld", &n, &d) == 2) {
    for (char *p = aText; *p; p++)
      if (*p == ',') *p = '.';
  }
  if (sscanf(aText, "%lf", value) != 1) {
    *value = 0.0;
    return 0;
  }
  return 1;
}

int parseLengthText(ConstStringPtr text, double *value) {
  uint8_t units = unitsNow();
  char aText[256];
  CopyPascalStringToC(text, aText);
  char *pFeet = strchr(aText, '\'');
  int ok;
  if (pFeet == nullptr) {
    ok = parseNumberText(aText, value);
  } else {
    *pFeet = 0;
    // Both parts start at 0, so "2'" with nothing after the apostrophe is accepted as 2 large
    // units.
    double large = 0.0, small = 0.0;
    ok = parseNumberText(aText, &large);
    if (pFeet[1] != 0 && !parseNumberText(pFeet + 1, &small)) ok = 0;
    // The small part follows the sign of the large one: in imperial, "-3'4" gives -36 - 4 = -40
    // inches, then -101.6 cm if the flag is set.
    large *= units == kUnitsImperial ? 12.0 : 100.0;
    *value = large < 0 ? large - small : large + small;
  }
  // Applied even when ok is 0, so a partly read value is in centimetres as well.
  if (units == kUnitsImperial && gFormatAsLength) *value *= kCmPerInch;
  return ok;
}

Boolean isNumberText(ConstStringPtr text, Boolean negativeOK) {
  int i = 1, n = text[0];
  while (i <= n && text[i] == ' ') i++;
  if (i <= n && text[i] == '-') {
    if (!negativeOK) return 0;
    i++;
  }
  // Refuses an empty text, blanks alone and a lone minus.
  if (i > n) return 0;
  int nSeparators = 0;
  for (; i <= n; i++) {
    unsigned char c = text[i];
    if (c >= '0' && c <= '9') continue;
    if (c == '.' || c == ',') {
      // The count runs over the whole text, not each number in it, so "1.5/2.5" is refused.
      if (++nSeparators > 1) return 0;
      continue;
    }
    if (c == '\'' || c == '"' || c == '/' || c == ' ') continue;
    return 0;
  }
  return 1;
}

Boolean isRealText(ConstStringPtr text) { return isNumberText(text, 1); }
Boolean isLongText(ConstStringPtr text) { return isNumberText(text, 0); }

Boolean isIntegerText(ConstStringPtr text, Boolean negativeOK) {
  int i = 1, n = text[0];
  while (i <= n && text[i] == ' ') i++;
  if (i <= n && text[i] == '-') {
    if (!negativeOK) return 0;
    i++;
  }
  if (i > n) return 0;
  for (; i <= n; i++)
    if (text[i] < '0' || text[i] > '9') return 0;
  return 1;
}

Boolean isSignedIntegerText(ConstStringPtr text) { return isIntegerText(text, 1); }

int isEntryFieldChar(short c) {
  if (c >= '0' && c <= '9') return 1;
  switch (c) {
    case 8: case '-': case '.': case ',': case ' ': case 127: case 27: return 1;
    case '/': case '\'': return gProgram != kProgramMarker;
    default: return 0;
  }
}

Boolean isEven(int32_t n) { return n % 2 == 0; }
// Compared with 0 rather than 1, because -3 % 2 is -1.
Boolean isOdd(int32_t n) { return n % 2 != 0; }

void twoDigitText(long n, StringPtr dst) {
  char aText[32];
  // Negative numbers get no padding: -5 gives "-5".
  snprintf(aText, sizeof aText, n >= 0 && n < 10 ? "0%ld" : "%ld", n);
  CopyCStringToPascal(aText, dst);
}
