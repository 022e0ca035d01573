/*
 * split.h: questions about a pattern's split line that other modules ask.
 *
 * PROVISIONAL. The split record and its operations come with the splits module; until then no
 * pattern can hold a split, so a pattern that nevertheless has one is reported as an internal
 * message instead of being read on a guess.
 *
 * Owns isPatSplitHidden until the splits module takes it over.
 */
#ifndef VESTAMO_PATMODEL_SPLIT_H
#define VESTAMO_PATMODEL_SPLIT_H

struct PatRec;

/* 1 when the pattern's split line is hidden (its first vertex carries the hidden flag); 0 when
   the pattern has no split. */
int isPatSplitHidden(PatRec **pat);

#endif
