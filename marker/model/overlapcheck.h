/*
 * overlapcheck.h: the overlap check of the marker's placed pieces: the test polygon of a piece,
 * the pairwise test through the polygon clipper (clipoutline.h), the selection check run after
 * every edit, the full check, the nearest overlapping piece, the off-fabric test and the
 * placement check before output with its messages and questions.
 *
 * Owns the overlap bit of placed pieces and the document's overlap and broken-match flags. The
 * marker shell's selection drawing is reached through gOverlapHooks (no-ops until the shell
 * installs its own); the matching of a piece is matchcheck.h's.
 */
#ifndef VESTAMO_MARKER_MODEL_OVERLAPCHECK_H
#define VESTAMO_MARKER_MODEL_OVERLAPCHECK_H

#include "geometry/dpoint.h"

struct PatInstance;
struct PiecePolyRec;
struct PieceOutlineRec;

/* Entries of the message and question list. The off-fabric question has its own entry, since
   entry 41 of the list is the message about a file that is no pattern document. */
enum {
  kMsgPlacementGood = 7,
  kMsgPlacementBad = 8,
  kMsgMatchingBad = 25,
  kAskOverlapGoOn = 40,
  kAskOffFabricGoOn = 141,
  kAskNotAllPlaced = 67
};

/* What the check needs of the marker shell's selection and window. */
struct OverlapHooks {
  void (*invalSelection)(void);            /* the selection's area needs redrawing */
  void (*selectionChanged)(void);          /* the shell takes the new selection */
  void (*scrollToSelection)(void);
  void (*redrawMarker)(void);
  void (*invalStatusStrip)(void);
  /* The interactive check first warns when the marker's garment or pattern files changed,
     lack a date or are gone (the marker's transfer commands install it). Default: nothing. */
  void (*warnSourcesChanged)(struct MrkDoc **doc);
};
extern OverlapHooks gOverlapHooks;

PatInstance **setOverlapBit(PatInstance **inst);
PatInstance **clearOverlapBit(PatInstance **inst);

/* Nonzero when the two placed pieces overlap, each on its test polygon. */
int piecesOverlap(PatInstance **a, PatInstance **b);
/* 1 when a's test polygon overlaps b's main one, or a's main one b's test polygon. */
int piecesOverlapOneBuffer(PatInstance **a, PatInstance **b);
/* Nonzero when the two polygons, each at its piece's position, overlap by more than a sliver. */
int polygonsOverlap(const PiecePolyRec *polyA, const PiecePolyRec *polyB, int plainA, int plainB,
                    PieceOutlineRec **outlineA, PieceOutlineRec **outlineB, PatInstance **a,
                    PatInstance **b);

/* Checks the selected pieces of the current marker against the unselected ones. */
void checkSelectionOverlap(void);
/* Checks every pair of visible pieces; the selection is cleared afterwards. */
void checkAllOverlaps(void);
/* 1 when some pair of the marker's visible pieces overlaps, as checkAllOverlaps tests them;
   nothing of the marker or its pieces is changed. */
int anyPiecesOverlap(struct MrkDoc **doc);
/* The overlapping piece whose box centre is nearest to inst's, with the vector to it; nil. */
PatInstance **nearestOverlapping(PatInstance **inst, DPoint *vector);
/* 1 when the piece sticks out of the usable fabric at the top, left or bottom. */
int outsideFabric(PatInstance **inst);
/* 1 when every piece is placed or the user goes on without the rest. */
int confirmAllPlaced(void);
/* The placement check before output: 1 to go on, 0 to stop. */
int checkMarkerPlacement(int quiet);

#endif
