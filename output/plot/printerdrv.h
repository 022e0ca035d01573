/*
 * printerdrv.h: the printer driver (output kind 2): the print record, page set-up, the print
 * job with its page range and resolution, and the sixteen plot-driver slots drawn into the
 * printing port, in printer dots.
 *
 * The printing document opens with the emission (gPlotOpen) and closes with it; at most one
 * page is open, and a page that received no drawing stays open for the next one, so empty
 * pages never reach the printer. The printer's y axis points down: plot direction 1 turns the
 * model a quarter turn (x along the page's height), direction 2 maps it as it is.
 *
 * Owns gPrintRec (made on first use, kept for the run), gPrinterDPI, the printing port and its
 * page state, the transforms and gPrintedAnnotTexts.
 */
#ifndef VESTAMO_OUTPUT_PLOT_PRINTERDRV_H
#define VESTAMO_OUTPUT_PLOT_PRINTERDRV_H

#include <stdint.h>

#include "output/plot/plotdriver.h"
#include "platform/toolbox/printing.h"

extern const PlotDriver kPrinterDriverProcs;
extern THPrint gPrintRec;         /* the program's print record; nil before the first use */
extern int32_t gPrinterDPI;       /* resolution of the print job, dots per inch; 72 until one runs */
extern TPPrPort gPrintPort;       /* the port of the open printing document, nil when none */
extern GrafPtr gSavedPrintPort;   /* the port current before it opened */
extern uint8_t gPrintPageOpen;    /* a page of the printing document is open */

/* Allocates the print record when there is none (a failure is fatal) and fills it with the
   printer's defaults; on an error the record is freed and, with report, the error shown. 1 on
   success. */
int initPrintRec(int report);
/* The page set-up command: 1 when the user confirmed the dialog. */
long doPageSetup(void);
/* Prepares one print job (job dialog, resolution, page range, the printable page as the
   configuration's paper); 1 to go on, landscape out. The printing system stays open until the
   document closes. */
int openPrintJob(uint8_t *landscape);
/* The resolution to print at: the highest square entry of the printer's list, or the smaller
   continuous maximum rounded down to a multiple of 72 and at most 360; 72 when it says
   nothing usable. */
int32_t getPrinterDPI(void);

/* The transforms of plot direction 1 and 2. */
DPoint printerTransform1(DPoint p);
DPoint printerTransform2(DPoint p);

/* The printer family's annotation-text slot: the annotation's text drawn into the printing port
   at the device size, or stroked with the configuration's strokeText; the annotation is moved
   back by the plot offset for the drawing. */
void printAnnotText(AnnotRec *annot, int32_t x, int32_t y, DPoint offset, int32_t height,
                    int32_t width);

/* Text annotations drawn into the printing port as text (plot direction 2, text not stroked),
   counted since the last reset. */
extern long gPrintedAnnotTexts;

#endif
