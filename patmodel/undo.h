/*
 * undo.h: the document's undo list.
 *
 * PROVISIONAL. The list's shape is here (count, position, redo flag, up to 33 records) with
 * clearing and disposal; the records' snapshots and the recorder doUndoableCmd come with the
 * undo module. No record can be made yet, so clearing finds none.
 *
 * Owns UndoList.
 */
#ifndef VESTAMO_PATMODEL_UNDO_H
#define VESTAMO_PATMODEL_UNDO_H

#include <stdint.h>

struct PatDoc;
struct UndoRec;

constexpr int kMaxUndoRecs = 33;

struct UndoList {
  int32_t count;                   /* records in use */
  int32_t position;                /* undo position, -1 when there is nothing to undo */
  uint8_t redo;                    /* the last step was undone */
  UndoRec **recs[kMaxUndoRecs];    /* the records, oldest first */
};

void clearUndoList(PatDoc **doc);    /* disposes every record; count 0, position -1 */
void disposeUndoList(PatDoc **doc);  /* clears the list and frees its block */

#endif
