/*
 * dxftranslate.h: the translation of the exchange model (gDxfModel) into patterns of the
 * current document: the header texts into the import state, each AAMA block into one pattern
 * with its notches, curves, grade-rule numbers, mirror and grain line, drill holes, texts and
 * internal lines, and a plain drawing into one pattern per entity.
 *
 * The patterns stay in file units (gDxfImport.inFileUnits); their positions (from the INSERT
 * entities, times the import scale) are set as pending translations. Scaling, grading and the
 * garment are the finishing's (dxfimport.h). Each pattern carries a DxfPatInfo in its import
 * information block (block index, position, the piece attribute texts and the import marks)
 * until the import command ends.
 *
 * Every count, coordinate and bulge of the model is checked before it is used: an entity with a
 * value that is not finite, or a coordinate beyond kDxfCoordLimit, gives no pattern and records
 * message 32; the rest of the block or drawing is translated.
 *
 * Owns DxfPatInfo and these routines; the import's state is importstate.h's, the messages
 * dxfmessages.h's, the file reading and its failure messages dxfimport.cpp's.
 */
#ifndef VESTAMO_DESIGN_EXCHANGE_DXFTRANSLATE_H
#define VESTAMO_DESIGN_EXCHANGE_DXFTRANSLATE_H

#include <stdint.h>

#include "design/exchange/aamaformat.h"
#include "design/exchange/dxfmodel.h"
#include "geometry/dpoint.h"

struct EdgeRec;
struct GRuleRec;
struct AnnotRec;
struct PatRec;
struct VertexRec;

/* Message codes of the translation (dxfmessages.h holds the texts). */
enum {
  kDxfMsgNoBlockName = 14,
  kDxfMsgNoPatterns = 15,
  kDxfMsgTextFailed = 16,
  kDxfMsgNoBoundary = 17,
  kDxfMsgNotOneBoundary = 18,
  kDxfMsgNotchOnCurve = 19,
  kDxfMsgNotchZeroLength = 20,
  kDxfMsgTNotch = 22,
  kDxfMsgCheckNotch = 24,
  kDxfMsgUNotch = 25,
  kDxfMsgGradedCurvePoint = 26,
  kDxfMsgManyGrainLines = 27,
  kDxfMsgMirrorOffVertices = 28,
  kDxfMsgBlockFailed = 32,
  kDxfMsgNotchOffBoundary = 48,
  kDxfMsgPieceLeftOut = 50,
  kDxfMsgInsertedBlockLeftOut = 51,
  kDxfMsgBadQuantity = 52
};

/* The kind of notch the file gave, kept on the notch vertex for the export: a point of layer 4
   or 81, a slit drawn as a layer-4 line, a T (layer 80), check (layer 82) or U notch (83). */
enum { kDxfNotchPoint = 0, kDxfNotchSlitLine = 1, kDxfNotchT = 2, kDxfNotchCheck = 3, kDxfNotchU = 4 };
void setNotchExchangeKind(VertexRec *v, int32_t kind);
int32_t notchExchangeKind(const VertexRec *v);

/* Coordinates beyond this (in file units) are refused as corrupt. */
constexpr double kDxfCoordLimit = 1.0e7;

/* The piece attribute texts a pattern keeps from its block. */
enum DxfPatText {
  kDxfInfoPieceName = 0,
  kDxfInfoSize,
  kDxfInfoCategory,
  kDxfInfoAnnotation,
  kDxfInfoQuantity,
  kDxfInfoMaterial1,
  kDxfInfoMaterial2,
  kDxfInfoMaterial3,
  kDxfInfoRotation,
  kDxfInfoFlip,
  kDxfInfoTilt,
  kDxfInfoFold,
  kDxfInfoTexts
};

/* Marks of an imported pattern. */
enum {
  kDxfPatSizeTwin = 0x08,  /* a size of a nest, hidden behind its visible pattern */
  kDxfPatCutOut = 0x10,    /* an internal of layer 11 (a cut-out), or marked by a text */
  kDxfPatCutLine = 0x20    /* the file's cut line of a piece whose outline is its sew line: kept
                              as an internal until the finishing makes it the seam allowance */
};

/* Bit of an internal's link flags: the internal is the piece's sew line (layer 14); of an
   annotation's: the annotation was a text of the internal lines' layer (8), or a text of the
   boundary's layer (1): a free text, or the value of its ANNOTATION or CATEGORY text. The
   export writes each back on its layer, with its key. */
enum {
  kDxfLinkSewLine = 0x01,
  kDxfLinkInternalText = 0x01,
  kDxfLinkPieceText = 0x02,
  kDxfLinkAnnotationKey = 0x04,
  kDxfLinkCategoryKey = 0x08
};

