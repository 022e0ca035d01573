/*
 * draghooks.h: the services of the marker shell (and of the marker's output) that the drag of
 * placed pieces, the nudge and the piece groups call and that no other hook record holds: the
 * keypad mapping, the undoable deletion, placement and group duplication, the linked partners
 * moved along, the changed mark, the stock question, the union outline of the selection, the
 * view steps while dragging (zoom about a point, one auto-scroll step, the buffered redraw) and
 * the four bump and snap settings the group fill saves; and the keypad mapping of typed keys.
 *
 * The shell sits above this folder and installs its own routines at start-up. Until it does,
 * the undoable services act on the model directly and record themselves in the command trace
 * (services/menubar/cmdtrace.h); the view steps change nothing (there is no window); the stock
 * question asks the unattended question of services/ui/questions.h.
 *
 * Owns gMrkDragHooks, its defaults and keypadCommandKey.
 */
#ifndef VESTAMO_MARKER_MODEL_DRAGHOOKS_H
#define VESTAMO_MARKER_MODEL_DRAGHOOKS_H

#include <stdint.h>

#include "geometry/dpoint.h"
#include "platform/toolbox/types.h"
#include "platform/toolbox/windows.h"

struct MPieceRec;
struct MrkDoc;
struct PatInstance;

/* Saved by the group fill while it lays its copies (belonging to the marker shell). */
struct FillSettingsRec {
  int32_t value[4];
};

struct MrkDragHooks {
  /* The selection (with its linked pieces) taken off the marker as an undoable removal: the
     pieces stay marked and hidden for undo. 1, or 0 when nothing is selected. */
  int (*deleteSelectedPieces)(void);
  /* Every unselected piece linked to a selected one: redrawn, selected and moved by (dx, dy). */
  void (*selectAndMoveLinked)(MrkDoc **doc, double dx, double dy);
  /* The marker of the window marked changed. */
  WindowPtr (*setMarkerDirty)(WindowPtr window);
  /* A piece of the entry placed, selected and counted, through the shell's undoable command
     (the stock already taken); nil when it could not be made, its stock then given back. */
  PatInstance **(*placePieceWithUndo)(MPieceRec **entry, int32_t orientation, DPoint position,
                                      MrkDoc **doc);
  /* Whether more pieces than the stock may be placed (asked of the user). */
  int (*askPlaceBeyondStock)(void);
  /* The piece's whole group duplicated by (dx, dy); nonzero when copies were made. */
  int (*duplicateGroup)(PatInstance **piece, double dx, double dy);
  /* The combined outline of the selected placed pieces rebuilt (the block's union record). */
  void (*buildSelectionUnion)(int flagA, int flagB);
  /* One zoom step in or out about the window point; 0 when the scale could not change. */
  int (*zoomAbout)(WindowPtr window, int in, Point windowPoint);
  /* One auto-scroll step when the window point is outside the view long enough; 1 when the
     view scrolled. */
  int (*autoScroll)(WindowPtr window, Point windowPoint);
  /* The window drawn again through its two layers. */
  void (*redrawWindow)(WindowPtr window);
  /* The preference that asks for an overlap check of the selection when a drag ends. */
  int (*checkOverlapOnDrop)(void);
  /* The four bump and snap settings saved and cleared, and put back. */
  void (*saveFillSettings)(FillSettingsRec *saved);
  void (*restoreFillSettings)(const FillSettingsRec *saved);
};

extern MrkDragHooks gMrkDragHooks;

/* The key code a typed character or key stands for, for the drag's keypad commands and the
   marker window's keys: "C", "c" and "," give -1; the sixteen keypad codes stay; "0" ".",
   "1".."9", "=", "+", "-", "*", "/" give their keypad codes; anything else stays. */
int keypadCommandKey(short ch, short keyCode);

#endif
