/*
 * undo.h: the document's undo list.
 *
 * The list lives and dies with its document (newPatDoc makes it empty, disposePatDoc disposes
 * it). Its records, the snapshots they hold and the recorder that fills the list belong to the
 * edit commands (design/commands/undorec.h, undocmd.h); this layer only clears the list, which
 * it does through gDisposeUndoRecHook: the record module installs its disposer when it makes
 * its first record, so a list can never hold a record the hook does not know how to dispose.
 *
 * Meaning of the fields: the record at index k holds the document as it was before the command
 * whose code it bears, index 0 being the newest. With redo 0 the position is 0 (or -1 for an
 * empty list) and the document shows the state after the newest command, which no record
 * holds; after the first Undo record 0 holds that state and redo is 1, and the document shows
 * exactly the record at the position.
 *
 * Owns UndoList and gDisposeUndoRecHook.
 */
#ifndef VESTAMO_PATMODEL_UNDO_H
#define VESTAMO_PATMODEL_UNDO_H

#include <stdint.h>

struct PatDoc;
struct UndoRec;

constexpr int kMaxUndoRecs = 33;

struct UndoList {
  int32_t count;                   /* records held, 0 .. 33 */
  int32_t position;                /* the record the document shows; -1 when the list is empty */
  int32_t redo;                    /* 1 after the first Undo since the last command */
  UndoRec **recs[kMaxUndoRecs];    /* the records, index 0 the newest; nil from count on */
};

/* Disposes one record of the list (list may be nil). The default frees the record's block
   only: no record with snapshots exists before the record module installs its own. */
extern void (*gDisposeUndoRecHook)(UndoList **list, UndoRec **rec, PatDoc **doc);

/* Disposes every record, each taken out of the list first so that what it shares with the
   records after it is freed by the last one; count 0, position -1, redo 0. Nil is ignored. */
void clearUndoList(PatDoc **doc);
void disposeUndoList(PatDoc **doc);  /* clears the list and frees its block */

#endif
