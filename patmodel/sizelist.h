/*
 * sizelist.h: a pattern's own list of size names and per-size flags (at most 80 sizes).
 *
 * A SizeListRec is a zero-filled pointer block that owns the names of its first count entries.
 * In a pattern's own list a nonzero flag switches the size off and a list with no flag set
 * uses all its sizes; lists filled from a garment carry 1 for every size in use.
 *
 * Owns SizeListRec. The size queries (which sizes a pattern has) are in the size-list queries
 * of the grading module.
 */
#ifndef VESTAMO_PATMODEL_SIZELIST_H
#define VESTAMO_PATMODEL_SIZELIST_H

#include <stdint.h>

constexpr int kMaxSizes = 80;  /* the system-wide limit of sizes */

struct SizeListRec {
  int32_t count;               /* sizes in use, 0 to kMaxSizes */
  int32_t baseSize;            /* index of the base size */
  char *names[kMaxSizes];      /* owned zero-terminated names; entries from count on may be nil */
  uint8_t sizeFlags[kMaxSizes];/* one flag byte per size (see above) */
};

SizeListRec *newSizeList(void);                        /* empty; nil on failure */
void disposeSizeList(SizeListRec *list);               /* names of the first count, record */
/* Count, base and fresh copies of the first count names and flags into dst, which must hold
   no names yet; 1, or 0 when a name could not be copied (dst then holds none). */
int copySizeList(const SizeListRec *src, SizeListRec *dst);
void copySizeFlags(const SizeListRec *src, SizeListRec *dst);  /* all 80 flag bytes */

#endif
