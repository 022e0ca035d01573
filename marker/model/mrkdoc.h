/*
 * mrkdoc.h: the marker document, the in-memory lay plan of graded pieces on a length of fabric:
 * the document record MrkDoc with its header MrkPatDoc, its parameter and option records and the
 * view and state record, their creation with the defaults the preferences give, their disposal,
 * and the display scale.
 *
 * Every record is a relocatable handle allocated cleared: a field not set on creation is 0.
 * Lengths on the marker are model units (kModelUnitsPerCm to the centimetre, one unit 2 mm);
 * fabric sizes in the parameter record are millimetres. The program works on one marker at a
 * time, gCurMarker; creation does not make a document current.
 *
 * Failed allocations go through allocFailed (services/ui/memfail.h): a creation routine then
 * frees what it made and answers nil, without an alert of its own.
 *
 * Owns these records and gCurMarker. Garments and piece entries are in mgarment.h, saved
 * versions in versions.h, the services of the marker shell and files in markerhooks.h.
 */
#ifndef VESTAMO_MARKER_MODEL_MRKDOC_H
#define VESTAMO_MARKER_MODEL_MRKDOC_H

#include <stdint.h>

#include "geometry/dpoint.h"
#include "patmodel/docfileinfo.h"
#include "platform/toolbox/controls.h"
#include "platform/toolbox/textedit.h"
#include "platform/toolbox/types.h"

struct PatRec;
struct MGarmentRec;
struct MPieceRec;
struct MrkListNode;
struct MrkVersionRec;
struct PatDoc;
struct MrkOutputSettingsRec;
struct MrkOutputRec;

/* ---- The view and state record ---- */

/* Bits of MrkStateRec.flags */
enum {
  kMrkStateGuidesShown = 0x04,  /* guide lines are shown; set on creation */
  kMrkStateDirty = 0x10         /* unsaved changes */
};

/* Bits of MrkStateRec.selectionKind */
enum {
  kMrkSelValid = 0x0001,        /* the summary is up to date */
  kMrkSelPieces = 0x0800,       /* placed pieces selected */
  kMrkSelGuides = 0x1000,       /* guide lines selected */
  kMrkSelPair = 0x2000,         /* a selected piece is a pair (orientation 9 or more) */
  kMrkSelFolded = 0x4000        /* a selected piece is folded (orientation 5 to 8) */
};

struct MrkUndoRec {
  uint8_t kind;                 /* 0 nothing to undo, 1 general, 2 a move, 7 a guide line added,
                                   8 the cut order changed */
  DPoint displacement;          /* of a move */
  /* The marker shell's undo machine: the command's saved values (a pointer block the record
     owns), the routine that undoes the command (nil while kind is 0) and the one that frees what
     the record owns (nil does nothing). */
  Ptr data;
  void (*undoProc)(void);
  void (*releaseProc)(void);
};

struct MrkStateRec {
  int32_t word1, word2;         /* 0 on creation */
  void (*notify)(void);         /* the program's empty notification routine on creation */
  uint8_t flags;                /* kMrkState... bits */
  double scale;                 /* view scale, pixels per model unit; 0.5 on creation */
  int32_t unitsPerCm;           /* kModelUnitsPerCm */
  int16_t textFont, textSize;   /* the status line's text settings, from the defaults */
  TEHandle status;              /* the status line's text-edit record */
  int32_t selectedPieces;       /* selected placed pieces */
  int32_t selectedGuides;       /* selected guide lines */
  uint32_t selectionKind;       /* kMrkSel... bits */
  MrkUndoRec undo;
  ControlHandle hScroll, vScroll;  /* the marker window's scroll bars (nil until it has them) */
  int32_t selectionType;        /* the selection's kind: 0 nothing, 11 one placed piece, 12 one
                                   guide line, -1 more */
  Handle workPoints;            /* the working polyline of the polyline and cut-order tools:
                                   DPoint values in model units, freed with the record */
  int32_t workPointCount;
};

/* ---- The header: the marker's form of the pattern document ---- */

struct MrkListHeads {
  Handle first;                 /* a list head kept for the marker shell */
  Handle nodes;                 /* a node chain kept for the marker shell */
};

struct MrkPatDoc {
  FileInfo fileInfo;            /* where the marker file lives; an empty name on creation */
  MrkStateRec **state;
  PatRec **patterns;            /* a pattern list, disposed with disposePatList */
  MrkListHeads **listHeads;
  int32_t pageWidth, pageHeight;  /* 300 and 300 on creation */
  uint8_t units;                /* measurement units from the preferences */
  int32_t ones[3];              /* each 1 on creation */
  int32_t minusOne1;            /* -1 on creation */
  MrkOutputSettingsRec **outputSettings;
  int32_t minusOne2;            /* -1 on creation */
  /* Kept for the marker file. */
  uint8_t lastFileByte;         /* the last-file-byte field, stored in the parameter section */
  PatDoc **filesDoc;            /* the pattern document the file's own records go through (output
                                   settings, linked copies, annotations read for outlines); made
                                   by the marker's files when first needed, disposed here */
  MrkOutputRec **outputRec;     /* the marker's own output settings (mrkoutput.h), made on first
                                   use, disposed here */
};

