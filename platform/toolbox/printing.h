/*
 * printing.h: the printing manager: a print record, the page set-up and print-job dialogs, a
 * printing document whose pages are drawn through a port, a spool file, and the resolution
 * calls.
 *
 * The "printer" writes a PDF or a PostScript file: the job dialog asks for the file (its
 * extension, ".pdf" or ".ps", chooses the kind) and the page range; page set-up chooses the
 * paper and its orientation. Each page of the printing port is recorded as a picture
 * (pictures.h) while the program draws it, and played into a cairo surface as vectors (lines,
 * shapes, polygons; text in DejaVu Sans) at the job's resolution, so the output measures what
 * the program drew: a line of n dots is n / resolution inches long. A deferred job (bJDocLoop
 * set) keeps the pages until PrPicFile writes them; any other job writes them when the
 * document closes.
 *
 * Every call leaves its result code for PrError: 0, iPrAbort (128) when the user cancelled,
 * memFullErr, or iPrIOErr (-1) when the file could not be written.
 *
 * The dialogs are templates of the program's resource file: 7110 page set-up (1 OK, 2 Cancel,
 * 3-5 paper A4, Letter, A3 (radio), 6 portrait, 7 landscape (a pair of check boxes)), 7111 print job (1 OK, 2 Cancel,
 * 3 all pages, 4 pages from, 5 first, 6 last, 7 the output file).
 *
 * Resolutions: the printer takes any resolution up to kPrMaxResolution both ways (a continuous
 * range; no discrete list); tests may describe another printer with tbPrSetResolutions.
 *
 * Owns the printing system's state, the printing document and its recorded pages.
 */
#ifndef VESTAMO_TOOLBOX_PRINTING_H
#define VESTAMO_TOOLBOX_PRINTING_H

#include <stdint.h>

#include "platform/toolbox/drawing.h"
#include "platform/toolbox/pictures.h"
#include "platform/toolbox/windows.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
  iPrAbort = 128,         /* the user cancelled */
  iPrIOErr = -1,          /* the output could not be written */
  kPrMaxResolution = 1200,
  kPrMaxRslEntries = 8,
  kPrPathMax = 1024
};

/* Redraws a window behind the page set-up or job dialog on its update event, so that the update
   does not come back for ever; the default only marks it drawn. The program installs its own
   window redraw. */
extern void (*gPrDialogBackUpdate)(WindowPtr window);

/* Paper kinds of the page set-up */
enum { kPrPaperA4 = 0, kPrPaperLetter = 1, kPrPaperA3 = 2 };

struct TPrint {
  short iPrVersion;       /* 1 once filled by PrintDefault */
  short hRes, vRes;       /* the job's resolution, dots per inch (72 until set) */
  Rect rPage;             /* printable page, dots at the resolution, top-left (0, 0) */
  Rect rPaper;            /* the paper, dots; extends beyond rPage by the margins */
  short iFstPage;         /* the job's first and last page (from 1) */
  short iLstPage;
  short iCopies;          /* 1 */
  uint8_t bJDocLoop;      /* 1: the job goes through the spool file (PrPicFile) */
  uint8_t landscape;      /* the page set-up's orientation */
  short paperKind;        /* kPrPaper... */
  char outputPath[kPrPathMax]; /* the file of the job, ".pdf" or ".ps"; chosen by the job dialog */
};
typedef struct TPrint TPrint, *TPPrint, **THPrint;

/* The port of an open printing document. */
typedef struct TPrPort {
  GrafPtr port;           /* draw here between PrOpenPage and PrClosePage */
} TPrPort, *TPPrPort;

/* The resolutions a printer offers (PrGeneral's get request). */
typedef struct TRslRg {
  short iMin, iMax;
} TRslRg;
typedef struct TRslRec {
  short iXRsl, iYRsl;
} TRslRec;
typedef struct TGetRslBlk {
  short iOpCode;          /* kGetRslDataOp */
  short iError;           /* out: 0, or a result code */
  TRslRg xRslRg, yRslRg;  /* out: the continuous ranges (maxima 0: none) */
  short iRslRecCnt;       /* out: entries of the discrete list */
  TRslRec rgRslRec[kPrMaxRslEntries];
} TGetRslBlk;
typedef struct TSetRslBlk {
  short iOpCode;          /* kSetRslOp */
  short iError;           /* out */
  THPrint hPrint;
  short iXRsl, iYRsl;     /* the resolution to print at */
} TSetRslBlk;
enum { kGetRslDataOp = 4, kSetRslOp = 5 };

/* ---- The printing system ---- */
void PrOpen(void);
void PrClose(void);
short PrError(void);
void PrSetError(short code);

/* ---- The print record ---- */
void PrintDefault(THPrint hPrint);     /* A4 portrait at 72 dpi, pages 1 to 9999 */
Boolean PrValidate(THPrint hPrint);    /* brings the page rectangles in line; true when changed */
Boolean PrStlDialog(THPrint hPrint);   /* page set-up; true when confirmed */
Boolean PrJobDialog(THPrint hPrint);   /* the job: range and file; true when confirmed */
/* The general call: a TGetRslBlk or TSetRslBlk by its iOpCode. */
void PrGeneral(void *pData);

/* ---- The printing document ---- */
TPPrPort PrOpenDoc(THPrint hPrint, TPPrPort pPrPort, void *pIOBuf); /* nil on failure */
void PrOpenPage(TPPrPort pPrPort, const Rect *pPageFrame);
void PrClosePage(TPPrPort pPrPort);
void PrCloseDoc(TPPrPort pPrPort);     /* writes the file unless the job is deferred */
void PrPicFile(THPrint hPrint, TPPrPort pPrPort, void *pIOBuf, void *pDevBuf, void *prStatus);

/* ---- For tests ---- */
/* Describes the printer's resolutions: continuous maxima (0, 0 for none) and a discrete list;
   a negative count makes the get request fail. tbPrResetResolutions puts the built-in printer
   back. */
void tbPrSetResolutions(short maxX, short maxY, short count, const TRslRec *list);
void tbPrResetResolutions(void);
/* Pages written to the last output file. */
long tbPrPagesWritten(void);

#ifdef __cplusplus
}
#endif

#endif
