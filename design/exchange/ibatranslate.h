/*
 * ibatranslate.h: the tables of an IBA file (ibafile.h) made into one pattern of the current
 * document, and the IBA commands of the Import menu.
 *
 * Owns the translation and the IBA commands; reading the file is in ibafile.*.
 */
#ifndef VESTAMO_DESIGN_EXCHANGE_IBATRANSLATE_H
#define VESTAMO_DESIGN_EXCHANGE_IBATRANSLATE_H

#include <stdint.h>

#include "design/exchange/ibafile.h"
#include "geometry/dpoint.h"

struct PatRec;
struct VertexRec;
struct GRuleRec;

/* Which names make a pattern's name: 1 the second (the default), 2 the first, 3 the second, a
   blank and the first, 4 the first, a blank and the second. */
extern uint8_t gIbaPatNamePref;

/* A file coordinate (hundredths of a centimetre) in model units. */
DPoint ibaPointToModel(int32_t x, int32_t y);

/* A new first pattern of the current document from the points of entities first to end - 1
   (a type-6 entity's second point is its notch end), with a spline edge for every entity of
   more than one vertex and a notch for every type-6 entity; nil after "addPattern failed." or
   when the points are more than kIbaMaxPoints. */
PatRec **addPattern(const char *alertName, const IbaTables *tables, int32_t first, int32_t end,
                    int open, int lineFlag);
/* A rule over the file's sizes with its base, no size explicit, the names copied; nil when
   memory is short. */
GRuleRec **newIbaSizeRule(const IbaSizeRec *sizes);
/* Grades v by the entity's grade type (3, 4 or 5); 0 only when a rule cannot be allocated. */
int gradeIbaNode(const char *alertName, VertexRec *v, const IbaSizeRec *sizes, const IbaEntity *entity);
/* Grades the outline vertices of entities first to outlineEnd - 1 and the inner points of the
   entities from outlineEnd to end - 1 (each entity's first point), and gives the reference
   point the size rule and the pattern its size list. */
void gradeIbaPattern(const char *alertName, PatRec **pat, const IbaTables *tables, int32_t first,
                     int32_t end, int32_t outlineEnd);
/* A new inner point at pt at the end of the pattern's ring, out of selection 1; nil when it
   cannot be allocated. */
VertexRec *appendInnerPoint(DPoint pt, PatRec **pat);
/* The internal lines (type 7 up to the next type 3) and cut-out lines (two neighbouring type-8
   entities with value B 0) linked to the piece; 0 when a line fails (later ones not tried). */
int makeIbaLines(const char *alertName, PatRec **piece, const IbaTables *tables);
int makeIbaLine(const char *alertName, PatRec **piece, const IbaTables *tables, int32_t first,
                int32_t last);
/* An annotation of the text in the current document with its top-left corner at pt, attached
   to the pattern; 0 when it cannot be made. */
int addIbaTextAnnot(PatRec **pat, const char *text, DPoint pt);
/* Removes the inner points that the lines, notches and first two inner entities used, and
   makes the notches of type-9 entities on the outline. */
void applyIbaMarks(const char *alertName, PatRec **pat, const IbaTables *tables);

/* Makes the pattern of the tables in the current document. 1 with the pattern made, 0 when the
   outline cannot be made. */
int buildIbaPattern(const char *alertName, const IbaTables *tables);

#endif