/* The plot and cut output settings the header stores; what the per-device blocks hold belongs to
   the marker's output. Disposal frees every device block, then the record. */
enum { kMrkOutputDevices = 4 };
struct MrkOutputSettingsRec {
  Handle device[kMrkOutputDevices];
};

/* ---- The parameter and option records ---- */

/* Values of MrkParamRec.fabricLayout */
enum { kFabricOpen = 0, kFabricFolded = 1, kFabricTubular = 2, kFabricStepAcross = 3 };

struct MrkParamRec {
  int32_t mmPerUnit;            /* millimetres per model unit; the scale treats 0 as 1 */
  double fabricWidth;           /* usable width in mm (the preference plus 0.0001) */
  double maxLength;             /* longest marker in mm */
  double halfWidth;             /* fabricWidth / 2 */
  double usedArea;              /* area of the placed pieces of active garments */
  const char *text1, *text2;    /* the program's empty text on creation */
  char *fabricName;             /* own copy of a preference text */
  int32_t fabricLayout;         /* kFabric...; anything but open cuts two pieces each time */
  double zeroDouble;
  uint8_t napMode;              /* one-way rule 0..3 */
  /* The settings dialog's values: the two gaps of bump and duplication (mm), the spacings
     between pieces and the lane margin (cm); p11 kept for the nesting (the file's P6 to P11). */
  double gapValueA, gapValueB, spacingA, spacingB, laneMargin, p11;
  double stripeRepeatX, stripeRepeatY;
  double stripeStartX, stripeStartY;
  int32_t layerCount;           /* layer counts kept per size (at most 6) */
  uint8_t laneChoice;
  uint8_t matchX, matchY;
  uint8_t matchAnyCopy;
  uint8_t acrossGarments;
  Handle auxHandle;
  Ptr auxPointer;
  int32_t lastWord;             /* 1 on creation */
  double grainAngle;            /* degrees the default grain line is turned by; 0 on creation */
  double offsetX, offsetY;      /* offsets: shrinkage in percent along x and y */
  double dartPointOffset;       /* centimetres a dart point moves towards its dart's vertex */
  /* Kept for the marker's files, the marker shell and the nesting driver: the values the
     marker file stores that nothing above has named yet (they keep the file's letters). */
  char *markerCode, *fabricCode;  /* own copies, freed on disposal; nil for none */
  double p19, p23[3], p26, p27, p28;
  uint8_t setsOption;
  int32_t costType;             /* 0 costs by weight, otherwise by length */
  /* The width lanes and bands (cm): up to five positions across the width that cut it into
     lanes, with the lane value; up to five band positions, each with its value, and their
     count. The lane count is layerCount. */
  double lanePositions[5], laneValue, bandPositions[5], bandValues[5];
  int32_t bandCount;
  int32_t altCount;
  struct MrkAlternativeRec *altTable;  /* pointer block of altCount records, freed on
                                          disposal */
  uint8_t reportVariant;        /* 1 when the report's second figure was chosen */
  uint8_t isAlternative;        /* 1 in a marker made as an alternative of a master */
  uint8_t altUseCounts;         /* the count range was in use */
  unsigned char masterName[256];  /* length-prefixed: the master's file name, in an alternative */
  double altFromWidth, altToWidth, altStepWidth;  /* the widths of the last run, cm */
  int32_t altCountFrom, altCountTo;  /* the count range */
  int32_t countFactor;          /* the count factor of this alternative */
  /* The four steps of each stripe repeat (mm), along the marker (A, with stripeRepeatX) and
     across it (B, with stripeRepeatY); each at most its repeat. Not in the marker file yet. */
  double repeatStepsA[4], repeatStepsB[4];
};

/* One alternative width of a marker, as the marker file stores it. */
struct MrkAlternativeRec {
  unsigned char name[256];      /* length-prefixed */
  double width;                 /* centimetres */
  double length;                /* used marker length, centimetres */
  double reportFigure;          /* the per-garment figure of the marker report */
  double efficiency;            /* percent */
  int32_t count;                /* the count factor of the alternative */
};

