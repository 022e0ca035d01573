/*
 * grulerec.h: the grade-rule record of the native files, and the slots that hold one.
 *
 * One record per rule, wherever a graded point is stored (vertex, direction point and inner
 * point slots, spline edge rules, the grade-rule file). N is the rule's size count:
 *
 *   FIELD                         SIZE      PRESENT
 *   size count N (0 ... 80)       4         always
 *   base-size index               4         always
 *   rule setting (formatMark)     4         always
 *   displacements (dx, dy)        16 x N    always
 *   explicit flags                N         always
 *   kind (0 ... 3)                4         from version 3013; older rules keep the new kind
 *   reference offset              4         from 3013, kinds 2 and 3
 *   per-size distances            8 x N     from 3013, kinds 2 and 3
 *   reserved, written 0           4         always; not used on reading
 *   size names                    N names   always (saveName / readName)
 *
 * A rule of 3 sizes is thus 71 bytes plus names (kinds 0 and 1), 99 plus names (kinds 2, 3).
 *
 * A slot is a 32-bit presence value, 0 (no rule) or 1, followed by the record when 1.
 *
 * Routines return 1 when done and 0 at the first failure, after the file layer or a message
 * here has said why. A size count, base index or kind that no rule can hold is refused as a
 * damaged record before anything is allocated or looped over.
 */
#ifndef VESTAMO_STORAGE_FILES_GRULEREC_H
#define VESTAMO_STORAGE_FILES_GRULEREC_H

#include <stdint.h>

#include "platform/toolbox/types.h"

struct GRuleRec;
struct VertexRec;

/* Marker settings (design ignores both). With gMarkerGRuleNames the writer stores as size
   names the names of the current size list when the rule has as many sizes, else an empty
   name per size; without it no names at all. Either way the reserved value holds the bytes of
   the names that follow. With gMarkerSkipGRuleNames the reader skips that many bytes instead
   of reading names, and the rule is left without names. */
extern Boolean gMarkerGRuleNames;
extern Boolean gMarkerSkipGRuleNames;

/* Places of readAllGRules */
enum { kGRulePlaceVertex = 0, kGRulePlaceDirPoint = 1 };

/* Writes the record of rule; a nil rule writes nothing and returns 1 (the caller has written
   the presence value 0). Nil size names are stored empty. */
int writeGRule(GRuleRec **rule, short ref);

/* Reads a record into an existing rule (made by newGRuleForPat). On failure the rule holds
   what was read so far and stays disposable. */
int readGRule(GRuleRec **rule, short ref);

/* The presence value (1 for a rule, 0 for nil), then writeGRule. */
int writeGRuleSlot(GRuleRec **rule, short ref);

/* Reads one slot into slot 0 to 2 (current, set 1, set 2) of v's own rules
   (kGRulePlaceVertex) or of its direction point's rules (kGRulePlaceDirPoint), which is empty (a vertex being read). Presence 0
   leaves it empty; 1 reads a new rule into it; any other value fails with
   "ReadAllGRules Failed". A rule whose read failed is disposed, never put into the slot. */
int readAllGRules(VertexRec *v, short ref, int place, int slot);

#endif
