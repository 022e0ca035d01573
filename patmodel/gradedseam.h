/*
 * gradedseam.h: keeping a pattern's cut line in step: making sure it is built, showing it as the
 * outline (the lines exchanged), the two seam flags, and the cut lines of the graded sizes with
 * the grade rules the cut line derives from them.
 *
 * The graded cut lines are built per size from the graded outlines (computeCutLineFor); the cut
 * line's own grade rules are then derived from those rings, one per size, after each ring has
 * been turned to start at the vertex that matches the cut line's start. The graded outline
 * records keep their outlines: the per-size cut lines of a derivation live in their own array.
 *
 * Owns nothing; the graded outline records hold their graded cut lines.
 */
#ifndef VESTAMO_PATMODEL_GRADEDSEAM_H
#define VESTAMO_PATMODEL_GRADEDSEAM_H

#include <stdint.h>

struct PatRec;
struct VertexRec;

/* 1 ok; 0 the pattern has no seam or an open outline; -1 the cut line could not be built; -2 the
   grade rules of the cut line could not be derived from the sizes. */
int ensurePatSeam(PatRec **pat, int rebuild);

/* Shows the cut line as the outline (split dropped, widths marked applied, seamMode 0x02 set):
   the result of ensurePatSeam; 0 without a cut line; when already exchanged, 0 or the negative
   code. restoreSewCutLines is the reverse; the All forms do the same on the pattern's linked
   copies and answer the pattern's own result. */
int exchangeSewCutLines(PatRec **pat);
int restoreSewCutLines(PatRec **pat);
int exchangeAllSewCutLines(PatRec **pat);
int restoreAllSewCutLines(PatRec **pat);

/* The stale bit (status 0x20) and the edited bit (upkeep 0x40) as bytes of 1 or 0. */
void getPatSeamFlags(PatRec **pat, uint8_t *stale, uint8_t *edited);
void setPatSeamFlags(PatRec **pat, uint8_t stale, uint8_t edited);

/* Derives the cut line's grade rules from the sizes' cut lines: 1 when derived or nothing was to
   do (no seam, no grade rules, not edited since, alternate grade sets), 0 on failure (upkeep
   0x80 then set). With rebuild the graded outlines are built again afterwards. */
int buildGradedCutLines(PatRec **pat, int rebuild);
/* Builds the graded cut line of every graded outline (graded from the frozen cut line when the
   cut line does not follow the outline); 1, or 0 when one failed (then none is left). */
int rebuildGradedCutLines(PatRec **pat);
void disposeGradedCutLines(PatRec **pat);

/* Turns every ring of the array but the base one to start at the vertex matching the base
   ring's start; 1, or 0 when some ring cannot be matched. */
int alignGradedRings(VertexRec **rings, int32_t count, int32_t base);
/* r itself when it matches the template from its start, else its vertex nearest to the
   template's start in that size when the ring matches from there; nil otherwise. */
VertexRec *alignRingStart(VertexRec *templ, VertexRec *r, int32_t size);
/* Vertex by vertex from both starts: the same kind and outgoing curve type (with dartMarks,
   also the same presence of a dart mark), and the same count. */
bool ringsMatchByKind(VertexRec *a, VertexRec *b, int dartMarks);
VertexRec *findNearestVertexStart(VertexRec *templ, VertexRec *r, int32_t size);

#endif
