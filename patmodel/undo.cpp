/*
 * undo.cpp: clearing and disposing the document's undo list (see undo.h).
 */
#include "patmodel/undo.h"

#include "patmodel/patdoc.h"
#include "platform/toolbox/memory.h"

namespace {
void disposeRecBlock(UndoList **, UndoRec **rec, PatDoc **) { DisposeHandle((Handle)rec); }
} // namespace

void (*gDisposeUndoRecHook)(UndoList **list, UndoRec **rec, PatDoc **doc) = disposeRecBlock;

void clearUndoList(PatDoc **doc) {
  if (!doc) return;
  UndoList **list = (*doc)->undoList;
  if (!list) return;
  // Every slot is visited whatever count says. The list is dereferenced afresh on each pass, so no
  // plain pointer into its block is held across the hook.
  for (int i = 0; i < kMaxUndoRecs; i++) {
    UndoRec **rec = (*list)->recs[i];
    if (!rec) continue;
    (*list)->recs[i] = nullptr;
    gDisposeUndoRecHook(list, rec, doc);
  }
  (*list)->count = 0;
  (*list)->position = -1;
  (*list)->redo = 0;
}

void disposeUndoList(PatDoc **doc) {
  if (!doc) return;
  // This must come before the block is freed, because the hook is handed the list itself.
  clearUndoList(doc);
  DisposeHandle((Handle)(*doc)->undoList);
  (*doc)->undoList = nullptr;
}
