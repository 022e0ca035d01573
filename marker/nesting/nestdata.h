/*
 * nestdata.h: the records the nesting driver of marker works on: the request record that one
 * call of the nesting engine reads (polygons, per-polygon arrays, surface, constraints and the
 * result arrays), the held group members of a job, and the nesting settings of a marker and of
 * its garments and piece entries that the marker model does not hold.
 *
 * Units: piece coordinates of the marker are fifths of a centimetre (kNestCoordFactor); the
 * engine's unit is the centimetre, so polygon points are marker coordinates / 5 and the
 * marker's stored millimetres (fabric width, keep-out band) are / 10. Angles are degrees.
 *
 * Rotation arguments (rotAngles) mean what the engine reads: 360 or more fixes the polygon at
 * 0 degrees, 0 <= a < 360 lets it turn in steps of a (0: continuously), a negative a fixes it
 * at that angle (-180: turned by a half turn).
 *
 * Sections and zones are different things: sections are stretches along the marker's length
 * nested one after another (a section number per size), zones are strips across the width.
 * The zone fields keep their historical names: sectionDefCount counts zones and
 * pieceSectionMask is a zone mask.
 *
 * Records of the driver are cleared pointer blocks; the arrays they point to are separate
 * blocks they own. The settings records (NestMarkerRec, NestGarmentRec) are kept beside the
 * marker by this folder, made on first use with neutral defaults, until the marker's settings
 * file and dialog fill them.
 *
 * Owns these records, their making and freeing; what fills them is nestpolygons.h,
 * nestconstraints.h and fixedconstraints.h.
 */
#ifndef VESTAMO_MARKER_NESTING_NESTDATA_H
#define VESTAMO_MARKER_NESTING_NESTDATA_H

#include <stdint.h>

#include "geometry/dpoint.h"
#include "marker/model/mgarment.h"
#include "nestengine/placement/nesting_api.h"
#include "platform/toolbox/windows.h"

struct MrkDoc;
struct PatInstance;
struct MPieceRec;
struct MGarmentRec;
struct NestSectionSlot;

/* Marker coordinates to the engine's centimetre. */
constexpr double kNestCoordFactor = 5.0;
enum { kNestMaxZones = 16, kNestMaxDividingLines = 5 };

/* Bits of the nesting flag byte of a placed piece (PatInstance.flipParity): bits 0 and 1 are
   the flips about axis 0 and axis 1 that the placed pieces keep themselves. */
enum { kNestKept = 0x04, kNestMade = 0x20 };

/* One call of the engine, gathered from one marker. Every array has polyCount elements and is
   a block of its own; the point blocks and every constraint's data block are the request's.
   This folder fills the polygons, their arrays and the constraints; the surface, product,
   limits, run bookkeeping, result arrays and the request list are the request builder's. */
struct NestRequest {
  double **polygonPoints;       /* per polygon a block of vertexCounts[i] points (x, y) */
  int32_t *vertexCounts;
  double *rotAngles;            /* the engine's rotation argument, degrees (see above) */
  int32_t *flips;               /* always 0 */
  double *rotTolerances;
  int32_t *placeGroups;
  int32_t polyCount;
  double surfaceWidth;          /* centimetres; the whole width, doubled on folded fabric */
  double surfaceLength;         /* centimetres: the marker's longest length, 0 when unset */
  int32_t patternType;          /* 0 plain, 1 stripes, 2 checks */
  double xRepeat, yRepeat;
  int32_t layerType;            /* 0 open, 1 folded */
  int32_t lengthOption;         /* always 0 */
  int32_t productType;          /* 1 or 20 */
  int32_t productPieces;        /* always 1 */
  int32_t combiType;            /* 0 chain, 1 gear, 2 mix */
  int32_t timeLimitMin;
  NestConstraint *constraints;
  int32_t constraintCount;
  uint32_t startTicks;
  int32_t pausedSec;
  int32_t solutionCount;
  /* The best solution of this request laid so far, as the marker measured it when it was
     shown: whether its layout is legal, the pieces placed (as the status strip counts them)
     and the used length. */
  uint8_t laidBestSet;
  uint8_t laidBestLegal;
  int32_t laidBestPlaced;
  double laidBestLength;
  int32_t threadId;
  int32_t runId;
  MrkDoc **marker;
  WindowPtr window;
  int32_t *outPlaced;
  double *outX, *outY, *outRot;
  int32_t *outFlip;
  double outLength1, outLength2, outYield;
  double minYield, stopYield;
  uint8_t errorBeeped;
  int32_t passIndex, passCount;
  NestRequest *next;
};

/* A member of a flagged garment's group that rides on its anchor instead of being nested. */
struct HeldMemberRec {
  PatInstance **copy;           /* hidden copy of the member made when the job started */
  PatInstance **recreated;      /* the member re-created for the current request, or nil */
  MPieceRec **anchorEntry;      /* entry of the anchor piece */
  DPoint offset;                /* member position minus anchor position */
  DPoint anchorDir;             /* the anchor's direction */
  DPoint memberDir;             /* the member copy's direction */
  DPoint centreOffset;          /* centre of the member's group box minus the anchor position */
};

