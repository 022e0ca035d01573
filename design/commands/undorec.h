/*
 * undorec.h: undo records, one stored state of a pattern document each.
 *
 * A record holds the document's four object lists (patterns, annotations, construction lines,
 * images) as they were, the two selections and the grading display mode. It does not copy the
 * whole document: the objects that the coming command may change in place (the affected ones,
 * below) are duplicated into the record, every other object is shared between the document
 * and any number of records. A state is put back by relinking the document's lists to the
 * record's objects, never by replaying a command.
 *
 * Ownership and sharing:
 *   1. A record owns its arrays. The objects its entries name are owned jointly by the
 *      document and the records: an object is disposed only when it is neither in the
 *      document's lists nor the snapshot of any record of the list (disposeUndoRec).
 *   2. An object that a command may change in place is never shared with a stored record:
 *      the snapshot duplicates every affected object, and once the command has run every
 *      older record that still names a source the new record duplicated is redirected to the
 *      duplicate (redirectSharedRefs).
 *   3. Duplicates keep their sources' ids, so records and the document match by pattern id.
 *
 * Affected objects (selection 1 when the snapshot is taken). A pattern is affected when a node
 * of its family is in the selection: the pattern itself, its parent when it is a linked copy,
 * any linked copy of either, or an annotation or image attached to any of them. A whole family
 * is therefore duplicated together, so that the duplicates' copy and attachment lists can be
 * rebuilt in full and in their order. An annotation or image is affected when it is selected
 * or attached to an affected pattern; a construction line when it is selected.
 *
 * Selection copies name nodes by (pattern entry, index along the snapshot's outline ring or
 * inner-point list, kind 1 outline vertex / 0 inner point) and other objects by entry index.
 *
 * Owns UndoRec, its entries and these routines.
 */
#ifndef VESTAMO_DESIGN_COMMANDS_UNDOREC_H
#define VESTAMO_DESIGN_COMMANDS_UNDOREC_H

#include <stdint.h>

#include "patmodel/undo.h"

struct PatDoc;
struct PatRec;
struct AnnotRec;
struct ImageObjRec;
struct ConstrLineRec;

struct UndoPatEntry {
  uint8_t copied;       /* 1: the snapshot is a duplicate this record made or shares with a
                           newer record; 0: it is the source */
  PatRec **source;      /* the pattern in the document when the record was made */
  PatRec **snapshot;    /* the pattern to put back */
  int32_t groupNextId;  /* id of the pattern the source's group link named, 0 for none */
};

struct UndoObjEntry {
  uint8_t copied;
  void *source;         /* an AnnotRec, ConstrLineRec or ImageObjRec */
  void *snapshot;
};

struct UndoNodeRef {
  int32_t entry;        /* pattern entry */
  int32_t node;         /* position from 0 along the outline ring, or the inner points */
  uint8_t kind;         /* 1 outline vertex, 0 inner point */
};

struct UndoSelCopy {
  int32_t nodeCount;
  UndoNodeRef *nodes;   /* pointer blocks, nil for a count of 0 */
  int32_t annotCount;
  int32_t *annots;      /* entry indices */
  int32_t constrCount;
  int32_t *constrs;
  int32_t imageCount;
  int32_t *images;
};

/* Entry kinds, also the object kinds of isRefInOtherRecs. */
enum { kUndoPats = 0, kUndoAnnots = 1, kUndoConstrs = 2, kUndoImages = 3, kUndoKinds = 4 };

struct UndoRec {
  int32_t code;               /* command code, stored by the list */
  int32_t patCount;
  UndoPatEntry *pats;
  int32_t annotCount;
  UndoObjEntry *annots;
  int32_t constrCount;
  UndoObjEntry *constrs;
  int32_t imageCount;
  UndoObjEntry *images;
  UndoSelCopy sel[2];         /* selection 1, selection 2 */
  int32_t gradeMode;          /* the document's grading display mode when made */
};

/* The record of the current document doc (it must be gCurPatDoc). withSel duplicates the
   affected objects, relinks their attachments and stores the grading display mode; the
   recorder always passes 1. Nil when memory or a duplication failed (gMemFailed set): the
   document's lists are then as they were and nothing is left. */
UndoRec **newUndoRec(PatDoc **doc, int32_t code, int withSel);
/* Discards a record: its snapshots that are neither in the document nor named by another
   record of list (nil: no list), then its arrays. Nil does nothing. Every entry counts, not
   only the copied ones: after Undo an object the document no longer holds may be named by
   records that all took it as their source, and the last of them to go must free it. */
void disposeUndoRec(UndoList **list, UndoRec **rec, PatDoc **doc);
/* Frees a record's arrays without disposing anything it names: for the record of the state
   a command was run on, whose objects the document and the new record hold. */
void discardUndoRec(UndoRec **rec);
/* The document's four lists become the record's snapshots; nothing is copied or disposed. */
void installUndoRec(PatDoc **doc, UndoRec **rec);
/* After a failed command: puts the document back to the record's snapshot and disposes what
   the command left that nothing names any more. The record stays the caller's. */
void revertFailedCmd(PatDoc **doc, UndoRec **rec);
/* Every older record of list (count-1 down to 1, or to 0 with includeNewest) that names a
   source rec duplicated names the duplicate instead, as copied. */
void redirectSharedRefs(UndoRec **rec, UndoList **list, int includeNewest);
/* The two selection copies from the snapshot objects; 0 when an allocation failed (the
   copies not yet taken stay empty, gMemFailed set). */
int recordUndoSelections(UndoRec **rec);
/* recordUndoSelections that also notes, for the recorder, what its walk saw: selFree (one
   byte per pattern entry, zeroed by the caller) gets 1 for every entry whose snapshot is its
   own source, shared with the document, and holds no node of either selection on its
   outline, split line or inner points. The walk runs before any allocation, so the notes
   hold even when the result is 0. Both give such patterns their selection-free mark
   (objkinds.h) and pass over the patterns that have it without walking them. */
int recordUndoSelectionsNoting(UndoRec **rec, uint8_t *selFree);
/* Sets selection bit as (1: 0x01, 2: 0x02) on every object of recorded selection which
   (1 or 2); references past a list or a ring are skipped. Flag bits only. */
void restoreUndoSelection(UndoRec **rec, int which, int as);
/* Whether a record of list other than rec names object (kind kUndoPats ... kUndoImages) as a
   snapshot. */
int isRefInOtherRecs(UndoList **list, UndoRec **rec, void *object, int kind);
/* Invalidates every pattern of the current document whose seam display or graded outlines
   differ from its namesake (by id) in rec; sets gEraseOnUpdate when any was. */
int invalChangedPats(UndoRec **rec);

/* The affected rules, for selection sel (nonzero selection 1). */
int isPatAffected(PatRec **pat, int sel);
int isAnnotAffected(AnnotRec *annot, int sel);
int isImageAffected(ImageObjRec *image, int sel);

/* A construction line with line's three values at the head of the current document's list,
   in selection 1 and 2 as line is; 1, or 0 when memory is short. */
int dupConstrLine(ConstrLineRec *line);

#endif
