/*
 * patdoc.h: the pattern document, its object lists and its view and tool state.
 *
 * A PatDoc is everything one pattern window shows and one .PAT file stores. It is a zero-filled
 * relocatable block made with its window and disposed with it; gCurPatDoc (current.h) is the
 * document most operations work on.
 *
 * Invariants of a document (checkPatDoc verifies them):
 *   1. state, objLists, plotConfig and undoList are set for the document's whole life.
 *   2. 0 <= savedStateCount <= 14; the slots from savedStateCount on hold empty lists.
 *   3. shownState is -1, or an index below savedStateCount; the stash heads are nil while
 *      shownState is -1.
 *   4. The pattern list keeps the invariants of pattern.h, and every id is below nextPatId.
 *   4a. In the own content and in every state, each annotation link of a pattern names an
 *      annotation of the same content attached to that pattern with exactly that one link.
 *   5. dragHook is never stored: it is not a field of any record, so no file or snapshot can
 *      carry a code address into the program.
 *
 * Owns PatDoc, DocObjLists and DocStateRec. Patterns are in pattern.h, saved states in
 * savedstate.h; the window record belongs to the shell's windows.
 */
#ifndef VESTAMO_PATMODEL_PATDOC_H
#define VESTAMO_PATMODEL_PATDOC_H

#include <stdint.h>

#include "geometry/dpoint.h"
#include "patmodel/current.h"
#include "patmodel/docfileinfo.h"
#include "patmodel/savedstate.h"
#include "platform/toolbox/textedit.h"
#include "platform/toolbox/types.h"

struct PatRec;
struct ConstrLineRec;
struct AnnotRec;
struct ImageObjRec;
struct PlotConfig;
struct UndoList;

constexpr int32_t kNativeFileVersion = 3134;  /* what writeVersion -1 stands for */
constexpr int kMaxSavedStates = 14;           /* a fifteenth state is refused */
constexpr int kPaletteGroups = 17;
constexpr int kSelCountKinds = 16;

/* The two text-edit records of DocStateRec are made with the state record, in the port that is
   current then (the pattern window's): entryField, the one-line field the tools' typed values
   and the zoom percentage are typed into, and textField, a second record for the tool modes. */

struct DocObjLists {
  ConstrLineRec *constrLines;  /* first construction line, nil when none */
  AnnotRec *annots;            /* first annotation */
  ImageObjRec *images;         /* first image object */
};

/* dispA, dispB, dispC bits whose meaning is fixed in the model */
enum {
  kDispARulers = 0x01, kDispAConstrHilite = 0x02, kDispAConstrLines = 0x04, kDispACornerMarks = 0x08,
  kDispAModified = 0x10, kDispASomeHidden = 0x40,
  kDispBNumbered = 0x04, kDispBEditCopies = 0x08,
  kDispCSnapVertex = 0x02, kDispCGrainLines = 0x80,
  /* what the pattern drawing shows */
  kDispAPatNames = 0x20, kDispAPlotFrame = 0x80,
  kDispBPointInfo = 0x01, kDispBStartMarks = 0x02, kDispBDates = 0x10, kDispBRecentOnly = 0x20,
  kDispBBaseSize = 0x40, kDispBSeamWidths = 0x80,
  kDispCEdgeLengths = 0x01, kDispCValuePair = 0x40
};

/* The display switches by the names the Display menu gives them: the byte (0 dispA, 1 dispB,
   2 dispC) and the bit. Each is one of the bits above; showLinkedCopies is kDispBEditCopies
   (linked copies are shown and editable together). */
struct DispBitRec {
  uint8_t byte;
  uint8_t mask;
};
constexpr DispBitRec showRulers = {0, kDispARulers};
constexpr DispBitRec showConstrLines = {0, kDispAConstrLines};
constexpr DispBitRec showVertexMarks = {0, kDispACornerMarks};
constexpr DispBitRec docModified = {0, kDispAModified};
constexpr DispBitRec showPatNames = {0, kDispAPatNames};
constexpr DispBitRec someHidden = {0, kDispASomeHidden};
constexpr DispBitRec showPageLayout = {0, kDispAPlotFrame};
constexpr DispBitRec showPointTexts = {1, kDispBPointInfo};
constexpr DispBitRec showPointIcons = {1, kDispBStartMarks};
constexpr DispBitRec showVertexDetails = {1, kDispBNumbered};
constexpr DispBitRec showLinkedCopies = {1, kDispBEditCopies};
constexpr DispBitRec showPatDates = {1, kDispBDates};
constexpr DispBitRec datesSinceOnly = {1, kDispBRecentOnly};
constexpr DispBitRec showPatSizes = {1, kDispBBaseSize};
constexpr DispBitRec showEdgeLengths = {1, kDispBSeamWidths};
constexpr DispBitRec showMarkedEdgeLengths = {2, kDispCEdgeLengths};
constexpr DispBitRec altSnap = {2, kDispCSnapVertex};
constexpr DispBitRec showPatXY = {2, kDispCValuePair};
constexpr DispBitRec showGrainLines = {2, kDispCGrainLines};

