/*
 * patcolor.h: the colour of a pattern in the pattern record: S colour index (-1 none), then
 * red, green and blue, each as 32 bits. Files before version 3032 hold no colour; their
 * patterns get index -1 and the colour of new patterns.
 */
#ifndef VESTAMO_STORAGE_PATFILE_PATCOLOR_H
#define VESTAMO_STORAGE_PATFILE_PATCOLOR_H

struct PatRec;

int writePatColor(PatRec **pat, short ref);  /* 1, or 0 after the failure was shown */
int readPatColor(PatRec **pat, short ref);   /* 1, or 0 with the pattern's colour unchanged */

#endif
