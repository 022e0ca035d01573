/*
 * pattables.h: reading single objects of a pattern document file by id.
 *
 * A program that needs only some patterns of a file (marker adds the one pattern an article
 * names) opens the file's object tables: the section index's lists of record 0, one table of
 * (id, offset, length) per kind of object. It then reads a pattern by id; the pattern's
 * attachment lists name the linked copies, annotations and images that belong to it, and while
 * it is read through the tables these are noted as deferred links (the id of the object to
 * read and the values for its link). resolveDeferredLinks reads each of them by id and joins
 * it to its owner, once.
 *
 * Before version 3127 the index holds 16-bit ids: an id is looked up as its signed 16-bit
 * value there, so that 65535 in an attachment list finds the entry stored as -1.
 *
 * Every entry is checked against the file's length before it is sought: a table that points
 * outside the file gives the damaged-file message and reads nothing of that object.
 *
 * Lifetime: readPatObjTables fills the tables (emptying the deferred links and the pending
 * links of pendinglinks.h), freePatObjTables frees them and the deferred lists.
 */
#ifndef VESTAMO_STORAGE_PATFILE_PATTABLES_H
#define VESTAMO_STORAGE_PATFILE_PATTABLES_H

#include <stdint.h>

#include "platform/toolbox/types.h"
#include "storage/patfile/patdocfile.h"
#include "storage/patfile/pendinglinks.h"

struct PatRec;

/* The object tables, by kIndexPats, kIndexAnnots and kIndexImages. */
extern SectionIndexList gPatObjTables[kIndexLists];

/* The deferred links, by kPendingCopies, kPendingAnnots and kPendingImages: in each entry
   `patId` is the id of the object to read, `object` is nil, and the link bytes are handed to
   the link (a copy's two, an annotation's or image's one). */
extern PendingLinkTable gDeferredLinks[kPendingTables];

/* Reads the header, the preview block and the section index of the file of ref and keeps
   the index's first record as the object tables; 1, or 0 after the failure was shown. */
int readPatObjTables(short ref);
/* Frees the object tables and the deferred links. */
void freePatObjTables(void);

/* Reads every pattern of the pattern table, last entry first, each given its entry's id and
   taken out of selection 1; a pattern that cannot be read is left out with a message. Leaves
   the position behind the last record. Nothing is deferred: the copies are linked by their
   own parent references (resolvePendingLinks, or resolveDeferredLinks with no owner). 1. */
int readAllTablePats(short ref);
/* Reads the pattern with the id into the head of gCurPatDoc's list (given the entry's id):
   1, 0 when it could not be read (after the message), -1 when the table has no such id.
   With keep set the read adds no deferred links. */
int readTablePatById(int32_t id, Boolean keep, short ref);
/* The same for an annotation (head of the annotation list) and an image (head of the image
   list). */
int readTableAnnotById(int32_t id, short ref);
int readTableImageById(int32_t id, short ref);

/* Reads the objects of the three deferred lists and joins them to owner: the copies linked
   to it and the annotations and images attached, each taken out of selection 1. An object
   that cannot be read is skipped. Then the links the objects read carry themselves are made
   by id (resolvePendingLinks); an owner that is not in the document leaves its dependant
   detached, with a message. Empties the deferred and pending links. 1 when every link was
   made. */
int resolveDeferredLinks(PatRec **owner, short ref);

/* The index of the first of count 256-byte length-prefixed names that equals name, ignoring
   case and marks; -1 when none does (or count is 0). */
long findPStrIndex(const Str255 *names, long count, const char *name);

/* ---- Between the table readers and the pattern reader ---- */
/* Set while a pattern is read through the tables: readPat notes its attachment lists as
   deferred links. */
extern Boolean gDeferAttachLists;
/* Notes one deferred link; 0 (gMemFailed set) when memory is short. */
int addDeferredLink(int list, int32_t id, uint8_t linkFlags, uint8_t linkFlags2);

#endif
