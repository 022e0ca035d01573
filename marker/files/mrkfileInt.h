/*
 * mrkfileInt.h: what the files of the marker file share: the section writers and readers, the
 * refusal helpers and the count checks. Private to marker/files.
 */
#ifndef VESTAMO_MARKER_FILES_MRKFILEINT_H
#define VESTAMO_MARKER_FILES_MRKFILEINT_H

#include <stdint.h>

#include "platform/toolbox/types.h"

struct MrkDoc;
struct PatDoc;
struct PiecePolyRec;
struct PieceOutlineRec;
struct MPieceRec;
struct MGarmentRec;

/* Version gates of the marker file: the field is in files of this version on. */
enum {
  kMrkVerOutlineAttach = 3004,
  kMrkVerCopyArrays = 3005,
  kMrkVerInnerPoly = 3006,
  kMrkVerLateSlots = 3007,
  kMrkVerInnerBump = 3008,
  kMrkVerBufferModes = 3009,
  kMrkVerOptionG = 3010,
  kMrkVerMirrorBytes = 3011,
  kMrkVerGarmentFlags = 3012,
  kMrkVerGarmentIndex = 3013,
  kMrkVerLastFileByte = 3014,
  kMrkVerPieceMarks = 3016,
  kMrkVerMatchLinks = 3018,
  kMrkVerFoldOutlines = 3019,   /* the outlines of codes 7 and 8 as they are built now */
  kMrkVerLinkByte1 = 3021,
  kMrkVerSizeTables80 = 3023,
  kMrkVerDyeing = 3024,
  kMrkVerPricePerMetre = 3025,
  kMrkVerDeductSurplus = 3026,
  kMrkVerMarkerRect = 3027,
  kMrkVerWindowRect = 3028,
  kMrkVerP27 = 3031,
  kMrkVerCostExtras = 3032,
  kMrkVerExtraPerModel = 3033,
  kMrkVerP10 = 3034,
  kMrkVerE6 = 3035,
  kMrkVerE7Byte = 3036,
  kMrkVerL3W1 = 3037,
  kMrkVerP14 = 3038,
  kMrkVerTimeStamp = 3039,
  kMrkVerE7 = 3040,
  kMrkVerE10 = 3041,
  kMrkVerParamR = 3042,
  kMrkVerE8 = 3046,
  kMrkVerPieceFlags = 3047,
  kMrkVerLinks = 3048,
  kMrkVerHalfWidthEnd = 3049,
  kMrkVerFix3050 = 3050,
  kMrkVerGarmentFabric = 3053,
  kMrkVerSetsOption = 3054,
  kMrkVerPalette = 3055,
  kMrkVerQ5 = 3058,
  kMrkVerL4 = 3060,
  kMrkVerSpacing = 3061,
  kMrkVerNoLegacyEnd = 3062,
  kMrkVerGroups = 3063,
  kMrkVerPolyShorts = 3064,
  kMrkVerPolyCode = 3065,
  kMrkVerAsOld = 3070,           /* read as 3057 */
  kMrkVerSegFlags = 3080,
  kMrkVerAlternatives = 3090,
  kMrkVerAltValue4 = 3091,
  kMrkVerThumbnail = 3100,
  kMrkVerAltExtra = 3103,
  kMrkVerExtraPoints = 3105,
  kMrkVerP30 = 3110,
  kMrkVerLinkByte2 = 3115,
  kMrkVerRotation = 3116,
  kMrkVerCostUnits = 3117,
  kMrkVerP28 = 3118
};

enum {
  kMrkMaxGuides = 100000,        /* guide lines a file may hold */
  kMrkMaxPolyPoints = 1000000,   /* points of one polygon */
  kMrkMaxAlternatives = 1000,
  kMrkMaxOutlines = 16 * 80 * 1000
};

/* ---- Refusals ---- */
/* Each shows its message, records it in gMrkLastRefusal and answers 0. */
int mrkRefuseMessage(short n);                      /* entry of the message list */
int mrkRefuseError(short n, ConstStringPtr param);  /* entry of the error list */
int mrkRefuseInternal(const char *text);            /* an internal message */
/* A damaged file: a count or a position out of its bounds. */
int mrkRefuseDamaged(void);
/* Error 9 or 10 with "File Error: " and the code, for a nonzero code; both answer 0. */
int reportMrkWriteError(long code);
int reportMrkReadError(long code);
/* The count lies in 0 ... max and count x each bytes are left in the file: 1, else the file
   is refused as damaged (0). */
int mrkCheckCount(int32_t count, int32_t max, long each, short ref);
/* Coordinates of the marker (fifths of a centimetre) read from a file lie within this: far
   beyond any fabric, and small enough that a box of two of them added up fits 32 bits. */
constexpr double kMrkMaxCoord = 1e9;
/* The n values are numbers within kMrkMaxCoord: 1, else the file is refused as damaged (0). */
int mrkCheckCoords(const double *values, int n);
/* The out-of-memory flag after a failed allocation: 0. */
int mrkNoMemory(void);

/* ---- Sections (1 done, 0 failed after the failure was shown) ---- */
int writeMrkSettings(short ref);
int readMrkSettings(short ref);
int writeMrkParams(short ref);
int readMrkParams(short ref);
int writeMrkGuideLines(short ref);
int readMrkGuideLines(short ref);
int writeMrkOutputSettings(short ref);
int readMrkOutputSettings(short ref);
int writeMrkCostingBlock(short ref);
int readMrkCostingBlock(short ref);
int writeMrkGarments(short ref);
int readMrkGarments(short ref);
int writeMrkOutlines(short ref);
int readMrkOutlines(short ref);
int writeMrkPieces(short ref);
int readMrkPieces(short ref);
int writeMrkInstances(short ref);
int readMrkInstances(short ref);
int writeMrkPlacementBlock(short ref);
int readMrkPlacementBlock(short ref);
int writeMrkLinkedItems(short ref);
int readMrkLinkedItems(short ref);
int writeMrkGroupTables(short ref);
int readMrkGroupTables(short ref);

/* Records */
int writeMrkPoly(const PiecePolyRec *poly, short ref);
PiecePolyRec *readMrkPoly(short ref);             /* nil after the failure was shown */
int writeOutlineRef(PieceOutlineRec **outline, short ref);
/* *out the outline with the index read (nil for -1 or an index not found), *index the index. */
int readOutlineRef(PieceOutlineRec ***out, int32_t *index, short ref);
int writePieceRef(MPieceRec **entry, short ref);
/* *out the piece entry with the id read (nil for -1 or an id not found), *id the id. */
int readPieceRef(MPieceRec ***out, int32_t *id, short ref);

/* The pattern document of the marker's own file records, made when first needed; nil when
   memory is short. */
PatDoc **markerFilesDoc(MrkDoc **doc);

/* ---- Conversions after reading ---- */
void convertOldParams(MrkDoc **doc);
void fixVersion3050Pats(MrkDoc **doc);
/* Files before 3014: the applied seam width of every outline edge of the marker's patterns
   is set to 0. */
void resetVertexCacheValues(MrkDoc **doc);
/* The older per-piece marks of files from 3016 to 3035, kept per garment entry during a read. */
void keepOldPieceMarks(MGarmentRec **g, const uint8_t *marks, int32_t n);
void resetSecondTotalCounts(MrkDoc **doc);
void freeOldPieceMarks(void);

#endif
