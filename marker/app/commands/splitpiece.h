/*
 * splitpiece.h: splitting a placed piece too large for the fabric along a straight line into two
 * halves, each reaching beyond the line by a gap (five times the lane margin, in model units),
 * placed and moved on their own. The halves are split partners (PatInstance.link; the first half
 * has linkCounts set and carries the piece's stock, the second counts nothing): deleting,
 * selecting and moving one takes the other along. A half has the free-angle code 4 and an
 * outline of its own; the piece it came from stays hidden in the lists for undo.
 *
 * The split line: sides 1 and 2 cut across the vertical axis (a line at y0 + p), sides 3 and 4
 * across the horizontal axis (x0 + p), x0, y0, x1, y1 bounding the piece's outline; p is the
 * position from side 1 or 3, the extent less the position from side 2 or 4.
 *
 * Dialog 429 asks for the line: the value (item 4) as a percentage of the box (item 12) or a
 * distance in the marker's unit (item 13, its unit label item 11), from one of the sides (radio
 * items 7 to 10). Out-of-range values beep and keep the dialog open. The last answers are kept
 * while the program runs.
 *
 * Owns these routines and the dialog's state.
 */
#ifndef VESTAMO_MARKER_APP_COMMANDS_SPLITPIECE_H
#define VESTAMO_MARKER_APP_COMMANDS_SPLITPIECE_H

#include <stdint.h>

#include "platform/toolbox/dialogs.h"

struct MrkDoc;
struct PatInstance;
struct PieceOutlineRec;

enum {
  kSplitDialogId = 429,
  kSplitValueItem = 4,
  kSplitSideFirst = 7,     /* 7, 8, 9, 10: sides 1 to 4 */
  kSplitUnitItem = 11,
  kSplitPercentItem = 12,
  kSplitDistanceItem = 13
};

/* Kept between splits. */
extern double gLastSplitValue;   /* 50.0 at start */
extern int32_t gLastSplitSide;   /* 1 at start */
extern uint8_t gLastSplitPercent;/* 1 at start */
/* The answer of the dialog being run and the split after it. */
extern int32_t gSplitSide;
extern double gSplitPos;

/* The split position for a value v on side (1 to 4) of a box w wide and h high, as a
   percentage or a distance (centimetres, or inches when unitCode is 2), with the lane margin in
   centimetres: 1 with *position in model units, 0 when the value is refused. */
int splitPositionFor(double v, int32_t side, int percent, int32_t w, int32_t h,
                     double laneMarginCm, uint8_t unitCode, double *position);

/* Dialog 429 for the piece: 1 after OK (gSplitSide and gSplitPos set), 0 after Cancel. */
int askSplitPiece(PatInstance **piece);

/* The piece split by gSplitSide and gSplitPos with the marker's gap: 1 with both halves
   selected, 0 with the piece where it was and nothing added. */
int splitPieceInTwo(PatInstance **piece, PatInstance ***first, PatInstance ***second);
/* The halves record the side, position and gap of the cut and the piece's code and flips. */
int splitPatInstance(PatInstance **piece, double gap, PatInstance ***first, PatInstance ***second);
/* The piece cut with the side, position and gap the source half records: 1 with both halves
   unselected, 0 with the piece where it was and nothing added (also when the source records no
   side). */
int splitLikeSource(PatInstance **source, PatInstance **piece, PatInstance ***first,
                    PatInstance ***second);
/* The two halves made each other's split partner, the first counting in the stock, each with
   the area of its own outline, which is added to the used area. */
void joinSplitHalves(PatInstance **first, PatInstance **second);
/* The piece taken off the marker as a second half goes: no stock and no garment copy back, only
   its area; it stays hidden in the lists. */
void takeOffSplitPiece(PatInstance **piece, int redraw);
/* A selected half of the piece's entry at (x, y) with the outline; nil when memory is short. */
PatInstance **newSplitHalf(PatInstance **piece, PieceOutlineRec **outline, double x, double y);

/* Every piece whose split partner is selected, selected too. */
void selectSplitPartners(MrkDoc **doc);
/* Every piece whose partner is selected and that is not itself selected: selected and moved by
   (dx, dy), so that a half follows its partner. */
void moveSplitPartners(MrkDoc **doc, double dx, double dy);
/* The half's outline turned and flipped back to the piece's base orientation (a half turn more
   for code): 1, or 0 when the copy cannot be made. */
int rebuildSplitHalfOutline(PatInstance **half, int32_t code);

#endif
