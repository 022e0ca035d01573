/*
 * svgInt.h: what the SVG export and the image report share inside this folder: taking the
 * temporary copies of a drawing out of the document again.
 */
#ifndef VESTAMO_OUTPUT_SVG_SVGINT_H
#define VESTAMO_OUTPUT_SVG_SVGINT_H

#include <stdint.h>

#include <vector>

struct PatDoc;
struct PatRec;

/* The document before a drawing adds its temporary copies: its patterns and id counters. */
struct DocPatsMark {
  std::vector<PatRec **> pats;  /* the patterns of the list */
  int32_t ids[3];               /* next pattern, annotation and image id */
};
DocPatsMark markDocPats(PatDoc **doc);
/* Every pattern of doc that is not in the mark goes, with everything attached to it (the
   copies' own images and annotations among them), and the id counters are put back. */
void discardNewPats(PatDoc **doc, const DocPatsMark &mark);
/* Whether pat is one of the mark's. */
bool wasMarked(const DocPatsMark &mark, PatRec **pat);

#endif