/* A pattern window's view: its zoom and the raw values of its two scroll bars. Copied whole,
   never written to a file. */
struct ViewRec {
  double zoom;
  int32_t hScroll;
  int32_t vScroll;
};

struct DocStateRec {
  int32_t tool;                /* current tool (0 the arrow) */
  int32_t prevTool;            /* tool to return to after a temporary one */
  int32_t stateVersion;        /* 1 */
  int32_t snapMode;            /* 0..12, 64 none chosen */
  int32_t bandTool;            /* kept while a rubber band runs */
  int32_t clickTool;           /* kept by the content-click handler */
  /* The last variant of each palette group, starting at g (the click dispatcher's groupTools). */
  int32_t groupTool[kPaletteGroups];
  /* The display option bits, which the drawing calls displayFlags0, displayFlags1 and
     displayFlags2. */
  uint8_t dispA;               /* 15 when new */
  uint8_t dispB;               /*  9 when new */
  uint8_t dispC;               /*  2 when new */
  int32_t trackRef;            /* kept by tracking and tool code */
  int32_t selSummary;          /* cached selection summary, bit 0 valid */
  int32_t anySelected;         /* part of the cached summary */
  int32_t selCounts[kSelCountKinds]; /* selected visible objects per kind */
  int32_t editMode;            /* special edit mode, 0 none */
  intptr_t editObj;            /* object under edit in that mode (an id or an address) */
  int32_t imgPlaceA;           /* image placement in progress */
  int32_t imgPlaceB;
  Handle auxList;              /* list of the current edit mode; freed with the state */
  int32_t auxCount;            /* its count or step */
  Handle pointList;            /* point list of the current edit mode; freed with the state */
  int32_t pointCount;          /* points in pointList */
  Handle cmdList;              /* patterns a larger command keeps between steps */
  int32_t cmdCount;            /* its count */
  int32_t cmdStep;             /*   and step */
  double zoom;                 /* window pixels per model unit, 1 when new */
  double prevZoom;             /* the zoom before the last zoom to a rectangle */
  double maxZoom;              /* largest zoom for the page (calcMaxZoom) */
  float pixelsPerCm;           /* window pixels per centimetre: gPickRadius x zoom (hits use
                                  gPickRadius itself) */
  DPoint dupOffset;            /* offset of duplicated and pasted objects, (10, 10) */
  TEHandle entryField;         /* keyboard value entry of tracking; nil only when it could not
                                  be made */
  int32_t entryFlag;           /* state of the tracking entry */
  TEHandle textField;          /* second text-edit record of the tools (nil likewise) */
  int32_t entryMode;           /* the current entry field (patmodel/tracking.h), 100 none */
  int32_t readoutMode;         /* entry fields shown: 6, or 7 with the value field */
  DPoint readoutOrigin;        /* the rulers' zero, centimetres; what the read-outs subtract */
  ViewRec lastView;            /* the last view taken at a zoom other than 1 */
  ViewRec unitView;            /* the last view taken at zoom 1 */
  int32_t savedSnapMode;       /* snap mode when the space bar went down, for the hand pan */
  int32_t gradeMode;           /* grading display mode */
  int32_t viewExtra;           /* used by view and drawing routines */
  int32_t autosaveTime;        /* time of the last automatic save */
  uint8_t autosaveDirty;       /* changed since the last automatic save */
  uint8_t olderFile;           /* read from a file of an older version */
  uint8_t lockedObjects;       /* some object read from the file is locked */
  ConstrLineRec *curConstrLine;/* the marked construction line (the reference line), drawn
                                  last; nil when none. Not stored; whoever disposes the line
                                  clears it, whoever replaces the list resets it
                                  (resetMarkedConstrLine). Set together with refLine */
  int32_t prevSnapMode;        /* snap mode kept with prevTool for the command-click, 64 */
  ConstrLineRec *refLine;      /* the same reference line, as snap modes 2 and 3 and the
                                  rotations along it read it; nil when none. Not stored; readers
                                  check that it is still in the document's list (docRefLine) */
  /* The tooltips of the document's pattern window (shell/windows/pwintips.h), with their tool
     records: one per palette group, one per snap button, the window parts in slots 1 to 14.
     Nil until the window made them; they go with the window. Not stored. */
  struct Tooltip *toolTips[kPaletteGroups];
  struct ToolInfoRec *toolTipInfo[kPaletteGroups];
  struct Tooltip *snapTips[11];
  struct ToolInfoRec *snapTipInfo[11];
  struct Tooltip *partTips[15];
  struct ToolInfoRec *partTipInfo[15];
  DPoint splitSeparation;      /* gSplitSeparation: how far the piece cut off along a split line
                                  is moved apart, (10, 10) when new. Not stored */
};