/* The nesting settings and run state of one marker. */
struct NestMarkerRec {
  uint8_t rotationMode;         /* 0 to 3 */
  double axisFactorX, axisFactorY;  /* the marker's two axis factors; 1.0 each by default */
  uint8_t sameSizeRotation;     /* all pieces of one size across garments turn together */
  uint8_t nestKeepPlaced;       /* keep pieces that are already placed */
  uint8_t nestKeepGroups;       /* do not hold group members */
  uint8_t nestTurnWithAnchor;
  uint8_t stripeLinks;          /* the stripe-link option */
  double keepOutWidth, keepOutCentre;  /* the keep-out band across the width, millimetres */
  int32_t sectionDefCount;      /* number of zones across the width */
  double zoneBoundary[kNestMaxZones];  /* boundary k (1 .. N-1) between zone k and k + 1, cm */
  double zoneMargin;            /* cm */
  int32_t dividingLineCount;
  double linePosition[kNestMaxDividingLines], lineWidth[kNestMaxDividingLines];  /* cm */
  int32_t sectionCount;         /* sections along the length; below 2: none */
  int32_t sectionIndex;         /* the section being nested, from 1 */
  int32_t combiType;            /* the marker's combination: 0 chain, 1 gear (default), 2 mix */
  /* Run state */
  /* The polygons of the last build, and the placed pieces bound to them with their kinds in
     arrays of nestPieceRoom elements. The saved versions are sized by the model's
     MrkDoc.versionPieceCount, which the request's owner sets from polyCount when it drops the
     versions of an earlier run; the driver never changes it under existing versions. */
  int32_t nestPieceCount;
  int32_t nestPieceRoom;
  PatInstance ***nestPieceInsts;
  int32_t *nestPieceKinds;      /* 0 laid, 1 turned, 2 turned and flipped, 3 flipped,
                                   4 turned onto its partner's mirror, 5 turned onto the
                                   mirror of its partner's kept piece */
  int32_t heldCount;
  HeldMemberRec *heldMembers;
  NestSectionSlot *slots;       /* the section slots (nestsections.h), nil until first used */
  uint8_t zoneByCounts;         /* zone mode: a size's zones by its per-zone bundle counts
                                   (MGarmentRec.layerCounts), else by its zone bits */
};

/* What the nesting reads of a garment beyond the model's tables, indexed by piece or size.
   The allowed rotation of a piece is the model's MGarmentRec.rotationStep. */
struct NestGarmentRec {
  uint8_t pieceExcluded[kMrkMaxPieces];     /* the piece is left out of the piece table */
  int32_t pieceRotTolerance[kMrkMaxPieces];
  int16_t piecePlaceGroup[kMrkMaxPieces];
  uint8_t pieceOnFold[kMrkMaxPieces];
  double pieceLineAllowance[kMrkMaxPieces];  /* cm; negative: the piece ignores the lines */
  uint32_t pieceSectionMask[kMrkMaxPieces];  /* zone mask: bit k allows zone k (1 .. N) */
  int32_t sizeSection[kMrkMaxSizes];         /* section number of each size */
  uint32_t sizeZones[kMrkMaxSizes];          /* zone assignment of each size: bit k, zone k */
};

/* What the nesting keeps per piece entry. */
struct NestEntryRec {
  int32_t heldCount;            /* members held on anchors, not nested */
  uint8_t paired;               /* the paired-entry byte */
};

/* The records of a marker, garment or entry, made cleared (with the defaults above) on first
   use; nil only when memory is short. Freed with forgetNestRecords. */
NestMarkerRec *nestMarkerRec(MrkDoc **doc);
NestGarmentRec *nestGarmentRec(MGarmentRec **garment);
NestEntryRec *nestEntryRec(MPieceRec **entry);
/* Frees the marker's records and those of its garments and entries, the run arrays and held
   records included (the held copies themselves stay the marker's). */
void forgetNestRecords(MrkDoc **doc);
/* The marker's per-polygon placed pieces and kinds freed, their counts 0. */
void freeNestPieceArrays(NestMarkerRec *m);

/* A cleared request for the marker, or nil (allocFailed) when memory is short. */
NestRequest *newNestRequestRecord(MrkDoc **doc);
/* Frees the request and everything it owns (point blocks, arrays, constraint data blocks, a
   SIMULT_ROTATION block's polygon list first); nil does nothing. */
void freeNestRequestRecord(NestRequest *req);

/* Small helpers shared by the builders. */
bool isFlaggedGarment(MGarmentRec **g);
bool nestFolded(MrkDoc **doc);
/* Width of the fabric in engine units (the parameters' millimetres / 10). */
double nestFabricWidth(MrkDoc **doc);
/* The entry is nested in the marker's current section. */
bool isInCurrentSection(MPieceRec **entry, MrkDoc **doc);
/* Pieces of the entry still to be nested: layCount (the model's requested count) minus held. */
int32_t entryNestCount(MPieceRec **entry);
/* The piece entries of the marker in list order. */
MPieceRec **firstNestEntry(MrkDoc **doc);
/* The allowed rotation of the piece of polygon i's entry, from its garment's table. */
int32_t entryRotation(MPieceRec **entry);

#endif
