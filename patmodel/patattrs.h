/*
 * patattrs.h: a pattern's name, colour and time stamps, the deferred rebuild of its graded
 * outlines, and the import information block that importers hang on a pattern while they work.
 *
 * Names are owned zero-terminated strings (pointer blocks). A combined name is bounded by
 * kPatNameMax characters, the longest name the document files hold; a longer combination is
 * cut there.
 *
 * Owns PatInfoBlock and these operations. Default names and name lookup are pattern.h's; the
 * mirror line is mirrorline.h's.
 */
#ifndef VESTAMO_PATMODEL_PATATTRS_H
#define VESTAMO_PATMODEL_PATATTRS_H

#include <stdint.h>

#include "geometry/dpoint.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/types.h"

struct PatRec;

/* The longest name addPatNamePrefix makes: a 256-byte working buffer less its terminator. */
constexpr long kPatNameMax = 255;

/* The import information block: a zero-filled nonrelocatable block owned by the pattern. */
constexpr int kPatInfoTexts = 6;
constexpr int kPatInfoBlocks = 4;
struct PatInfoBlock {
  int32_t isFrame;                  /* 1: the plot-file import took the piece for the frame */
  int32_t containment;              /* plot-file import: 0 free, 1 inside another piece, 2 made
                                       a linked copy of its container */
  int32_t relatedId;                /* id of a pattern this one refers to, resolved by the
                                       native reader, which then frees the block */
  DPoint importOffset;              /* DXF import: the pattern's pending translation */
  char *texts[kPatInfoTexts];       /* owned import texts; the first is the imported name */
  int32_t values[2];                /* kept for the importers */
  Ptr blocks[kPatInfoBlocks];       /* owned pointer blocks of further import data */
};

/* ---- Name ---- */
/* A copy of name replaces the old one; 0 for a nil pattern or name or when the copy cannot be
   made (the old name stays), else 1. */
int setPatName(PatRec **pat, const char *name);
/* When the name begins with prefix (bytes over the prefix's length), it becomes the rest, one
   more character skipped with skip set; 1. Else 0 and nothing changes. */
int updatePatName(PatRec **pat, const char *prefix, int skip);
/* The name becomes prefix followed by the old name, cut at kPatNameMax; 1, or 0 when memory is
   short (the old name stays). */
int addPatNamePrefix(PatRec **pat, const char *prefix);

/* ---- Colour and time stamps ---- */
void setPatColor(PatRec **pat, int16_t index, const RGBColor *color);
void stampPatTimes(PatRec **pat);                   /* create and modify = now */
/* The creation (modification) stamp as the short date text and the time text with seconds,
   both length-prefixed and translated to the file character set. */
void getPatCreatedText(PatRec **pat, StringPtr dateText, StringPtr timeText);
/* The drawing's formatPatModTime. */
void getPatModifiedText(PatRec **pat, StringPtr dateText, StringPtr timeText);

/* ---- Deferred rebuild of graded outlines (the command mark, seamMode kSeamCmdMark) ---- */
int markGradedStale(PatRec **pat);                  /* sets the mark; 1 */
int clearGradedStale(PatRec **pat);                 /* clears it; 1 */
int markGradedStaleIfGraded(PatRec **pat);          /* sets it when graded outlines exist; 1 */
/* With the mark set: rebuilds the graded outlines and clears the mark; 1, or 0 when the build
   failed. 0 without the mark. */
int rebuildGradedIfStale(PatRec **pat);

/* ---- Import information block ---- */
int newPatInfoBlock(PatRec **pat);                  /* an empty block; 1, or 0 when short */
void disposePatInfoBlock(PatRec **pat);             /* texts, blocks and the block; ref nil */
int setPatFrameFlag(PatRec **pat, int32_t value);   /* the block made when missing; 1 or 0 */
int setPatInnerLevel(PatRec **pat, int32_t value);
int setPatInfoRelatedId(PatRec **pat, int32_t value);
int32_t getPatFrameFlag(PatRec **pat);              /* isFrame, 0 without a block */

#endif
