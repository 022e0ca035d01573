/*
 * hpglimport.h: the HP-GL import: its options and their dialog, and the road from a plot file
 * to the patterns of a new pattern document.
 *
 * Every polyline of the plot becomes one pattern (an open polyline an open outline) in plotter
 * units scaled to model units by the options' plotter units per centimetre; the clean-up steps
 * (plotcleanup.h) then run in their fixed order as the options ask. design runs the options
 * dialog from template 453, marker from its own template 440; an invalid number keeps the
 * dialog open, in design with beep 51.
 *
 * Owns gHpglOptions (for the program run, never saved) and gHpglOptionsAccepted.
 */
#ifndef VESTAMO_EXCHANGE_HPGL_HPGLIMPORT_H
#define VESTAMO_EXCHANGE_HPGL_HPGLIMPORT_H

#include <stdint.h>

#include "platform/toolbox/dialogs.h"

struct HpglPlotRec;
struct HpglPolyline;

enum HpglUnitChoice { kHpglUnitsStandard = 0, kHpglUnitsPerCm = 1, kHpglUnitsPerInch = 2 };

struct HpglOptions {
  uint8_t notches;       /* spikes, small marks and end stubs become notches */
  uint8_t curves;        /* runs of nearly straight vertices become spline edges */
  uint8_t innerPats;     /* patterns inside a closed piece are linked to it */
  uint8_t texts;         /* labels become annotations */
  uint8_t unitChoice;    /* HpglUnitChoice */
  long perCm;            /* last value typed for units per centimetre */
  long perInch;          /* last value typed for units per inch */
  double unitsPerCm;     /* the scale of the conversion (also gHpglUnitsPerCm) */
};
extern HpglOptions gHpglOptions;
/* Set when the options dialog ended with OK. */
extern uint8_t gHpglOptionsAccepted;

enum {
  kHpglOptionsDialogDesign = 453,
  kHpglOptionsDialogMarker = 440,
  kHpglBeepBadUnits = 51,
  /* items */
  kHpglItemOK = 1, kHpglItemCancel = 2, kHpglItemHLine = 4,
  kHpglItemStandard = 6, kHpglItemPerCm = 7, kHpglItemPerInch = 8,
  kHpglItemPerCmText = 9, kHpglItemPerInchText = 10,
  kHpglItemNotches = 14, kHpglItemCurves = 15, kHpglItemInner = 16, kHpglItemTexts = 17,
  kHpglItemVLine = 18
};

/* What an import may make of one plot: a plot beyond either is refused with a message that
   says so, before a pattern is made. */
constexpr int32_t kHpglMaxPatterns = 20000;
constexpr long kHpglMaxOutlinePoints = 500000;

/* What the last readHpglIntoNewDoc read: for the summary of a run without a screen. */
struct HpglReadInfo {
  long labelsRead;     /* labels of the plot */
  long labelsDropped;  /* of them, the ones that became no annotation */
  long peErrors;       /* PE numbers that could not be decoded */
  uint8_t truncated;   /* the file ends inside a command */
  long polylines;      /* strokes of the plot */
};
extern HpglReadInfo gHpglLastRead;

/* The running program's template of the options dialog. */
short hpglOptionsDialogId(void);
/* Runs the options dialog: 1 accepted, 0 cancelled (or the template is missing: a message). */
int runHpglOptionsDialog(void);
/* 1 when the resource file holds the options dialog's template; otherwise an internal message
   says so (an older or damaged resource file) and 0. */
int hpglOptionsTemplateFound(void);
void hpglOptionsDlgProc(DialogPtr dialog);
void setupHpglOptionsDlg(DialogPtr dialog);
/* 1 when the dialog's values were taken; 0 with the options unchanged when a number is bad. */
int readHpglOptionsDlg(DialogPtr dialog);

/* The plot at path (a full host path) in a new untitled pattern window: 1 when patterns were
   made. A file that cannot be opened is reported through the file layer's message (and opens
   no window); a plot without polylines leaves an empty document and the internal message
   "read HPGL - no patterns found". A damaged plot (malformed, too large, or memory running
   out while it is imported) is refused with an internal message and no window; a truncated
   plot and one with undecodable PE data are imported with one warning each. */
int readHpglIntoNewDoc(const char *path);
/* The record's polylines as patterns of the current document, then the clean-up: 1 when at
   least one pattern was made. */
int plotRecToPatterns(const HpglPlotRec *record);
/* The warnings of a plot that was read but is damaged: one internal message for a file that
   ends inside a command, one with the count of undecodable PE numbers. */
void reportHpglReadDamage(const HpglPlotRec *record);
/* 1 when the record's strokes are within kHpglMaxPatterns and kHpglMaxOutlinePoints; else 0 and
   the internal message. */
int plotFitsImport(const HpglPlotRec *record);
int makePatFromPolyline(const HpglPolyline *polyline);

#endif
