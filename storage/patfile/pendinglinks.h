/*
 * pendinglinks.h: links read from a file that can only be made once every pattern exists.
 *
 * While a file is read, the pattern reader and the object readers note each linked copy,
 * attached annotation and attached image here with the id of the pattern it belongs to;
 * the document reader (or the paste) makes the links after the last pattern was read.
 * Three tables, one per kind of object, each growing by 1024 entries when full.
 *
 * Lifetime: resetPendingLinks before a file is read, freePendingLinks on every way out.
 */
#ifndef VESTAMO_STORAGE_PATFILE_PENDINGLINKS_H
#define VESTAMO_STORAGE_PATFILE_PENDINGLINKS_H

#include <stdint.h>

struct PatRec;
struct AnnotRec;
struct ImageObjRec;

struct PendingLinkRec {
  void *object;        /* the copy (PatRec **), the AnnotRec * or the ImageObjRec * */
  int32_t patId;       /* id in the file of the parent or owner pattern */
  uint8_t linkFlags;   /* the link byte */
  uint8_t linkFlags2;  /* the second link byte (copies only, else 0) */
};

enum { kPendingCopies = 0, kPendingAnnots = 1, kPendingImages = 2, kPendingTables = 3 };
enum { kPendingGrowBy = 1024 };

struct PendingLinkTable {
  PendingLinkRec *entries;  /* pointer block, nil until the first entry */
  long count;               /* entries in use */
  long room;                /* entries allocated */
};

extern PendingLinkTable gPendingLinks[kPendingTables];

/* Empties the three tables (keeping their blocks). */
void resetPendingLinks(void);
/* Makes room for one more entry in each table; 0 (gMemFailed set) when memory is short,
   the tables unchanged. */
int growPendingLinks(void);
/* Frees the three tables' blocks. */
void freePendingLinks(void);

/* Appends one entry to t (growing it as needed); 0 (gMemFailed set) when memory is short,
   with nothing added. The deferred links of pattables.h are kept in tables of this kind. */
int appendLinkEntry(PendingLinkTable *t, void *object, int32_t patId, uint8_t linkFlags,
                    uint8_t linkFlags2);
/* Frees the blocks of the three tables of a set. */
void freeLinkTables(PendingLinkTable *tables);

/* appendLinkEntry to table `table` of gPendingLinks. */
int addPendingLink(int table, void *object, int32_t patId, uint8_t linkFlags,
                   uint8_t linkFlags2);
/* Takes the entries whose object is `object` out of every table (an object read in part and
   disposed must not be linked later). */
void dropPendingLinksOf(void *object);

#endif
