/*
 * mrkselect.h: the selection of placed pieces and guide lines of the current marker, the summary
 * of it that menus and tools ask, the marked copy commands keep for undo, and the gestures and
 * bulk operations that change it.
 *
 * The selection lives in the flag bytes of the pieces (bit 0 selected, 1 marked, 2 hidden) and
 * of the guide lines (the same, plus bit 5 the end line, which counts as selected whenever bit
 * 0 is set, bit 6 lines removed together, bit 7 lines with a length marker). The summary lives
 * in the marker's state record: the mask (bit 0 valid, bit 11 a piece selected, bit 12 a guide
 * line selected, bit 13 a selected pair, bit 14 a selected folded piece), the kind (0 nothing,
 * 11 exactly one piece and no guide line, 12 exactly one guide line and no piece, -1 anything
 * more; one rule for every routine that sets it) and the two counts.
 *
 * Single changes (clicks, rubber bands, sibling selections, selectPatInstance, restoring the
 * marked copy) raise or lower a count for every bit they change; the bulk operations assign the
 * counts. A hidden piece is never selected by a gesture. A bulk operation's sel argument picks
 * the bit: nonzero the selected bit (counts kept), zero the marked bit (counts untouched).
 *
 * Owns these routines, gSelectSiblings and gMrkSelectHooks (the rubber-band tracker and the
 * group-ring selection, which belong to the mouse trackers and the groups of placed pieces).
 * Redraws are requests (marker/app/draw/mrkinval.h).
 */
#ifndef VESTAMO_MARKER_APP_COMMANDS_MRKSELECT_H
#define VESTAMO_MARKER_APP_COMMANDS_MRKSELECT_H

#include <stdint.h>

#include "geometry/dpoint.h"
#include "marker/model/guidelines.h"
#include "platform/toolbox/types.h"

struct GuideLineRec;
struct MGarmentRec;
struct MrkDoc;
struct PatInstance;

/* Object kinds: the mask bit and the one-item kind of each. */
enum { kMrkKindPiece = 11, kMrkKindGuide = 12 };

/* Guide-line flag bit this file reads besides those of the model (mrkdoc.h, guidelines.h; the
   length-marker line is the split line, kGuideSplit): lines removed together. */
enum { kGuideRemovedTogether = 0x40 };

/* Marker option bit: guide lines cannot be selected. */
enum { kMrkOptLinesLocked = 0x100000 };

/* The S key and the Tab key, tested while clicking. */
enum { kKeyCodeS = 1, kKeyCodeTab = 48 };

struct MrkSelectHooks {
  /* Follows the mouse from start until it is released; 1 with the band's rectangle in window
     coordinates, 0 when no rectangle was drawn (the default: no tracker). */
  int (*trackSelectRect)(Point start, Rect *rect, int mode);
  /* Selects (deselects) the not yet selected (the selected) other members of the piece's group
     ring, counting each. The defaults walk the ring. */
  void (*selectGroupMates)(PatInstance **piece);
  void (*deselectGroupMates)(PatInstance **piece);
};
extern MrkSelectHooks gMrkSelectHooks;

/* Set by the sibling selections; cleared at the start of each click and rubber band. While set,
   selecting a group mate also selects its siblings. */
extern uint8_t gSelectSiblings;

/* ---- Gestures ---- */
/* The mouse-down at point (window coordinates) with the event's modifiers: 1 when afterwards a
   piece or guide line under the point is selected, 0 otherwise. */
int clickSelect(Point point, int16_t modifiers);
/* Rubber-band selection from point; extend keeps the selection and toggles what the band meets
   (boxes, not outlines). */
void selectByRect(Point point, int extend);

/* ---- Siblings (add to the selection) ---- */
void selectSameGarmentCopy(PatInstance **piece);
void selectSameSizeRank(PatInstance **piece);
void selectSameSize(PatInstance **piece);
void selectSameGarment(PatInstance **piece);

/* ---- By garment and size (from the piece palette); a beep when nothing ends up selected ---- */
void selectGarmentPiece(int32_t pieceIndex, MGarmentRec **garment);  /* -1: every piece */
void selectPieceOfSize(int32_t pieceIndex, int32_t sizeIndex, MGarmentRec **garment);

/* ---- Bulk operations ---- */
void clearAllSelection(int sel);
void clearPieceSelection(int sel);
void clearLineSelection(int sel);
void selectAllItems(int sel);
void selectAllPieces(int sel);      /* hidden pieces too */
void selectVisiblePieces(int sel);
void selectSetAsidePieces(int sel);
void selectAllLines(int sel);       /* nothing while guide lines are locked */
void selectLinesWithBit7(int sel);
void removeAllPieces(int redraw);
void hideAllLines(void);
void hideLinesWithBit6(void);
/* Edit > Select All. */
void selectAllCmd(void);
/* Edit menu item 10: the selection cleared, then the lines with a length marker selected. */
void selectLengthMarkerLinesCmd(void);
void selectPatInstance(PatInstance **piece);

/* ---- Summary ---- */
void setSelectionKind(int32_t pieceCount, int32_t lineCount);
void recountMrkSelection(void);
void invalMrkSelSummary(void);
bool isMrkSelEmpty(void);
bool isMrkSelKind(int32_t kind);
bool isMrkSelMultiple(void);
bool isMrkKindSelected(int kind);
bool isOnlyMrkKindSelected(int kind);
bool anySetAsideSelected(void);
bool twoSetAsideSelected(void);
bool selIsOneLinkGroup(void);

/* ---- Undo support ---- */
void markSelection(void);
void restoreMrkSelection(void);

/* ---- Guide lines as the selection sees them ---- */
/* Live: the end line, or not hidden. Selected: bit 0 set and live. */
bool isGuideLineSelected(GuideLineRec **line);
/* The point within tolerance (strictly) of the line; hidden lines are never hit. */
bool ptOnGuideLine(GuideLineRec **line, DPoint pt, double tolerance);

#endif
