/*
 * drawtext.h: text in drawing ports: fonts, faces, sizes, measuring and drawing.
 *
 * Text is drawn with FreeType from Debian's DejaVu fonts (sans, sans bold, mono, serif, with
 * their bold and oblique faces). Font numbers and names map onto them: 0 system, 1 application,
 * 3 Geneva, 21 Helvetica and "DejaVu Sans" are the sans; 2 New York, 20 Times and
 * "DejaVu Serif" the serif; 4 Monaco, 22 Courier and "DejaVu Sans Mono" the mono. Sizes are in
 * pixels (0 means 12). Strings are length-prefixed or counted byte runs in the Mac character set
 * (0x12 is the check mark, 0xC9 the ellipsis).
 *
 * Text is drawn at the pen, the pen's vertical position being the baseline, and the pen moves on
 * by the width drawn, so that StringWidth of a string is exactly how far DrawString moves the
 * pen. Glyphs are anti-aliased; in xor mode and in 1-bit maps a pixel is ink where at least half
 * of it is covered. Transfer modes: srcOr (and srcCopy) ink, srcXor invert, srcBic clear.
 *
 * This file owns the text calls; the pixels are painted by the layer's span painter.
 */
#ifndef VESTAMO_TOOLBOX_DRAWTEXT_H
#define VESTAMO_TOOLBOX_DRAWTEXT_H

#include "platform/toolbox/drawing.h"

#ifdef __cplusplus
extern "C" {
#endif

struct FontInfo {
  short ascent;    /* pixels above the baseline */
  short descent;   /* pixels below it */
  short widMax;    /* widest character */
  short leading;   /* extra space between lines */
};

typedef struct TextState {   /* what GetPortTextState saves */
  short txFont;
  Style txFace;
  short txMode;
  short txSize;
} TextState;

enum { teJustLeft = 0, teJustCenter = 1, teJustRight = -1 };
enum { systemFont = 0, applFont = 1, newYork = 2, geneva = 3, monaco = 4, times = 20,
       helvetica = 21, courier = 22 };

/* Text state of the current port */
void TextFont(short font);
void TextFace(Style face);
void TextMode(short mode);
void TextSize(short size);
void GetPortTextState(TextState *ts);
void SetPortTextState(const TextState *ts);

/* Fonts */
void GetFNum(ConstStringPtr name, short *familyID);   /* 0 for an unknown name */
void GetFontName(short familyID, StringPtr name);      /* the font drawn for the number */
void GetFontInfo(FontInfo *info);

/* Measuring */
short CharWidth(short ch);
short StringWidth(ConstStringPtr s);
short TextWidth(const void *textBuf, short firstByte, short byteCount);
/* Width at the scale numer/denom (each pair v, h); the scale is applied in full, so numer and
   denom come back equal; info, when given, gets the metrics at that scale. Goes through the
   port's txMeasProc when one is installed (as do the three calls above). */
short StdTxMeas(short byteCount, const void *textBuf, Point *numer, Point *denom, FontInfo *info);

/* Drawing at the pen (through the port's textProc when one is installed) */
void DrawChar(short ch);
void DrawString(ConstStringPtr s);
void DrawText(const void *textBuf, short firstByte, short byteCount);
void StdText(short byteCount, const void *textBuf, Point numer, Point denom);

/* Text wrapped at spaces (and broken inside words too long for a line) in box, clipped to it;
   carriage returns end lines. */
void TextBox(const void *text, long length, const Rect *box, short just);

#ifdef __cplusplus
}
#endif

#endif
