/*
 * undocmd.h: the undoable command recorder that every command changing a document goes
 * through, the Undo and Redo item texts, and the edit-mode entry the menus use.
 *
 * doUndoableCmd takes a command code, two flags, the callback that does the work and the
 * pass-through words the callback reads (UndoArgs). PROVISIONAL: the snapshots that make a
 * command undoable come with the undo module. Until then the recorder records the call in the
 * command trace, beeps with the explanation "not available yet" and does not run the callback,
 * since a change it cannot undo would break the promise every menu command makes; it answers
 * 0 (nothing changed). getUndoItemText and getRedoItemText answer that nothing can be undone or
 * redone, which is true while no record can be made, and give an empty text (the item keeps
 * its own); canAddVertexAt answers 0 while the
 * add-vertex command is not built.
 *
 * enterEditModeCmd is whole: it stores the mode and redraws the palette (and, like every
 * command the menus reach, records itself in the trace).
 *
 * Owns UndoArgs, gDeferredWarning and gDialogPage.
 */
#ifndef VESTAMO_DESIGN_COMMANDS_UNDOCMD_H
#define VESTAMO_DESIGN_COMMANDS_UNDOCMD_H

#include <stdint.h>

#include "geometry/dpoint.h"
#include "platform/toolbox/types.h"

struct PatDoc;
struct VertexRec;

/* The twenty pass-through words of an undoable command, in their order. */
struct UndoArgs {
  DPoint dpA, dpB;
  Point ptA, ptB;
  int32_t arg;       /* the command's argument */
  int32_t longB;
  double x, y;       /* a vector */
  void *ptr;         /* an object */
  int32_t w1, w2, w3;
};

typedef long (*UndoCallback)(const UndoArgs *args);

/* The pass-through words as the menus give them: zero points, 0.0 and 0, with arg. */
UndoArgs undoArgs(int32_t arg);

/* The callback the edit commands register for a command code (provisional: every
   code's callback records itself and changes nothing). */
UndoCallback registeredCallback(int32_t code);

long doUndoableCmd(int32_t code, int32_t flagA, int32_t flagB, UndoCallback callback,
                   const UndoArgs *args);
/* The pass-through words of the last call, for tests (all zero before the first). */
const UndoArgs *lastUndoArgs(void);

/* Fill text (a Str255) with the item text; 1 when undo (redo) is possible. */
int getUndoItemText(PatDoc **doc, StringPtr text);
int getRedoItemText(PatDoc **doc, StringPtr text);
int canAddVertexAt(VertexRec *v);

/* Redraws and deselects when asked, stores the edit mode, redraws the palette; 1. */
long enterEditModeCmd(int32_t mode, int32_t deselect);

extern unsigned char gDeferredWarning;  /* set by a command that wants error 45 afterwards */
extern int32_t gDialogPage;             /* page of dialogs 412 and 418, -1 none */

#endif
