/*
 * printertext.h: how the printer driver writes text, the factor for its text sizes, and the
 * alert for a printing result code.
 *
 * printerPlotText is the printer's text slot of the plot driver, installed by the output code
 * when a plot goes to the printer. Its stroke-font path draws through gDrawStrokeTextHook,
 * which the output module installs at start-up; until it does, the default reports that no
 * stroke font is there and draws nothing. printerFontScale measures in gPrinterLabelFontHook's
 * font, whose default is the application font (the label font until the drawing module sets
 * its own).
 *
 * Owns gPrinterFontScale, the two hooks and these routines.
 */
#ifndef VESTAMO_PATMODEL_PRINTERTEXT_H
#define VESTAMO_PATMODEL_PRINTERTEXT_H

#include <stdint.h>

/* Factor applied to every text size the printer driver writes; 1.0 at start, set from
   printerFontScale at the start of each print job. */
extern double gPrinterFontScale;

/* Draws length characters of text with the stroke font at (x, y) with the character height,
   the direction code and the stroke font's two further parameters. */
typedef void (*DrawStrokeTextProc)(int32_t x, int32_t y, const unsigned char *text,
                                   int32_t length, double height, uint8_t angleCode, double p1,
                                   double p2);
extern DrawStrokeTextProc gDrawStrokeTextHook;
/* The font number of labels and printed texts. */
extern short (*gPrinterLabelFontHook)(void);

enum { kPlotTextCString = 1 };  /* textKind of a zero-terminated text; others are length-prefixed */

/* Writes text at size x gPrinterFontScale (rounded half away from zero): with the current plot
   configuration's strokeText as stroke-font text at (x, y), half the size high (the size
   itself in marker); otherwise in the port's font at the pen position, unrotated. The port's
   text state is as before afterwards. extra is not used. */
void printerPlotText(const void *text, int32_t x, int32_t y, uint8_t textKind, int32_t size,
                     int32_t extra, uint8_t angleCode);
/* The text-size factor for a printer of dpi dots per inch: 1 / (dpi / 72) when "0000000" at
   12 points measures closer to 1.5 cm than at 12 x dpi / 72 points, else 1.0 (in marker 1.0
   and dpi / 72 the other way round). Leaves the port's font and size as it set them. */
double printerFontScale(int32_t dpi);
/* The alert for a printing result code: nothing for 0, -27 and 128; error 17 for -108, error
   18 for -1; any other as the internal message "print error: " and the code. */
void reportPrintError(int32_t code);

#endif
