/*
 * strutils.h: small routines over length-prefixed and zero-terminated strings, doubles as
 * text, text buffers in handles, the real roots of a quadratic and the port origin.
 *
 * Length-prefixed strings are a length byte (0 to 255) and the characters, in 256-byte buffers;
 * every routine takes its source first and its destination last. The appenders write behind
 * the last character without a check: callers keep the string below 255 characters.
 *
 * Joining two length-prefixed strings is in pstrconcat.h; the conversions between the two string
 * forms are the toolbox's (CopyCStringToPascal, CopyPascalStringToC), named here as the programs
 * call them.
 *
 * Owns nothing; allocations go through allocFailed.
 */
#ifndef VESTAMO_SERVICES_UTIL_STRUTILS_H
#define VESTAMO_SERVICES_UTIL_STRUTILS_H

#include "platform/toolbox/pictures.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/textedit.h"
#include "platform/toolbox/types.h"

#include <stdint.h>

/* ---- Length-prefixed strings ---- */

void copyPStr(ConstStringPtr src, StringPtr dst);       /* src and dst may be the same */
void makeBlankPStr(long count, StringPtr dst);          /* min(count, 255) spaces; none below 1 */
short appendTab(StringPtr s);                           /* each returns the new length */
short appendSpace(StringPtr s);
short appendCR(StringPtr s);
short appendLF(StringPtr s);
short appendCRLF(StringPtr s);
short appendLineEnd(StringPtr s);                       /* the line end of text files: CR LF */
void escapeBackslashes(StringPtr s);                    /* each '\' doubled in place, cut at 255 */
void getTEText(TEHandle hTE, StringPtr dst);            /* the first 255 characters at most */
/* Characters from start up to the first CR (13) or to end, whichever comes first. */
long countToCR(const char *text, long start, long end);
/* Every CR and LF of buffer[start .. end - 1] becomes a space. */
void lineBreaksToSpaces(long start, long end, char *buffer);

/* ---- Zero-terminated strings ---- */

/* The string utilities' cToPStr. */
inline void cStrToPStr(const char *src, StringPtr dst) { CopyCStringToPascal(src, dst); }
inline void pStrToCStr(ConstStringPtr src, char *dst) { CopyPascalStringToC(src, dst); }
char *newCStrFromPStr(ConstStringPtr src);   /* a new pointer block; nil when it cannot be made */
char *newCStrCopy(const char *src);          /* nil for nil, or when it cannot be made */
char *replaceChar(char *s, char oldChar, char newChar);  /* in place; returns s */
void replaceChars(char *s, const char *set, char newChar); /* nil set: nothing */
char *copyWithoutChar(const char *s, char c);            /* a new pointer block; nil for nil */
/* Adds item to the ", "-separated list of distinct items in list (a 256-byte buffer); when it
   would not fit, "..." is appended once instead. */
void appendToNameList(char *list, const char *item);
/* Writes ext behind the dot just before position; with position 0 or less, or more than four
   characters behind it, behind a new '.' at the end. name holds the result. */
void setFileExtension(char *name, long position, const char *ext);

/* The extension (without the dot) is one of the programs' own document kinds: "GAR", "PAT",
   "MRK", "GRL" or "DXF", in any case. */
Boolean isNativeExtension(const char *ext);

/* ---- Doubles as text ---- */

void realToText1(double value, StringPtr dst);   /* "%2.1f" */
void realToText82(double value, StringPtr dst);  /* "%8.2f" */
void realToText52(double value, StringPtr dst);  /* "%5.2f" */
void realToText31(double value, StringPtr dst);  /* "%3.1f" */
void realToText32(double value, StringPtr dst);  /* "%3.2f" */
void realToText33(double value, StringPtr dst);  /* "%3.3f" */
/* Reads a double, taking a comma for the decimal point (the caller's text keeps the point);
   0.0 when nothing could be read. */
void textToReal(StringPtr text, double *value);

/* ---- Text buffers ---- */

/* Copies length characters and a zero byte into the handle's block at offset, growing the block
   by steps of 1,024 bytes first when length + offset + 5 is not below its size (as many steps
   as the text needs). 0 for an empty block or when it cannot grow; 1 otherwise. */
int putTextInHandle(const char *text, long length, Handle h, long offset);

/* ---- Numbers ---- */

/* Real roots of a x^2 + b x + c = 0 into roots (two entries); returns how many (0 to 2). */
int solveQuadratic(double a, double b, double c, double *roots);

/* ---- The current port ---- */

void getOrigin(long *h, long *v);     /* left and top of the current port's rectangle */
void shiftOrigin(short dh, short dv); /* origin and clip region both moved by (dh, dv) */

/* Opens an offscreen world of r's size and depth (0: the screen's) as the current port, with
   the same coordinates as r in the window, and starts recording a picture framed by r, which it
   returns. nil when the world cannot be made (too little memory: error message 3) or locked.
   One world is open at a time: a second open while one is open answers nil. */
PicHandle openOffscreen(const Rect *r, short depth);
/* Ends the picture, makes the port and device of before current again and frees the world; the
   caller owns the picture. Nothing when no world is open. */
void closeOffscreen(void);

/* Puts length characters of text on the clipboard as 'TEXT' through a temporary text-edit
   record in the current port; the port's text state is kept. */
void copyTextToScrap(long length, Handle text);

/* ---- Comparing texts as the user reads them ---- */

/* 1 when the two length-prefixed texts (Mac character set) are equal once letter case and
   diacritical marks are set aside: "Back" equals "BACK", "Entwurf" equals "Entwürf". */
int equalTextIgnoringCaseAndMarks(ConstStringPtr a, ConstStringPtr b);

/* ---- Dates as text ---- */

/* A date record as the platform's long dates have it: the era, then year, month, day, hour,
   minute and second (the fields read here), then fields this program does not use. */
struct LongDateRec {
  short era;
  short year, month, day, hour, minute, second;
  short dayOfWeek, dayOfYear, weekOfYear, pm, res1, res2, res3;
};

/* The short date ("2026-12-15") and the time with seconds ("15:04:05") of the seconds. */
void secondsToDateText(uint32_t seconds, StringPtr dateText, StringPtr timeText);
/* Date, one space, time: how the saved states of a document are stamped. */
void secondsToDateTimeText(uint32_t seconds, StringPtr dst);
/* The six fields behind the era as seconds; returns 1. */
int dateRecToSeconds(const LongDateRec *date, uint32_t *seconds);
/* Reads a date and a time as secondsToDateText writes them; 1 and the seconds, or 0 with the
   seconds 0 when either cannot be read. */
int textToSeconds(const char *dateText, long dateLength, const char *timeText, long timeLength,
                  uint32_t *seconds);

#endif
