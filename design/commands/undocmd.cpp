/*
 * undocmd.cpp: the undoable command recorder, provisional, and the edit-mode entry (see
 * undocmd.h).
 */
#include "design/commands/undocmd.h"

#include "design/tools/selsummary.h"
#include "output/draw/outputcmds.h"
#include "patmodel/current.h"
#include "patmodel/patdoc.h"
#include "shell/menubar/cmdtrace.h"
#include "shell/ui/beeps.h"
#include "shell/windows/wincmds.h"

unsigned char gDeferredWarning = 0;
int32_t gDialogPage = -1;

UndoArgs undoArgs(int32_t arg) {
  UndoArgs a = {};
  a.arg = arg;
  return a;
}

namespace {
long notBuiltCallback(const UndoArgs *args) {
  return notBuiltCmd("registeredCallback", args ? args->arg : 0);
}
} // namespace

UndoCallback registeredCallback(int32_t) { return notBuiltCallback; }

namespace {
UndoArgs gLastArgs = {};
} // namespace

const UndoArgs *lastUndoArgs(void) { return &gLastArgs; }

long doUndoableCmd(int32_t code, int32_t flagA, int32_t flagB, UndoCallback,
                   const UndoArgs *args) {
  gLastArgs = args ? *args : UndoArgs{};
  traceCmd("doUndoableCmd", code, flagA, flagB, args ? args->arg : 0);
  beepWithMessage(kBeepNotBuilt);
  return 0;
}

/* No text of a command to undo yet: the item keeps the text it has (an empty text). */
int getUndoItemText(PatDoc **, StringPtr text) {
  text[0] = 0;
  return 0;
}

int getRedoItemText(PatDoc **, StringPtr text) {
  text[0] = 0;
  return 0;
}

int canAddVertexAt(VertexRec *) { return 0; }

long enterEditModeCmd(int32_t mode, int32_t deselect) {
  traceCmd("enterEditModeCmd", mode, deselect, 0, 0);
  PatDoc **doc = gCurPatDoc;
  if (!doc || !(*doc)->state) return 0;
  if (deselect) {
    drawPatDoc();
    deselectAll(doc, 1);
  }
  (*(*doc)->state)->editMode = mode;
  drawToolPalette();
  return 1;
}
