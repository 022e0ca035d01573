/*
 * placecmds.h: the commands by which a user edits a marker by hand, each recorded in the
 * marker's one undo record (mrkundo.h): place from the palette, delete, duplicate, remove all
 * pieces or all lines, split, drag, rotate (and a garment by a half turn), flip, fold, move
 * folds across, reset the orientation, group, ungroup, pair, mirror the marker, add a guide line
 * and set the cut order. Every command works on the current marker and returns nonzero when it
 * did its work; the menus then mark the marker changed.
 *
 * Also the placing and taking off of pieces these commands build on: the drop orientation of
 * the current tool, placing at a point or at the first free place, the selection taken off and
 * put back, and clearing the whole marker.
 *
 * Services that belong to folders above or beside this one (the mouse tracking of the marker
 * pane, the drag of placed pieces, the duplication, the marker files' dialogs and counts, the
 * piece palette) are reached through gMrkPlaceHooks; each default does the least honest thing
 * and records itself in the command trace.
 *
 * Owns these routines, gMrkPlaceHooks and installMarkerPlacement, which installs the operations
 * of the undo record, the group hooks of the placed pieces and the commands' names in the menus'
 * command routine.
 */
#ifndef VESTAMO_MARKER_APP_EDIT_PLACECMDS_H
#define VESTAMO_MARKER_APP_EDIT_PLACECMDS_H

#include <stdint.h>

#include "geometry/dpoint.h"
#include "marker/app/shell/mrktools.h"
#include "marker/model/dragpieces.h"  /* movePieceRedraw */
#include "platform/toolbox/types.h"

struct MPieceRec;
struct MrkDoc;
struct MrkListNode;
struct PatInstance;

/* Modifier bits of the event word. */
enum { kModCommand = 0x100, kModShift = 0x200, kModOption = 0x800 };


struct MrkPlaceHooks {
  /* The piece entry of a palette item (it may ask whether to place beyond the ordered count);
     nil for none. Default: nil. */
  MPieceRec **(*paletteItemEntry)(int32_t item);
  /* Whether one more piece of the entry may be placed beyond its ordered count. Default: yes
     (recorded), as the marker model places it anyway. */
  int (*confirmExtraPiece)(MPieceRec **entry);
  /* Tracks the mouse until it is in the marker pane with the button down, yielding: 1 with the
     point (window coordinates), 0 when the button came up outside the pane. Default: 0. */
  int (*waitForPane)(Point *where);
  /* A window point in model units. Default: divided by the marker's display scale. */
  DPoint (*windowToModel)(Point where);
  /* The model point back in window coordinates. */
  Point (*modelToWindow)(DPoint p);
  /* The drag of the selection from the point: nonzero when it moved, with the vector and the
     piece the drop was adjusted against (or nil). Default: 0 (no drag). */
  int (*trackDragPieces)(Point start, int mode, double *dx, double *dy, PatInstance ***extra);
  /* The correction vector that matches a newly placed piece; 0 without one. Default: the
     model's matchCorrection (matchcheck.h). */
  int (*matchCorrection)(PatInstance **piece, double *dx, double *dy);
  /* The selected visible pieces duplicated (groups as groups), the copies the selection: 1
     when something was duplicated. Default: 0. */
  int (*duplicateSelection)(void);
  /* The set-aside garments' counts prepared for folded fabric, and back (the marker's files
     install them). Default: nothing (a hook-default record in the command trace). */
  void (*prepareSetAsideFold)(MrkDoc **doc);
  void (*revertSetAsideFold)(MrkDoc **doc);
  /* The cut order set from the clicked point: 1 when it changed. Default: 0. */
  int (*cutOrderFromPoint)(Point where);
  /* The marker's lane margin in centimetres, which sets the gap of a split (0: a split cuts
     once). Default: the lane margin of the marker's parameters. */
  double (*laneMargin)(MrkDoc **doc);
  /* Dialog 419 on the selection: a marker-made piece round the selected pieces (the marker's
     files install it); 1 when one was made. Default: 0. */
  int (*selectionDialog419)(void);
};
extern MrkPlaceHooks gMrkPlaceHooks;

/* ---- Placing and taking off ---- */
int32_t chooseDropOrientation(MPieceRec **entry);
PatInstance **placePieceFromPalette(int32_t item, int16_t modifiers, PatInstance ***extra);
PatInstance **placePieceAt(MPieceRec **entry, int32_t code, double x, double y, int automatic,
                           MrkDoc **doc);
void seatPieceAtCursor(Point *where, PatInstance **piece, MrkDoc **doc);
void findFreePosition(MPieceRec **entry, int32_t code, DPoint *position, MrkDoc **doc);
PatInstance **findLastPlacedPiece(MrkDoc **doc);
int deleteSelection(void);
void removeOrRestoreSelection(int remove);
int clearMarker(int redraw);
/* The guide line added at the model point, selected (mode 1 along the marker, 0 across); a
   nonzero flag marks it as a split line. */
int addGuideLineAt(DPoint where, int32_t mode, int flag);

/* ---- The commands ---- */
int placeFromPaletteCmd(int32_t item, int16_t modifiers);
int deleteSelectionCmd(void);
int duplicateSelectionCmd(void);
int removeAllPiecesCmd(void);
/* Marker > Take Back Set-Aside Garments: every placed piece of the set-aside garments (with
   its group) goes back to the palette, as one undoable deletion; a beep when none is placed. */
int takeBackGarmentsCmd(void);
int removeAllLinesCmd(void);
int splitPieceCmd(void);
int dragSelectionCmd(Point where);
int rotateSelectionCmd(double cosA, double sinA);
int rotateGarment180Cmd(void);
int flipSelectionCmd(int axis);
int foldSelectionCmd(int32_t flag);
/* direction 4 up, 8 down (the bump engine's codes); any other value does nothing. */
int moveFoldCmd(int8_t direction);
int resetOrientationCmd(void);
int groupCmd(int check);
int ungroupCmd(void);
int pairPiecesCmd(void);
int mirrorMarkerCmd(int axis);
int addGuideLineCmd(Point where, int32_t mode, int flag);
int setCutOrderCmd(Point where, int fromList, int copy);

void installMarkerPlacement(void);

#endif
