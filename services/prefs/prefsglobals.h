/*
 * prefsglobals.h: the setting globals that the preferences record gathers and spreads, beyond
 * those declared by the older headers of this folder (newdocprefs.h, windowprefs.h, ...).
 *
 * Each global holds its fresh-preferences value until the preferences file is read at start-up.
 * The rest of the program reads them directly; only the preferences module writes them as a set.
 *
 * Owns these globals.
 */
#ifndef VESTAMO_SERVICES_PREFS_PREFSGLOBALS_H
#define VESTAMO_SERVICES_PREFS_PREFSGLOBALS_H

#include <stdint.h>

#include "platform/toolbox/types.h"

enum { kMaxPrefSizes = 80, kMaxPlotDevices = 100 };

/* One plot or cut device of the preferences' device list. */
struct PlotDeviceRec {
  double devWidth;          /* usable width, centimetres */
  double devLength;         /* usable length, centimetres (the settings strings' pageLength) */
  double devUnitScale;      /* scale factor */
  uint8_t devType;          /* device type 1 ... 32 */
  double devDashLength;     /* device parameter (realParam1) */
  double devDashGap;        /* device parameter (realParam2) */
  int32_t devPenTool;       /* device parameter (intParam1) */
  int32_t devCutTool;       /* device parameter (intParam2) */
  Str255 devFileSuffix;     /* type word of the plot files (fileSuffix) */
  uint8_t devFilePerPage;   /* option of check box 84 (option84) */
  uint8_t devStrokeText;    /* option of check box 81 (option81) */
  uint8_t devDashAllowed;   /* option of check box 96 (option96) */
  uint8_t devUseNamedFile;  /* plot files go to devOutFolder */
  Str255 devOutFolder;      /* folder of the plot files */
  Str255 devName;           /* name shown in the device list */
};


extern double gHitTolerance;       /* pick radius multiplier, 0.05 ... 50. 1.0 */
extern double gArrowKeyStep;       /* arrow key step, millimetres. 1.0 */
extern uint8_t gPrefsReserved;     /* reserved byte of the preferences, kept as read */
extern int32_t gDefTextFont;       /* font of the default text style. 3 */
extern int32_t gDefTextSize;       /* size of the default text style. 12 */
extern uint8_t gFileOption;        /* general option read by the DXF and Gerber readers */
extern uint8_t gDefGRuleMode;      /* 1 */
/* The grading dialog's display: grade values shown and typed with the y sign reversed (0),
   values of the sizes below the base shown and typed with both signs reversed (0), the axis
   cross drawn at the grading point while the dialog is open (1). */
extern uint8_t gGradeFlipY, gGradeBelowBaseSign, gGradeShowAxes;
/* The same three bytes under the names the preferences dialog uses. */
extern uint8_t &gGradingOptionA, &gGradingOptionB, &gGradingOptionC;
extern uint8_t gToolOption;        /* 0 */
extern int32_t gUndoSlots;         /* undo steps kept per document, 1 ... 33. 17 */
extern uint8_t gOutMetric;         /* output dialog shows centimetres. 1 */
extern double gOutLenA, gOutLenB, gOutLenC, gOutLenD, gOutLenE, gOutLenF, gOutLenG;
extern uint8_t gOutFlag1, gOutCheck10, gOutCheck11, gOutCheck16, gOutCheck17, gOutCheck12,
    gOutCheck13, gOutCheck8, gOutCheck9, gOutCheck7, gOutFlag11, gOutCheck14, gOutCheck15,
    gOutCheck44;
extern int32_t gOutChoiceA, gOutChoiceB, gOutChoiceC;  /* 1, 2, 2 */
extern uint8_t gOutChoiceD;                             /* 0 */
extern PlotDeviceRec *gPlotConfigs;  /* room for kMaxPlotDevices; nil before start-up */
extern int32_t gPlotConfigCount;     /* 1 */
extern int32_t gPlotConfigDefault;   /* 0 */
extern double gSecondTolerance;      /* 0.0 */
extern int32_t gScreenFont;          /* font of feedback texts. 4 */
extern uint8_t gViewFlag17, gViewFlag19, gViewFlag18, gViewFlag20, gViewFlag22, gViewFlag23,
    gViewFlag24, gViewFlag25, gViewFlag26, gViewFlag27, gViewFlag29, gViewFlag21, gViewFlag28;
extern uint8_t gImportChoice;        /* 1 */
/* An ASSYST DXF import reads the piece information list beside the file. 0 */
extern uint8_t gAssystCompanionList;
/* What the DXF import takes from a file. */
extern uint8_t gImportInternalLines;  /* layer 8 lines and free texts are imported. 1 */
/* Layer 14 sew lines beside the layer 1 cut line: kImportSewLinesOff not read, ...AsInternals
   the cut line is the outline and the sew line an internal of it, ...AsOutline the sew line is
   the outline and the cut line its seam allowance. 1 */
extern uint8_t gImportSewLines;
enum { kImportSewLinesOff = 0, kImportSewLinesAsInternals = 1, kImportSewLinesAsOutline = 2 };
extern uint8_t gGerberTextMarksOff;   /* Gerber letter texts do not mark cut-outs. 0 */
extern char gInternalMarkLetters[64]; /* letters of Gerber texts that mark cut-outs. "C,H" */
extern uint8_t gImportSeparateSizes;  /* each size its own pattern and article. 0 */
extern uint8_t gStripStylePrefix;     /* names lose the import name in front. 0 */
extern uint8_t gStripPrefixSeparator; /* ... and one more character. 0 */
extern uint8_t gXchCheck5, gXchCheck6, gXchCheck30, gXchCheck14, gXchCheck18, gXchCheck15,
    gXchCheck16, gXchCheck17;
extern char *gXchText20, *gXchText23, *gXchText28;  /* owned; "/", "C,H", "D" at start-up */
extern uint8_t gXchChoice21, gXchCheck29, gXchChoice26;  /* 1, 0, 1 */
/* The two default size lists are patmodel/sizelists.h's gDefSizeCount1 ... gDefSizeFlags2. */
extern Str255 gDbServerHost;         /* empty: no REST server */
extern int32_t gDbServerPort;        /* -1: none */

/* The default device's fields, loaded from gPlotConfigs[gPlotConfigDefault]. */
extern double gDevPageWidth, gDevPageLength, gDevScale;  /* 90, 50, 1 */
extern uint8_t gDevType;                                 /* 7 */
extern double gDevRealParam1, gDevRealParam2;            /* 20, 0.1 */
extern int32_t gDevIntParam1, gDevIntParam2;             /* 2, 1 */
extern Str255 gDevFileSuffix;                            /* "PLT" */
extern uint8_t gDevOption84, gDevOption81, gDevOption96, gDevUseFolder;  /* 0, 0, 1, 0 */

#endif