/* Bits of MrkOptionRec.flags */
enum {
  kMrkOptOverlap = 0x00001,     /* some placed pieces overlap */
  kMrkOptPalette = 0x00004,     /* the piece palette shows images */
  kMrkOptMoved = 0x00010,       /* pieces were moved since the flag was cleared */
  repeatFlag = 0x00200,         /* a stripe repeat is on (matchX or matchY) */
  offsetFlag = 0x00800,         /* the offsets (offsetX, offsetY) are set: pattern positions and
                                   own grain lines are shrunk by them */
  kMrkOptAlways = 0x04000,      /* always set on creation */
  kMrkOptMatchBroken = 0x40000  /* a matching rule is violated */
};

struct MrkDRect {
  double left, top, right, bottom;
};

struct MrkOptionRec {
  uint32_t flags;               /* kMrkOpt... and ten bits from preference bytes */
  double zoomStep;              /* 0.2 on creation */
  MrkDRect fabricRect;          /* usable fabric in model units */
  MrkDRect paneRect;            /* the marker pane in window coordinates */
  uint8_t prefByte;             /* the piece palette's mode: 1 pictures, 2 table, 3 chooser */
  int32_t statusBase;           /* a preference value plus 135: the palette band's height with
                                   the strip under it */
  double markerLength;          /* used length in model units */
  uint8_t matchMode;            /* gap mode of bump and duplication 0..3 */
  uint8_t showFlag;             /* outline choice of the bump 0..2; 1 on creation */
  int32_t prefWords[2];         /* from two preference words: the palette cells' image height
                                   and their width */
  DPoint matchShown, matchPoint, matchTarget;
  uint8_t showMatch;
  uint8_t outlineState;         /* addPieceOutline turns 2 into 1 */
  int32_t valueB;               /* kept for the marker shell; stored in the marker file */
  uint8_t repeatMode;           /* 3 while a stripe repeat is on, else 0 */
};

/* ---- Guide lines ---- */

/* Bits of GuideLineRec.flags */
enum {
  kGuideSelected = 0x01,
  kGuideMarked = 0x02,
  kGuideHidden = 0x04,
  kGuideAlong = 0x10,           /* a line along the marker at a y position */
  kGuideSplit = 0x80            /* a split line */
};

struct GuideLineRec {
  uint8_t flags;
  double position;              /* marker units */
  GuideLineRec **next;
};

/* ---- The costing record ----
   The user's costing inputs and the figures computed from the marker, all metric (lengths in
   metres unless named otherwise). The single fields up to extraPerModel are what the marker file
   stores; the surplus area, the model count and the model table are computed again whenever
   they are needed and live only in a work copy (marker/files/mrkcost.h). */
struct MarkerModelCost {
  unsigned char modelName[256]; /* length-prefixed name of the model's garment */
  int32_t modelIndex;           /* running index of its garment entry */
  int32_t bundles;              /* its garments placed in the marker */
  double usedFraction;          /* its share of the placed piece area, 0 to 1 */
  double modelConsumption, modelCost, modelExtra;
};

struct MarkerCostRec {
  uint8_t metric, costByLength;
  double markerLength, wastePercentMarker;
  int32_t bundleCount;
  double bundleOverride;
  uint8_t useBundleOverride;
  double fabricWeight, consumption, pricePerKg, cost;
  int32_t orderQuantity;
  double extraOrderPercent, finishedFabricRequired, dyeingWaste, greigeFabricRequired;
  double pricePerMetre;
  uint8_t deductSurplus;
  double extraLength, extraWidth, laidLength, laidWidth, wastePercentLaid;
  double extraPerModel;
  /* Not stored. */
  double surplusArea;           /* cm², pieces placed beyond their required count */
  int32_t modelCount;           /* active garment entries */
  MarkerModelCost *models;      /* modelCount entries in a pointer block, owned by the copy that
                                   computed them; always nil in the marker's own record */
};

/* ---- The document ---- */

struct PatInstance;

