/*
 * mrkfile.h: the marker file (.MRK), one big-endian file per marker, written in the current
 * format (marker file version 3124) and read from version 3000 on with the conversions of the
 * older layouts.
 *
 *   #   ITEM                      FORM
 *   1   native header             S pattern layer version (3134), B flag byte (0)
 *   2   marker file version       S 3124 (files whose header version is below 2002 have none)
 *   3   tag                       'M' 'R' 'K' 'W' (the fourth byte is not checked)
 *   4   thumbnail                 L length N, N bytes of JPEG (N = 0 when none can be made)
 *   5   section directory         8 L: the positions of sections 6 to 13
 *   6   settings                  the option record (mrksettings.cpp)
 *   7   garments                  mrkgarments.cpp
 *   8   outlines                  mrkoutlines.cpp
 *   9   piece entries             mrkpieces.cpp
 *   10  placed pieces             mrkplaced.cpp
 *   11  parameters                the parameter record (mrksettings.cpp)
 *   12  guide lines               L count, then per line B flags, D position
 *   13  output settings           the output record of the marker's pattern document
 *   14  costing block             the costing fields; no directory entry from here on
 *   15  placement block           mrkplaced.cpp
 *   16  linked-items block        mrkplaced.cpp
 *   17  full group tables         tag 'GRPW', then per garment entry 480 L (see below)
 *
 * The reader seeks sections 6 to 13 by the directory, in the order settings, parameters,
 * garments, outlines, piece entries, placed pieces, guide lines, output settings (parameters
 * first: the garments need the group count and the fabric name), then reads blocks 14 on one
 * after another, so section 13 must end where block 14 begins.
 *
 * The file's lettered fields and the records that hold them:
 *
 *   FILE FIELD                    RECORD FIELD
 *   option flag word              MrkOptionRec.flags
 *   option value A                zoomStep
 *   marker rectangle              fabricRect (stored top, left, bottom, right)
 *   window rectangle              paneRect (read, not kept: the window's own stays)
 *   option value B                valueB
 *   option byte C                 prefByte
 *   option value D                statusBase
 *   used length                   markerLength
 *   option byte F                 matchMode
 *   outline-state byte            outlineState
 *   option byte G                 showFlag
 *   palette values H, I           prefWords[1], prefWords[0]
 *   parameter value P1            MrkParamRec.mmPerUnit
 *   fabric width                  fabricWidth
 *   parameter value R             zeroDouble (files of 3042 to 3061 only)
 *   parameter value P2            maxLength
 *   half width H                  halfWidth
 *   area of the placed pieces     usedArea
 *   fabric presentation           fabricLayout
 *   rotation setting              grainAngle
 *   P5                            napMode
 *   P6 to P11                     gapValueA, gapValueB, spacingA, spacingB, laneMargin, p11
 *   P12, P13                      stripeRepeatX, stripeRepeatY
 *   P14, P15                      stripeStartX, stripeStartY
 *   P16, P17                      offsetX, offsetY
 *   P18                           dartPointOffset
 *   P20, P21, P22                 matchX, matchY, matchAnyCopy
 *   group count K                 layerCount
 *   P32                           laneChoice
 *   marker code, fabric code      markerCode, fabricCode
 *   fabric name                   fabricName
 *   last-file-byte                MrkPatDoc.lastFileByte
 *   P31, S1                       laneValue, lanePositions[]
 *   S2, S3, nesting option word   bandPositions[], bandValues[], bandCount
 *   P19, P23 to P28, P30, the     fields of the same letters (p19, p23[], ...)
 *   sets option, the
 *   alternatives
 *   garment: ordered quantity     MGarmentRec.sizeQty
 *   placed-garment count          sizeWords
 *   per-size values Q3            sizeIds
 *   outline-built mark            sizeBytes
 *   per-size values Q5            firstBundle
 *   group table                   layerCounts (size s, group g)
 *   copy-array length M, values   bundleCount, bundleReversed[size]
 *   buffer distances, modes       bufferLeft/Right/Bottom/Top, pieceFlags
 *   piece flag byte, mirror byte  pieceByte1, pieceByte2
 *   L2, L3, W1, L4, D5            rotationStep, pieceZero, pieceOnes, pieceLayerBits,
 *                                 pieceDouble
 *   per-piece marks               pieceByte3
 *   flag word, index, time stamp  flags, index, filesWord
 *   garment fabric name           note
 *   piece entry: E1, E2, E5, E8   MPieceRec.valuesE1, pointE2, valueE5, valueE8
 *   E3 (area), E4, E6, E7         area, perimeter, creationValue, requested
 *   E9, E10                       noFlip, axesSwapped
 *   outline slot 1, slots 2..16   outline, orientOutlines[0..14]
 *   outline: O1 to O4             PieceOutlineRec.box
 *   T1 to T5                      labelSpot, origin, grain[0..2]
 *   segments (count G)            innerPoints (innerCount records)
 *   outer, inner polygon          main with bumpInfo, sew with sewBumpInfo
 *   attached polygons, annots     innerLinks, annotLinks
 *   matching link M1 to M8        matchId, kind, modeX, modeY, offsetX, offsetY, point, name
 *   polygon: h extra points       PiecePolyRec.notchTips, notchKinds, notchWidths
 *   per-point doubles, flags      angle, isconcave, marks
 *   per-point shorts, code        vertexNumbers, vertexCount
 *
 * Block 17 keeps what the older layout loses: the group table is stored as K overlapping runs
 * of 80 values starting at value 6k, so the values after the last run (sizes 19 to 79 with six
 * groups) are not in it. Our writer appends the whole table of every garment entry after the
 * linked items when any of those values is not 0; a reader of the older layout stops before
 * it, and a file without it reads as that layout says. The version stays 3124.
 *
 * Every count read is checked against its bound and the bytes left before anything is allocated
 * or looped over, and every directory position must lie in the file; a damaged file is refused
 * with a message and never half-used (the caller disposes the marker the reader filled).
 */
