/*
 * aamaformat.h: the conventions of AAMA DXF files that both directions share: the exchange
 * layer slots (23 per block) and the layer numbers they stand for, the keys of the header
 * texts of the ENTITIES section and of a piece's attribute texts, the authoring systems named
 * by the AUTHOR text, the ASTM version, the units and the import scale.
 *
 * Layer numbers map to slots as n - 1 below 80 and n - 65 from 80 on, so layers 16 to 23 land
 * in the slots of layers 80 to 87; slot i is written back as layer i + 1 below 15 and i + 65
 * from 15 on.
 *
 * Owns nothing.
 */
#ifndef VESTAMO_DESIGN_EXCHANGE_AAMAFORMAT_H
#define VESTAMO_DESIGN_EXCHANGE_AAMAFORMAT_H

#include <stdint.h>

/* Layer slots that carry a meaning of their own. */
enum {
  kDxfSlotBoundary = 0,     /* layer 1: boundary, attribute texts */
  kDxfSlotTurnPoints = 1,   /* layer 2 */
  kDxfSlotCurvePoints = 2,  /* layer 3 */
  kDxfSlotNotches = 3,      /* layer 4 */
  kDxfSlotGradeRef = 4,     /* layer 5 */
  kDxfSlotMirror = 5,       /* layer 6 */
  kDxfSlotGrain = 6,        /* layer 7 */
  kDxfSlotInternals = 7,    /* layer 8: also where unknown layers go */
  kDxfSlotCutOuts = 10,     /* layer 11 */
  kDxfSlotDrillHoles = 12,  /* layer 13 */
  kDxfSlotSewLine = 13,     /* layer 14 */
  kDxfSlotAnnotations = 14, /* layer 15 */
  kDxfSlotTNotches = 15,    /* layer 80 */
  kDxfSlotCastleNotches = 16,
  kDxfSlotCheckNotches = 17,
  kDxfSlotUNotches = 18
};

/* The slot of layer number layer; *code gets the message code it records (8 for layer 0, 7
   for a layer without a slot, which is read as slot 7), else 0. */
int32_t dxfLayerToSlot(int32_t layer, int32_t *code);
/* The layer number written for slot (0 to 22). */
int32_t dxfSlotToLayer(int32_t slot);

/* Header keys, in the order they are tried. VERSION at the very start of the text is the
   exporting system's version, elsewhere the ASTM version. */
enum DxfHeaderKey {
  kDxfHeaderNone = 0,
  kDxfHeaderStyleName,
  kDxfHeaderAuthor,
  kDxfHeaderSampleSize,
  kDxfHeaderCreationDate,
  kDxfHeaderCreationTime,
  kDxfHeaderRuleTable,
  kDxfHeaderUnits,
  kDxfHeaderVersion,
  kDxfHeaderAstm,
  kDxfHeaderTolerance,
  kDxfHeaderProduct,
  kDxfHeaderKeyCount
};

/* Piece attribute keys of the texts on layer 1 of a block, in the order they are tried
   ("PIECE" together with "NAME" anywhere also gives the piece name). */
enum DxfPieceAttrKey {
  kDxfAttrNone = 0,
  kDxfAttrQuantity,
  kDxfAttrPieceName,
  kDxfAttrAnnotation,
  kDxfAttrCategory,
  kDxfAttrSize,
  kDxfAttrMaterial,
  kDxfAttrRotation,
  kDxfAttrFlip,
  kDxfAttrTilt,
  kDxfAttrFold
};

/* The key of a "key: value" text (the part before the first colon, in upper case, searched for
   the keys in order; a text without a colon has none) and, through value, where its value
   starts: after the first colon and any colons and blanks that follow, case unchanged. */
DxfHeaderKey dxfHeaderKey(const char *text, const char **value);
DxfPieceAttrKey dxfPieceAttrKey(const char *text, const char **value);

/* Authoring systems named by the AUTHOR text. */
enum DxfAuthor {
  kDxfAuthorUnknown = 0,
  kDxfAuthorVestamo,
  kDxfAuthorGerber,
  kDxfAuthorPad,
  kDxfAuthorInvestr,
  kDxfAuthorBrowzwear,
  kDxfAuthorTravenix,
  kDxfAuthorLectra,
  kDxfAuthorAssyst,
  kDxfAuthorOpti,
  kDxfAuthorFk,
  kDxfAuthorConsult,
  kDxfAuthorTesan,
  kDxfAuthorDesigncad,
  kDxfAuthorVetigraph
};

/* The system whose word occurs in the first 11 characters of the AUTHOR value, in upper case;
   unknown when none does. */
DxfAuthor dxfAuthorSystem(const char *authorValue);
/* A newer AccuMark: the AUTHOR value reads "GERBER TECHNOLOGY ; ACCUMARK ; %d." or the version
   text reads "%d.", with a number above 8 (either may be nil). */
int dxfNewerAccumark(const char *authorValue, const char *versionText);
/* The integer after "D 6673 - " (or, without it, after "D6673 - ") in the ASTM version text;
   0 when there is none. */
int32_t dxfAstmVersion(const char *astmText);
/* 0 when the UNITS value is "english", "imperial", "inch" or "inches" (whole, any case), else 1. */
int dxfUnitsMetric(const char *unitsValue);
/* File unit to model unit (5 per centimetre): 5 × 2.54 for inches, 5 / 10 for millimetres,
   ten times that for files of TRAVENIX. */
double dxfImportScale(int metric, DxfAuthor author);

#endif
