/*
 * undo.cpp: provisional undo list (see undo.h).
 */
#include "patmodel/undo.h"

#include "patmodel/patdoc.h"
#include "platform/toolbox/memory.h"

void clearUndoList(PatDoc **doc) {
  UndoList **list = (*doc)->undoList;
  if (!list) return;
  for (int i = 0; i < (*list)->count && i < kMaxUndoRecs; i++) {
    DisposeHandle((Handle)(*list)->recs[i]);  /* records hold no snapshots yet */
    (*list)->recs[i] = nullptr;
  }
  (*list)->count = 0;
  (*list)->position = -1;
  (*list)->redo = 0;
}

void disposeUndoList(PatDoc **doc) {
  clearUndoList(doc);
  DisposeHandle((Handle)(*doc)->undoList);
  (*doc)->undoList = nullptr;
}