#ifndef VESTAMO_MARKER_FILES_MRKFILE_H
#define VESTAMO_MARKER_FILES_MRKFILE_H

#include <stdint.h>

#include "platform/toolbox/types.h"

struct MrkDoc;

enum {
  kMrkFileVersion = 3124,        /* written */
  kMrkMinFileVersion = 3000,     /* the oldest read */
  kMrkDirEntries = 8,
  /* Refusals: entries of the error list (1000) and the message list (1001) */
  kMrkMsgNotMarker = 16,         /* message: the tag is not a marker file's */
  kMrkErrTooOld = 25,            /* error, empty parameter */
  kMrkErrTooNew = 16,            /* error, "(version N)" */
  kMrkErrWrite = 9,              /* error, "File Error: N" */
  kMrkErrRead = 10,
  kMrkErrMemory = 42,            /* error, empty parameter, once at the end of a read */
  kMrkErrCutOff = 68,            /* error: the file ends before its last section */
  kMrkOptLeathers = 0x2000       /* option flag: made for leathers, refused */
};

/* Writes gCurMarker into the open file from position 0: 1, or 0 after the failure was shown.
   Handed to saveThroughTempFile as the writing function. */
int writeMarkerDoc(short ref);
/* Reads the open file into gCurMarker, a new empty marker made current: 1, or 0 after the
   failure was shown (the caller disposes the marker). */
int readMarkerDoc(short ref);

/* Saves gCurMarker through a temporary file beside the target (which must exist). */
int saveMarkerFile(ConstStringPtr name, short vol, long dirID);

/* ---- The state of one read ---- */
extern long gMrkFileVersion;     /* of the last file read (after 3070 became 3057); 3124 before */
extern long gMrkHeaderVersion;   /* the pattern layer version of the file being read */
extern uint8_t gMrkBefore3080;   /* below 3080 and not 3070 */
extern uint8_t gMrkReading;      /* set while a marker file is read */
extern int32_t gMrkDirectory[kMrkDirEntries];

/* What the last refused read showed: the message's number (0 for an internal message) and its
   text; number -1 when the last read succeeded. */
struct MrkRefusal {
  short number;
  char text[256];
};
extern MrkRefusal gMrkLastRefusal;

/* The thumbnail: a JPEG of the whole marker fitted into 550 x 550 pixels, as a new pointer
   block (its size the JPEG's length), or nil when none can be made. The picture and image chain
   installs it; without it every file holds a thumbnail of length 0. */
extern Ptr (*gMakeMarkerThumbnail)(MrkDoc **doc);

#endif
