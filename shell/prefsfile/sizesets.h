/*
 * sizesets.h: the user's stored size sets and their file beside the preferences.
 *
 * A size set is a named size list. The sets form a singly linked list in ascending order of
 * their names. The file ('szgr', creator 'davu') is version 2: the version word and the number
 * of sets least significant byte first, then per set the count and base size (16-bit
 * big-endian), count flag bytes, the set's name and count size names. Versions 0 and 1 hold a
 * 112-byte block (count and base size least significant byte first, 108 flag bytes) in place of
 * the count, base size and flags. A set of more than 80 sizes, a negative count or a base size
 * outside the list makes the file damaged: nothing of it is used.
 */
#ifndef VESTAMO_SHELL_PREFSFILE_SIZESETS_H
#define VESTAMO_SHELL_PREFSFILE_SIZESETS_H

#include <stdint.h>

#include "platform/toolbox/types.h"
#include "services/prefs/prefsglobals.h"

struct SizeSetRec {
  int16_t count;
  int16_t baseSize;
  uint8_t flags[kMaxPrefSizes];
  char *sizeNames[kMaxPrefSizes];
  char *setName;
  SizeSetRec *next;
};

enum { kSizeSetFileVersion = 2, kReplaceSizeSetDialog = 425, kDeleteSizeSetDialog = 426 };

extern SizeSetRec *gSizeSets;       /* the list of the garment size dialog */
extern long gSizeSetCount;
extern int16_t gSizeSetFileVersion; /* the version word of the file last read */

SizeSetRec *readSizeSets(long *countOut);
OSErr writeSizeSets(long count, SizeSetRec *head);
int writeSizeSetData(long count, SizeSetRec *head, short ref);
SizeSetRec *readSizeSetData(short ref, long *countOut);
int writeSizeSet(const SizeSetRec *set, short ref);
int readSizeSet(SizeSetRec *set, short ref);
SizeSetRec *insertSizeSet(SizeSetRec *set, SizeSetRec *head, long *indexOut, Boolean *isNewOut);
SizeSetRec *removeSizeSet(SizeSetRec *head, long n);
void disposeSizeSet(SizeSetRec *set);
void disposeSizeSets(SizeSetRec *head);
short askReplaceSizeSet(const SizeSetRec *set);
short askDeleteSizeSet(const SizeSetRec *set);
short askSizeSetDialog(short dialogId, const SizeSetRec *set);

#endif
