/*
 * numbertext.h: lengths and plain numbers as the texts dialogs, rulers, read-outs and reports
 * show, and what the user types read back.
 *
 * Lengths are in centimetres on both sides. A document in the imperial unit system shows inches
 * with fractions down to 1/32 and accepts inches, fractions and feet (2'6 is 30 inches); a metric
 * one shows decimals and takes the part before an apostrophe as metres (1'20 is 120 cm). The unit
 * system is the current document's; with no document, that of new documents (gDefUnits).
 *
 * gFormatAsLength (initially 1) says the value is a length in centimetres: it is divided by 2.54
 * before it is shown in inches, and a length read in an imperial document is multiplied by 2.54.
 * Callers that show or read plain inch numbers clear it around the call.
 *
 * Owns gFormatAsLength and the current-document units hook.
 */
#ifndef VESTAMO_SERVICES_UTIL_NUMBERTEXT_H
#define VESTAMO_SERVICES_UTIL_NUMBERTEXT_H

#include <stdint.h>

#include "platform/toolbox/types.h"

extern uint8_t gFormatAsLength;

/* The unit system (kUnitsMetric, kUnitsImperial) of the current document, 0 when there is none.
   The pattern model installs it at start-up; the default knows of no document. */
extern uint8_t (*gCurDocUnits)(void);

/* Formats by code: 22 "%2.2f", 52 "%5.2f", 62 "%6.2f", 64 "%6.4f", 81 "%5.1f", 82 "%8.2f",
   any other "%2.1f". */
void realToFormatText(double value, StringPtr dst, short code);
/* The length in the current unit system: metric by code, else inches with fractions, the
   fraction cut (not rounded) to 1/32. */
void inchesToText(double value, StringPtr dst, short code);
/* The value rounded to tenths, halves away from zero; every caller passes 1 for digits. */
void roundToTenths(double value, short digits, double *result);
void roundedLengthText(double value, StringPtr dst, short code, short digits);

/* Reads a typed length; 1 when every part was read, else 0 (the value read so far is stored). */
int parseLengthText(ConstStringPtr text, double *value);
/* Reads one number, with an optional fraction ("-1 1/4", "3/8", "3,5"); 1, or 0 with 0.0 when
   nothing could be read or a denominator is 0. */
int parseNumberText(const char *text, double *value);

/* After leading spaces and an optional minus (when allowed): only digits, at most one decimal
   separator (point or comma), and the characters ' " / and space. Empty: false. */
Boolean isNumberText(ConstStringPtr text, Boolean negativeOK);
Boolean isRealText(ConstStringPtr text);   /* negatives allowed */
Boolean isLongText(ConstStringPtr text);   /* negatives refused */
/* After leading spaces and an optional minus (when allowed): digits only. Empty: false. */
Boolean isIntegerText(ConstStringPtr text, Boolean negativeOK);
Boolean isSignedIntegerText(ConstStringPtr text);

/* 1 for the characters a typed value may hold: digits, Backspace (8), '-', '.', ',', space,
   '/', the apostrophe, Delete (127) and Escape (27); marker takes neither '/' nor the
   apostrophe. The tools' entry fields and the zoom percentage box test with it. */
int isEntryFieldChar(short c);

Boolean isEven(int32_t n);
Boolean isOdd(int32_t n);
void twoDigitText(long n, StringPtr dst);  /* 7 gives "07" */

#endif
