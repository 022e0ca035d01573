/*
 * scrap.h: the scrap (the clipboard of the toolbox layer): items of several types at once, put
 * by one copy and read by any paste. 'TEXT' (Mac characters, lines ending in CR), 'PICT' (a
 * picture's bytes) and private types of the programs are kept as given.
 *
 * Text also crosses the system clipboard through the display backend: putting 'TEXT' hands it
 * over (lines ending in LF), and getting 'TEXT' takes the system's text instead when another
 * program has put something else there since, so copying between programs works both ways.
 *
 * This file owns the scrap; the text-edit manager copies and pastes through it.
 */
#ifndef VESTAMO_TOOLBOX_SCRAP_H
#define VESTAMO_TOOLBOX_SCRAP_H

#include "platform/toolbox/types.h"

#ifdef __cplusplus
extern "C" {
#endif

enum { noTypeErr = -102, noScrapErr = -100 };

typedef struct ScrapStuff {
  long scrapSize;      /* bytes of all items */
  Handle scrapHandle;  /* nil: the items are the layer's own */
  short scrapCount;    /* changes with every ZeroScrap, so a program sees that the scrap changed */
  short scrapState;    /* 1: in memory */
} ScrapStuff, *PScrapStuff;

long ZeroScrap(void);                                       /* noErr */
long PutScrap(long length, ResType theType, const void *source); /* noErr, paramErr for a bad
                                                               length, memFullErr */
long GetScrap(Handle hDest, ResType theType, long *offset); /* the item's length (hDest, when
                                                               given, resized to hold it), or
                                                               noTypeErr when there is none */
PScrapStuff InfoScrap(void);
long LoadScrap(void);                                       /* noErr: it is always loaded */
long UnloadScrap(void);

#ifdef __cplusplus
}
#endif

#endif
