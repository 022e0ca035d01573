/*
 * gradingsel.h: the grading commands of menu 1006 that work directly on the selection: showing
 * or hiding the graded outlines of the selected patterns, removing the grading of the selection
 * (code 46), mirroring the grade rules of the selected points in x or y (code 52), turning
 * them (code 51, the rotation submenu of the grading rules), and moving
 * the point where the sizes of the nest meet: anchoring the grading at the selected point or at
 * each selected pattern's reference point, and clearing the reference points' grading (code 40).
 *
 * Grade rules of a point are its position rule of the current set and of the alternate sets 1
 * and 2 (an alternate slot may share the current rule) and, for a curve point, the direction
 * rules of each set. In grading display mode 0 a command concerns all sets of the patterns that
 * have alternate sets; in the alternate modes (1, 2) only the set in use. A changed pattern is
 * marked kStatusGradedStale and its graded outlines are refreshed afterwards.
 *
 * Refusals: error 38 of list 1000 when memory is short for building graded outlines, beep 19
 * of list 1006 when no selected point has grading to remove or mirror (nothing recorded).
 *
 * Owns these routines; the rules are the model's (patmodel/nodegrules.h, geometry/nodexform.h),
 * the graded outlines patmodel/gradedbound.h's.
 */
#ifndef VESTAMO_DESIGN_COMMANDS_GRADINGSEL_H
#define VESTAMO_DESIGN_COMMANDS_GRADINGSEL_H

#include <stdint.h>

#include "design/commands/undocmd.h"

struct VertexRec;

enum { kCodeClearRefGrading = 40, kCodeRemoveGrading = 46, kCodeRotateGrading = 51,
       kCodeMirrorGrading = 52 };
enum { kBeepNoGrading = 19 };
enum { kMsgGradeRelative = 64, kMsgGradeDarts = 70 };  /* entries of the message list */
enum { kAxisX = 1, kAxisY = 2 };

/* Menu 1006 item 1: each selected pattern (and each of its linked copies that is not selected
   itself) gets graded outlines when it has none and loses them when it has them. Neither
   recorded for undo nor a change of the document: 0. */
int32_t doToggleGradedDisplayCmd(void);

/* Menu 1006 item 16: undoable command 46; 1 when it was recorded. */
long doRemoveGradingCmd(void);
/* The body of command 46 (for the recorder): 1 when some rule was removed, else beep 19 and 0. */
int32_t removeSelGrading(void);

/* Menu 1006 items 25 (axis 1, x) and 26 (axis 2, y): undoable command 52; 1 when recorded. */
long doMirrorGradingCmd(int32_t axis);
/* The body of command 52: negates the axis of every non-base delta of the selected points'
   rules, of every set when allSets is set; beep 19 and 0 when no point has a rule. */
int32_t flipSelGRules(int32_t axis, int allSets);
/* Whether command 52 concerns every set: grading display mode 0 and some visible pattern with
   alternate sets has a node in selection 1. */
int selAltPatsHaveSelNode(void);

/* The turn the per-point rotations apply, stored by rotateSelPointGRules beforehand. */
extern double gGRuleRotCos, gGRuleRotSin;
/* Turns v's position rule and, for a curve point, its direction rule (each record once, the
   base size left alone) and marks its pattern; 0 when v has no position rule. */
int32_t rotatePointGRule(VertexRec *v);
/* The same for the rules of every set of v; 1. */
int32_t rotatePointAllGRules(VertexRec *v);
/* The body of command 51: the rules of every selected vertex, then inner point, turned by
   (cosA, sinA), of every set when allSets is set; a point without a position rule is skipped.
   Beep 19 and 0 when no point was turned, else the graded outlines are refreshed and 1. */
int32_t rotateSelPointGRules(double cosA, double sinA, int allSets);
/* Command 51's callback: the turn in pt3 (cosine, sine), every set in grading display mode 0
   when a pattern with alternate sets has a selected node. */
int32_t rotateGRulesCallback(CmdArgsRec args);

/* Menu 1006 item 2: the grading of the selected point's pattern (the parent, for a point of a
   linked copy) and of its linked copies is anchored at the point: every other point loses the
   point's deltas and the point's own become zero, so that no size changes shape. The point is
   the first selected visible outline vertex, else the first selected visible inner point.
   Not recorded for undo; 1 when the grading changed, 0 without a point or when it has no rule. */
int32_t doAnchorGradingCmd(void);
/* Menu 1006 item 3: the same at the reference point of every selected visible pattern (the
   parents of selected linked copies and the owners of selected attachments instead of them);
   a pattern without one gets the internal message "no nest ref point found". Not recorded for
   undo; 1 when any pattern changed. */
int32_t doAnchorAtRefPointCmd(void);
/* Menu 1006 item 5: undoable command 40, the reference points' own rules set to zero deltas;
   1 when recorded (also when only patterns without a reference point were selected). */
long doClearRefPointGradingCmd(void);

/* The callbacks of codes 46 (remove grade rules), 52 (flip the rules, mode the axis) and 40
   (reset the reference points' rules). */
int32_t removeGradingCb(CmdArgsRec args);
int32_t mirrorGradingCb(CmdArgsRec args);
int32_t clearRefGradingCb(CmdArgsRec args);

#endif
