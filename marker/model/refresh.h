/*
 * refresh.h: filling a marker with pieces from its garments. refreshMarkerPieces brings the
 * piece entries in line with the garments' size quantities and articles: entries of sizes whose
 * quantity went to 0 are dropped, totals follow changed quantities, every garment size with a
 * quantity and no entries yet gets its entries (and, for an article with a mirrored quantity,
 * the mirrored partner's), and the bundle tables follow the largest quantity.
 *
 * The working ring of a size is the pattern's outline (or cut line) graded to the size, with the
 * darts graded, the notches worked in and shrinkage applied; a piece with a spacing buffer gets
 * the buffered ring as its main polygon. The marker shell's services this needs (buffer rules,
 * buffered ring, fabric matching, palette and cursor upkeep) are hooks in refreshhooks.h.
 *
 * Owns the refresh, the size rings and outlines, mirrored partners, the rebuild of one piece,
 * the bundle tables and the placed-garment counts.
 */
#ifndef VESTAMO_MARKER_MODEL_REFRESH_H
#define VESTAMO_MARKER_MODEL_REFRESH_H

#include <stdint.h>

struct PatRec;
struct VertexRec;
struct DartRec;
struct MGarmentRec;
struct MrkDoc;
struct PieceOutlineRec;

/* Bits of the per-piece buffer mode word (MGarmentRec.pieceFlags). */
enum {
  kBufferAlways = 0x01,        /* a buffer is always made, by the shell's ring buffer mode */
  kBufferTestMain = 0x02,      /* overlap is tested on the buffered outline */
  kBufferBySides = 0x08,       /* made unless all four side distances are 0 */
  kBufferKeepOutlines = 0x10,  /* rebuildPieceOutlines keeps the old outlines */
  kBufferFirstDistance = 0x20  /* without 0x01 and 0x08: the first distance on every side */
};

/* Bit of a pattern's upkeep byte: the piece is cut along its cut line. */
enum { kPatCutAlongCutLine = 0x80 };
/* Bit of MGarmentRec.pieceByte1: the outline has a marked vertex after its first point. */
enum { kPieceMarkedVertex = 0x02 };

/* Outlines the caller expects the refresh to build; a nonzero count opens the progress
   display. */
extern int32_t gPieceBuildCount;
/* Set while a refresh met relative grade rules it could not resolve. */
extern int32_t gGradeProblem;
/* 0 while shrinkage must not be applied to the outline being built (a set-aside garment). */
extern int32_t gApplyShrink;
/* 1 while a mirrored partner outline is made. */
extern int32_t gOutlineBuildBusy;
/* The marker's dart closing parameter (centimetres): how far along the outline the closing of a
   dart reaches on either side; closeDartList gets 5 times it (0 turns the legs' edges alone). */
extern double gMarkerDartParam;

/* The marker's bundle mode; with 2, new bundles of a widened table copy its first entry. */
extern int32_t gMarkerBundleMode;

/* Sets every vertex's number word to its position counted from start. */
void numberRingVertices(VertexRec *start);
/* 0 when some garment size failed to build, else 1. */
int refreshMarkerPieces(void);
/* The size's outline record of the pattern with the buffer of the mode and distances (d[0]
   minimum-x, d[1] maximum-x, d[2] minimum-y, d[3] maximum-y side), or nil. */
PieceOutlineRec **buildSizeOutline(PatRec **pat, int32_t sizeIndex, uint32_t mode,
                                   const double d[4]);
/* buildSizeOutline for a piece entry whose article lays it turned by angle degrees: its
   computed grain line turns with it. */
PieceOutlineRec **buildEntrySizeOutline(PatRec **pat, int32_t sizeIndex, uint32_t mode,
                                        const double d[4], double angle);
/* The working ring and inner-point ring of the pattern in the size: 1, or 0 with both nil. */
int makeSizeRing(PatRec **pat, VertexRec **ring, VertexRec **inner, int32_t sizeIndex,
                 int withCutLine, int withImages);
/* The outline of a mirrored partner: across the vertical axis when vertical (turned into the
   article's angle and back), else top-bottom; then turned by twice the marker's grain angle. */
PieceOutlineRec **makeMirroredOutline(PieceOutlineRec **rec, double angle, int vertical);
/* Rebuilds piece i of the garment for every size with a quantity after its buffer changed. */
void rebuildPieceOutlines(MGarmentRec **garment, int32_t piece);
/* Every garment's count of complete garments placed per size. */
void updatePlacedCounts(void);
/* Whether the active garments of the marker form sets: every garment not set aside uses the
   same sizes (same names, same sizes with a quantity) with the same complete garments placed
   in each. A marker with no active garment forms none. */
int garmentsFormSets(MrkDoc **doc);
/* The bundle tables of every garment sized to its largest quantity; placed pieces whose
   bundle no longer exists lose it. 1, or 0 when memory is short. */
int resizeBundleTables(void);
/* Closes every visible dart of the list (darts of one ring, its pattern's list) by turning the
   outline on both sides of it about its tip, half the opening each, as far as the first vertex
   at least distance (model units) along the outline from each leg; the legs merge into a
   corner and the dart goes from the list. 1 when every dart was closed; a dart whose two reaches
   would meet round the ring, or that the geometry refuses, stays open and gives 0. */
int closeDartList(DartRec *darts, double distance);

#endif
