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

/* Every pattern of doc that is not in before goes, with everything attached to it (the
   copies' own images and annotations among them), and the id counters get back ids (next
   pattern, annotation and image id). */
void discardNewPats(PatDoc **doc, const std::vector<PatRec **> &before, const int32_t ids[3]);

#endif
