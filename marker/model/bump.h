/*
 * bump.h: the bump engine: sliding the selected placed pieces of the current marker along one
 * axis until the first of them touches another piece, a guide line or the marker's edge, and the
 * free distance from a point to the nearest piece or edge. The arrow keys run doBumpKey; the
 * measuring tool (measuretriangle.h) runs freeDistances4.
 *
 * Directions are the codes of rayprobe.h: 1 towards smaller x (left arrow, key code 123), 2
 * larger x (right, 124), 4 smaller y (up, 126), 8 larger y (down, 125). A bump yields a move whose
 * only non-zero component lies along the axis, and a travel limit T, one tenth of the travel
 * length in model units; T = -1 means no limit found yet.
 *
 * Three levels. The outline level casts rays from the leading vertices of one outline against
 * another (entry probes while approaching, exit probes to push an overlapping piece out). The
 * coarse level walks the sorted placed-piece lists (placedlists.h) from the nearest neighbour on,
 * stopping once the rest lie out of reach or hidden behind nearer pieces (bumpbands.h). The
 * selection level combines the edge, the guide lines (guidelines.h) and every neighbour, applies
 * the gap or overlap of the marker's gap mode and moves the selection.
 *
 * The outline choice of the marker (MrkOptionRec.showFlag) decides which polygon of each piece
 * takes part: 0 the moving piece's plain polygon against the other's buffered one, 1 both
 * buffered, 2 each its plain one; a piece whose garment asks to be tested on its buffered
 * outline (kPieceTestMainOutline) always presents the buffered one.
 *
 * Nothing but the selected pieces' positions changes, and only in doBumpKey; refusals beep once.
 * The shell's services are hooks (markerhooks.h, bumphooks.h).
 *
 * Owns the engine and BumpWalkRec; the spans and bands are bumpbands.h's.
 */
#ifndef VESTAMO_MARKER_MODEL_BUMP_H
#define VESTAMO_MARKER_MODEL_BUMP_H

#include <stdint.h>

#include "geometry/dpoint.h"

struct BumpBandRec;
struct MrkListNode;
struct PatInstance;
struct PieceOutlineRec;
struct PiecePolyRec;

/* The arrow keys' codes (bits 8-15 of a key event's message). */
enum { kKeyArrowLeft = 123, kKeyArrowRight = 124, kKeyArrowDown = 125, kKeyArrowUp = 126 };

/* 2 for 1, 1 for 2, 8 for 4, 4 for 8; 0 for any other code. */
int bumpOppositeDir(int dir);
/* The direction of an arrow key code; 0 for another key. */
int bumpDirForKey(int keyCode);

/* ---- Outline level: A moves, B stands; off = A's position minus B's ---- */
/* One vertex pass: forward, A's leading vertices cast rays in dir against B; backward, B's cast
   in the opposite direction against A. The displacement of A nearest in magnitude (approach) or
   farthest (escape) replaces *best; true when *best holds a value. */
bool approachDistance(bool forward, int dir, const PiecePolyRec *polyA, const PiecePolyRec *polyB,
                      DPoint off, const uint32_t *flagsA, const uint32_t *flagsB, DPoint *best,
                      bool haveBest);
bool escapeDistance(bool forward, int dir, const PiecePolyRec *polyA, const PiecePolyRec *polyB,
                    DPoint off, const uint32_t *flagsA, const uint32_t *flagsB, DPoint *best,
                    bool haveBest);
/* Both passes on the polygons the outline choice picks (both buffered with forceBuffered);
   *usedPlain tells that the mixed choice 0 was used. False for no contact, and after the
   internal message when a polygon lacks its concavity data. */
bool approachOutlines(int dir, PieceOutlineRec **outlA, bool plainBlockedA,
                      PieceOutlineRec **outlB, bool plainBlockedB, bool *usedPlain,
                      bool forceBuffered, DPoint off, DPoint *move);
bool escapeOutlines(int dir, PieceOutlineRec **outlA, bool plainBlockedA, PieceOutlineRec **outlB,
                    bool plainBlockedB, bool *usedPlain, bool forceBuffered, DPoint off,
                    DPoint *move);
