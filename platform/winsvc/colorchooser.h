/*
 * colorchooser.h: the colour chooser, a toolbox dialog (template 7102 of the program's resource
 * file): red, green and blue from 0 to 255 in three fields, a swatch of the colour, and 16
 * custom colours kept for the run (a click on one takes it; "Add to Custom Colours" puts the
 * colour of the fields into the next place).
 *
 * Colours cross as platform colours (16-bit components) and Windows colour values (one byte each,
 * red lowest).
 *
 * Owns the custom colours of the run.
 */
#ifndef VESTAMO_WINSVC_COLORCHOOSER_H
#define VESTAMO_WINSVC_COLORCHOOSER_H

#include <stdint.h>

#include "platform/toolbox/windows.h"

typedef uint32_t COLORREF;

enum { kColorChooserDialogId = 7102, kCustomColors = 16 };

COLORREF rgbToColorRef(RGBColor c);                 /* each component / 257, red lowest */
void colorRefToRgb(COLORREF ref, RGBColor *c);      /* each byte x 257 */

/* Starts from in; when the user confirms, the chosen colour goes to out and the answer is
   nonzero; cancelled, out is untouched and the answer 0. owner: the window it belongs to (the
   chooser stands in front of it). */
short chooseColor(RGBColor in, RGBColor *out, WindowPtr owner);

/* The custom colours of the run, as Windows colour values (white at first). */
extern COLORREF gCustomColors[kCustomColors];

#endif