struct MrkDoc {
  MrkPatDoc **patDoc;
  MPieceRec **pieces;           /* piece entries, newest first */
  MGarmentRec **garments;       /* garments in the order they were added */
  MrkListNode **outlines;       /* nodes of every outline record the document owns, newest
                                   first */
  GuideLineRec **guides;        /* guide lines, newest first */
  MrkParamRec **params;
  MrkOptionRec **options;
  Handle *shellRecords;         /* shellRecordCount blocks owned by the marker shell */
  int32_t shellRecordCount;
  Handle paletteEntries;        /* the piece palette's entries (the marker shell's records),
                                   nil while it has none; freed through
                                   gMrkShellHooks.disposePaletteEntries */
  int32_t paletteEntryCount;
  int32_t pieceCount;
  int32_t garmentCount;
  int32_t outlineCount;         /* listed outline records that hold data */
  int32_t instanceCount;        /* placed pieces in existence, hidden ones included */
  int32_t nextInstanceId;
  MrkListNode **listByRight, **listByLeft, **listByTop, **listByBottom, **listPlaced;
  uint8_t busy;                 /* the nesting driver merges; bundle bookkeeping is skipped */
  uint8_t newVersionFlag;
  uint8_t restartRequest;
  int32_t nestThreadId;         /* -1 when no nesting thread works on the marker */
  int32_t versionPieceCount;    /* placed pieces each saved version holds */
  Ptr versionPieceArray;
  int32_t versionLimit;
  int32_t versionCount;
  MrkVersionRec *versions;      /* newest first */
  MrkVersionRec *newestVersion;
  double nestGap;
  int32_t nestSetting1, nestSetting2, nestSetting3, nestSetting4, nestSetting5;
  uint8_t nestFlag1, nestFlag2;
  int32_t storedCount;
  Ptr storedInstances;          /* storedCount records whose first word is a placed piece */
  uint8_t nestFlag3;
  double nestDouble1;
  int32_t nestSetting6;
  uint8_t nestFlag4;
  double nestDouble2, nestDouble3;
  MarkerCostRec costing;        /* the costing record (without its model table) */
  /* Run values of the marker's automatic runs that the nesting driver does not read (the
     marker file's R11, R12, R16 and R18): -1.0, -1, 0 and 0 in a new marker. */
  double nestRunValue11;
  int32_t nestRunValue12;
  uint8_t nestRunFlag16;
  int32_t nestRunValue18;
};

/* The records of storedInstances begin with the placed piece. */
struct MrkStoredInstance {
  PatInstance **piece;
};

/* ---- What a new document takes from the preferences ----
   The marker's preferences fill this record when they are read; until then it holds the values
   a first start gives. */
struct MrkNewDocPrefs {
  int32_t mmPerUnit;            /* 2 */
  double fabricWidth;           /* 900.0 mm */
  double maxLength;             /* 20000.0 mm */
  const char *fabricName;       /* "" */
  int32_t fabricLayout;         /* 0 */
  double paramDoubles[6];       /* 5.0, 3.0, 2.0, 2.0, 1.0, 50.0 */
  uint8_t units;                /* 1 */
  uint8_t optionBytes[10];      /* option bits 1, 2, 3, 6, 7, 12, 15, 16, 17, 19 */
  uint8_t prefByte;             /* the palette mode: 2 (table) */
  int32_t statusPref;           /* statusBase is this plus 135: the pane size, 40 */
  int32_t optionWords[2];       /* 40, 80 */
  double nestGap;
  int32_t nestSettings[5];      /* 30, 15, 0, 100, 1 */
  uint8_t nestFlag1, nestFlag3, nestFlag4;
  double nestDouble1;
  int32_t nestSetting6;
  double nestDouble2, nestDouble3;  /* nestDouble3 10.0 */
  Rect screen;                  /* the screen when the main device has no bounds; the pane is
                                   it less 50 pixels at the bottom */
};
extern MrkNewDocPrefs gMrkNewDocPrefs;
/* The option bits the ten preference bytes set, in their order. */
extern const uint32_t kMrkPrefOptionBits[10];

extern MrkDoc **gCurMarker;     /* the current marker, nil when none */

/* ---- Creation and disposal ---- */
/* The current marker's unit system (kUnitsMetric, kUnitsImperial), 0 without a marker: what
   the shared length texts read in marker (gCurDocUnits, installed at start-up) and what the
   marker's dialogs and drawing show lengths in. */
uint8_t currentMarkerUnits(void);

MrkDoc **newMarkerDoc(void);
void disposeMarkerDoc(MrkDoc **doc);            /* everything it owns; nil does nothing */
/* What the layers above keep beside a marker, freed first when it is disposed (the nesting
   driver installs it); nil: nothing is kept. */
extern void (*gForgetMarkerExtras)(MrkDoc **doc);
MrkPatDoc **newMrkPatDoc(void);
void disposeMrkPatDoc(MrkPatDoc **h);
MrkParamRec **newMarkerParams(void);
void disposeMarkerParams(MrkParamRec **h);
MrkOptionRec **newMarkerOptions(void);
void disposeHandleIfSet(Handle h);
MrkStateRec **newMrkStateRec(void);
void disposeMrkStateRec(MrkStateRec **h);
void clearMarkerAux(MrkDoc **doc);
/* Puts the guide line at the head of the document's list (the list owns it). */
void addGuideLine(GuideLineRec **line, MrkDoc **doc);
void disposeGuideLines(MrkDoc **doc);

/* ---- Scale and settings ---- */
/* The drawing scale, the fabric rectangle and the pane's right side (see mrkdoc.cpp). */
void calcMarkerScale(MrkDoc **doc);
/* 25, 26, 27 or 28 for the current marker's fabricLayout 0, 1, 2 or other; nothing without one. */
void fabricLayoutCommand(short *out);
/* Moves the pane's bottom when the status preference changed since the document was made. */
void adjustPaneBottom(MrkDoc **doc);

#endif