/* The import information of one pattern: blocks[0] of its PatInfoBlock. */
struct DxfPatInfo {
  int32_t blockIndex;
  DPoint position;                          /* import position, model units */
  uint32_t marks;                           /* kDxfPat... */
  char texts[kDxfInfoTexts][kDxfValueBytes]; /* "" for none */
  /* What the pattern's own file said, kept at the end of that file's translation so that the
     finishing of a command over several files treats each pattern by its file. */
  uint8_t fileKept;                         /* 1 once the three below are set */
  double fileScale;                         /* the file's import scale */
  int32_t fileRulResult;                    /* rules read from the file's grade-rule table */
  int32_t fileOrigin;                       /* the file's authoring system (kDxfOrigin...) */
  /* What the block's INSERT did to the piece (placeAsInserted): its scale and its turn, in the
     system's coordinates; grade rules read later in the block's coordinates take them too. */
  uint8_t inserted;                         /* 1 once the four below are set */
  double insertScaleX, insertScaleY;        /* 1 when not scaled */
  double insertCos, insertSin;              /* 1, 0 when not turned */
};

/* A grade rule given in the block's coordinates turned and scaled as the block's INSERT placed
   the pattern (nothing for a pattern that no INSERT scaled or turned). */
void placeGRuleAsInserted(PatRec **pat, GRuleRec **rule);

/* The file's scale, rule result and authoring system into every pattern of the document that
   has import information without them (those of the file just translated). */
void keepDxfFileState(void);

/* The pattern's DxfPatInfo, made (zero-filled) when make is set and it has none; nil when it
   has none or memory is short. */
DxfPatInfo *dxfPatInfo(PatRec **pat, int make);
/* The text of the pattern's import information, "" without one. */
const char *dxfPatText(PatRec **pat, DxfPatText which);

/* ---- Header and attributes ---- */
/* The header values (replacing earlier ones of the same key), the authoring system (gDxfOrigin),
   the units, the import scale, the ASTM version and the newer-AccuMark flag. */
void interpretDxfHeaderTexts(long count, DxfText *const *texts);
/* The piece attribute text of key into the pattern's information (materials fill 1 to 3 in
   order); 1, or 0 when memory is short. */
int setPatInfoAttr(PatRec **pat, DxfPieceAttrKey key, const char *value);
int setPatInfoOffset(PatRec **pat, DPoint point);

/* ---- Translation ---- */
/* gDxfModel into patterns of the current document; 1, or 0 when there is no document or memory
   ran out (gDxfMemFailed). */
int translateDXFModel(short vol, long dirID);
int translatePlainDXFModel(void);
/* One AAMA block; 1, or 0 when the block failed (the caller records message 32). */
int translateDXFBlock(DxfBlock *block, int32_t index);
/* A pattern from the polyline, first in the document's list, its vertices numbered 1, 2, ...;
   1, or 0. *skip is set when the polyline gives no pattern without an error (fewer than two
   vertices). */
int patFromDxfPolyline(const DxfPolyline *polyline, int open, int *skip);
/* The polylines of the set chained end to start into one, appended to the set; its index, or
   -1 when they do not chain. */
int32_t joinDxfPolylines(DxfLayerSet *set);
/* The notches of the block's notch layers on the pattern's outline: points on a vertex make it
   a notch; with boundary set also points between vertices (on the nearest outline point within
   the file's tolerance, a vertex made there) and the slit notches drawn as layer-4 lines; a
   notch farther off records message 48 naming the block. When the outline is the sew line,
   cutLine holds the file's cut line: a notch on it (within the tolerance) goes on the nearest
   point of the sew line. */
void notchesFromSlots(PatRec **pat, const DxfBlock *block, int boundary,
                      const DxfLayerSet *cutLine = nullptr);
/* The vertex that takes a notch at the point at of the outline (on edge, or at vertex): a
   vertex within tol that is no notch, else a new vertex made there (beside a notch vertex
   that stands there already). Nil when none can be made. */
VertexRec *placeNotchVertex(PatRec **pat, EdgeRec *edge, VertexRec *vertex, DPoint at, double tol);
/* The file's tolerance in file units: its TOLERANCE text when that holds a positive number,
   else 0.152 mm or 0.006 in. */
double dxfFileTolerance(void);

/* The texts of pieces whose frames (in whole file units until the finishing scales the
   piece) could not stand exactly where the file put them: for each, its pattern, its
   annotation and the rest in file units, which the finishing adds at the piece's scale.
   Kept from the first file of an import command to its finishing. */
void clearDxfTextRemainders(void);
long dxfTextRemainderCount(void);
int dxfTextRemainderAt(long i, PatRec ***pat, AnnotRec **annot, DPoint *rest);

/* Rule numbers from the grade labels of slot that stand exactly on the pattern's outline
   vertices (inner set: its inner points) that have none yet. */
void ruleNumbersFromLabels(PatRec **pat, const DxfBlock *block, int32_t slot, int inner);
/* An annotation of the current document from the text (of a pattern's block when pat is
   given); 1, or 0 (no string, or memory short). */
int annotFromDxfText(const DxfText *text, PatRec **pat);

/* ---- Bulge arcs ---- */
struct DxfArcRec {
  DPoint centre;
  double radius;
  double start, end;  /* radians, 0 to 2 pi */
};
/* The arc of bulge b from p to q in the system's coordinates; 0 when p and q coincide or a
   value is not finite. */
int dxfBulgeArc(DPoint p, DPoint q, double b, DxfArcRec *arc);
/* The points strictly between p and q that stand for the arc of bulge b: n of them, into pts
   (room for kDxfArcPointsMax); n. */
enum { kDxfArcPointsMax = 64 };
int dxfBulgeArcPoints(DPoint p, DPoint q, double b, DPoint *pts);

#endif