/* The window's tooltips kept in the state go, with their tool records (the window or the state
   is disposed). */
void disposeDocTooltips(DocStateRec *st);

/* The byte of the document's display switches that holds bit. */
inline uint8_t *dispByte(DocStateRec *st, DispBitRec bit) {
  return bit.byte == 0 ? &st->dispA : bit.byte == 1 ? &st->dispB : &st->dispC;
}
inline bool dispBitSet(const DocStateRec *st, DispBitRec bit) {
  return ((bit.byte == 0 ? st->dispA : bit.byte == 1 ? st->dispB : st->dispC) & bit.mask) != 0;
}

struct PatDoc {
  FileInfo fileInfo;           /* where the file lives; a new document has no directory */
  DocStateRec **state;         /* view and tool state */
  PatRec **firstPat;           /* first pattern, in drawing order; nil when empty */
  DocObjLists **objLists;      /* construction lines, annotations, images */
  int32_t pageWidth;           /* page size in whole document units */
  int32_t pageHeight;
  uint8_t units;               /* kUnitsMetric or kUnitsImperial */
  int32_t nextPatId;           /* id of the next new pattern; starts at 1 */
  int32_t nextAnnotId;         /* the same for annotations */
  int32_t nextImageId;         /* the same for image objects */
  int32_t nextMarkNumber;      /* running number of a numbering command; starts at 0 */
  int32_t writeVersion;        /* file version to save in; -1 the current one */
  int32_t nextPointInfoId;     /* numbers the point information records; stored in files */
  uint8_t trailerByte;         /* last byte of the file, kept as read */
  uint8_t readIncomplete;      /* opened without something its file holds: saving must not
                                  write over that file */
  uint8_t grainDir;            /* kGrainHorizontal or kGrainVertical: the percentScaleState */
  PlotConfig **plotConfig;     /* own output settings */
  UndoList **undoList;         /* undo list */
  SavedStateRec savedStates[kSavedStateSlots]; /* saved states; the last slot stays empty */
  int32_t savedStateCount;     /* slots in use, at most kMaxSavedStates */
  int32_t shownState;          /* index of the state on view, -1 for the own content */
  PatRec **stashPats;          /* own lists set aside while a state is shown, else nil */
  AnnotRec *stashAnnots;
  ImageObjRec *stashImages;
  ConstrLineRec *stashConstrLines;
};

/* ---- State record and object lists ---- */
DocStateRec **newDocState(void);
void disposeDocState(DocStateRec **state);       /* nil does nothing */
DocObjLists **newDocObjLists(void);
void disposeDocObjLists(DocObjLists **lists);    /* nil does nothing */
/* The document's reference line while it is still one of its construction lines; a line that
   has gone (deleted, or replaced by an undo) is forgotten and gives nil. */
ConstrLineRec *docRefLine(PatDoc **doc);
/* Flag of the document's marked construction line (ConstrLineRec.flags). */
enum { kConstrLineMarked = 0x0008 };
/* The document's marked construction line, which is its reference line, becomes the first of
   its lines that carries kConstrLineMarked, or none (curConstrLine and refLine both): for
   whoever replaced or emptied the document's list of lines (Undo and Redo, a saved state put
   on view, a revert), so that neither field names a line the list no longer holds. */
void resetMarkedConstrLine(PatDoc **doc);

/* ---- Documents ---- */
PatDoc **newPatDoc(void);                        /* nil, with nothing left, on failure */
void disposePatDoc(PatDoc **doc);                /* nil does nothing */

/* The unit system of the current pattern document, 0 when there is none: what the number text
   of the shell asks for (gCurDocUnits, installed at start-up). */
uint8_t curPatDocUnits(void);

/* ---- The document-window walk ---- */
/* The routine the save and open code calls for each document made current. It is a fixed
   routine of the program and does nothing; it is deliberately not a field of DocStateRec. */
void docDragHook(void);

/* ---- Consistency (debug) ---- */
bool checkPatDoc(PatDoc **doc);

#endif