/* escapeOutlines when overlapping, else approachOutlines. */
bool bumpOutlines(int dir, PieceOutlineRec **outlA, bool plainBlockedA, PieceOutlineRec **outlB,
                  bool plainBlockedB, bool *usedPlain, bool forceBuffered, DPoint off,
                  DPoint *move, bool overlapping);

/* ---- Coarse level ---- */
/* The box of the node's piece in move axes: across top/bottom and along left/right for 1 and 2,
   across left/right and along top/bottom for 4 and 8. */
void getNodeBoxInDir(int dir, MrkListNode **node, int32_t *crossLo, int32_t *crossHi,
                     int32_t *alongLo, int32_t *alongHi);
/* From node on, the first node whose piece is selected and not hidden, with its box; nil. */
MrkListNode **nextSelNodeInDir(int dir, MrkListNode **node, int32_t *crossLo, int32_t *crossHi,
                               int32_t *alongLo, int32_t *alongHi);

/* The walk over the neighbours of one moving box, nearest first. */
struct BumpWalkRec {
  int dir;
  int32_t crossLo, crossHi, alongLo, alongHi;  /* the moving box in move axes */
  const double *reach;       /* the current limit T (-1: none), read at every step */
  BumpBandRec *bands;        /* the working band list, owned by the walk */
  MrkListNode **node;        /* the node last delivered */
  bool started;
};
/* Starts a walk of the current marker's neighbour list for direction dir with a copy of the
   bands of the pieces already handled (nil for none). */
void beginBumpWalk(BumpWalkRec *walk, int dir, int32_t crossLo, int32_t crossHi, int32_t alongLo,
                   int32_t alongHi, const double *reach, const BumpBandRec *handled);
void endBumpWalk(BumpWalkRec *walk);                 /* frees the working bands */
/* The first neighbour in the way and within reach; nil when none is. */
MrkListNode **firstCandidateNode(BumpWalkRec *walk);
/* The next neighbour after node, unless the rest lie out of reach or hidden; nil. */
MrkListNode **nextCandidateNode(BumpWalkRec *walk, MrkListNode **node);
/* Whether the node's piece deserves an exact test; an admitted piece joins the bands. */
bool admitCandidate(BumpWalkRec *walk, MrkListNode **node);
/* The next admitted neighbour; nil ends the walk. */
MrkListNode **nextBumpCandidate(BumpWalkRec *walk);

/* ---- Selection level ---- */
/* The travel from the piece to the marker's edge in the direction (the used length on the
   right); true when |T| >= 0.0001. */
bool edgeTravel(int dir, PatInstance **piece, double *limit, DPoint *move);
/* Shortens *move by gap model units (lengthens it when escaping). */
void applyBumpGap(int dir, DPoint *move, double gap, bool escaping);
/* One selected piece against one neighbour; takes the result into *limit and *move when it is
   nearer (always with forceTake). True when the outlines gave a displacement. */
bool bumpAgainstPiece(PatInstance **cand, bool candPlainBlocked, PatInstance **sel,
                      bool selPlainBlocked, DPoint off, int dir, DPoint *move, double *limit,
                      int *overlapping, bool forceTake);
/* The bump of the whole selection of the current marker, moving nothing: 1 with *move, or 0
   after a beep. *overlapping is set when the selection had to be pushed out of a neighbour. */
int bumpSelectionDir(int dir, DPoint *move, int *overlapping);
/* Whether the piece's garment asks it to present its buffered outline. */
bool pieceBlocksPlain(PatInstance **piece);

/* The arrow-key command: bumps the selection of the current marker (its guide lines when only
   they are selected) and records the move for undo; toggleGap (the Shift key) flips the gap mode
   for this bump. False when nothing moved (after a beep). */
bool doBumpKey(int keyCode, bool toggleGap);

/* ---- Free distances ---- */
/* The distance from the model point to the nearest placed piece in the direction, or to the
   marker's border (x 0, the used length, y 0, the fabric's bottom); signed, its magnitude is
   the distance. */
void freeDistanceDir(DPoint p, int dir, double *dist);
/* The four free distances of the point (directions 4, 8, 2 and 1). */
void freeDistances4(DPoint p, double *up, double *down, double *right, double *left);

#endif
