/*
 * altsets.h: alternate grade-rule sets and the grading display modes.
 *
 * A pattern with alternate sets (upkeep kUpkeepAltSets) is graded in two dimensions at once:
 * each graded node keeps a rule for the first dimension (set 1, gRuleAlt1) and one for the
 * second (set 2, gRuleAlt2), and its current rule (gRule), the one every other module grades
 * with, is chosen by the document's grading display mode: 1 set 1, 2 set 2, 0 the combination
 * of both, a grid of count1 x count2 sizes named "name1-name2". The same holds for the
 * direction-point rules of a curve point.
 *
 * Sharing: in mode 1 gRule and gRuleAlt1 name the same record, in mode 2 gRule and gRuleAlt2;
 * in mode 0 gRule is a combination of its own (or nil). A record is freed only through a
 * reference that does not share it.
 *
 * Owns these switches and the grid combination; the rule record is in grule.h, the size
 * queries of each set in patsizes.h.
 */
#ifndef VESTAMO_PATMODEL_ALTSETS_H
#define VESTAMO_PATMODEL_ALTSETS_H

#include <stdint.h>

struct GRuleRec;
struct PatRec;
struct PatDoc;
struct VertexRec;

/* ---- Node level ---- */
/* Set 1 or 2 becomes current: the current record is freed unless the other set shares it.
   Set 0 changes nothing. */
void makeSetCurrent(int32_t set, VertexRec *node);
/* Set 1 (else 2) takes the current record, shared; a record of its own is freed first. */
void storeCurrentIntoSet(int32_t set, VertexRec *node);
/* From mode `from` to mode `to`: from 0 makeSetCurrent(to); to 0 storeCurrentIntoSet(from) and
   a new combination; else the set is stored and the other one becomes current. 1. */
int switchNodeSet(int32_t from, int32_t to, VertexRec *node);
/* A new combined current rule from the two sets (position and, for a curve point, direction
   point); the combination it replaces is freed. */
void recombineNodeSets(VertexRec *node);
/* The combination of the position rules (dirPoint 0) or direction-point rules (1). */
void combineAltGRuleSets(VertexRec *node, int dirPoint);
void dropAltSet1(VertexRec *node);   /* frees set 1 unless it is current, clears it */
void dropAltSet2(VertexRec *node);
/* Set 1 takes the current rule; unless the mode is 1 the current reference is cleared, and in
   mode 0 the sets are recombined. */
void initAltSetsFromCurrent(VertexRec *node);

/* ---- Combined rules kept through set switches ----
   An operation that runs its work once per set in the combined mode switches its patterns out
   of mode 0 and back, and coming back makes every node's combination anew. With a keep in
   use, the combination a node gives up when a set becomes current is parked, and written anew
   into the same record when the node is combined again, from two scratch copies made in
   advance: the switch back then allocates nothing, so the operation cannot be left with some
   nodes combined and others not. */
struct CombinedRuleKeep {
  struct Entry {
    VertexRec *node;
    int dirPoint;
    GRuleRec **rule;  /* nil once taken back */
  } *entries;
  long count, capacity, cursor;
  GRuleRec **scratch[2];
};
/* Room for the combinations of every node of p and q (q may be nil) and of their linked
   copies, and the scratch copies; nothing is reserved outside the combined mode or when
   neither has alternate sets. 1, or 0 with nothing kept when memory is short. */
int reserveCombinedRules(CombinedRuleKeep *keep, PatRec **p, PatRec **q);
/* The keep the set switches park in and take from from now on; nil for none. */
void useCombinedRules(CombinedRuleKeep *keep);
/* Stops using keep if it is in use and frees what it still holds. */
void releaseCombinedRules(CombinedRuleKeep *keep);

/* ---- Grids of two rules (step form, base slot removed: slot k is the step k -> k+1) ---- */
void removeBaseSlot(GRuleRec **rule);
void insertBaseSlot(GRuleRec **rule);
/* Fills result's steps in grid order k = i * count2 + j; either rule may be nil. */
void combineStepGrids(GRuleRec **r1, GRuleRec **r2, GRuleRec **result, int32_t count1,
                      int32_t count2);
/* The distances of the relative one of the two (r1 first) spread over the grid. */
void combineRelativeGrids(GRuleRec **r1, GRuleRec **r2, GRuleRec **result, int32_t count1,
                          int32_t count2);

/* ---- Pattern and document level ---- */
void swapPatGRuleSet(int32_t from, int32_t to, PatRec **pat);
void switchPatGradingSet(int32_t from, int32_t to, PatRec **pat);  /* with its linked copies */
void makePatSetCurrent(int32_t set, PatRec **pat);
void makePatAndCopiesSetCurrent(int32_t set, PatRec **pat);
void recombinePatSets(PatRec **pat);
void refreshPatCombinedSets(PatRec **pat);
/* Runs slideGRuleAlongLine once per alternate set (document mode 0 with alternate sets), else
   once; the result of the last run. */
int forEachGRuleSet(PatRec **pat, VertexRec *a, VertexRec *b);
/* The scratch rules forEachGRuleSetWith slides with, one per set, made before anything changes
   so that either every set is slid or none is. reserve: 1, or 0 with nothing kept. */
struct GRuleSetScratch {
  GRuleRec **rule[2];
};
int reserveGRuleSetScratch(GRuleSetScratch *s);
void releaseGRuleSetScratch(GRuleSetScratch *s);
int forEachGRuleSetWith(PatRec **pat, VertexRec *a, VertexRec *b, GRuleSetScratch *s);
void forEachGRuleSetLine(VertexRec *a, VertexRec *b, int32_t *count, double *cosOut,
                         double *sinOut);
/* Switches every original of doc from its mode to mode; returns mode. */
int32_t setGradingMode(PatDoc **doc, int32_t mode);
/* setGradingMode, then marks stale every pattern with graded outlines and alternate sets. */
void setGradingModeStale(PatDoc **doc, int32_t mode);
/* 0 when mode is doc's already or no pattern has alternate sets; else the stale patterns are
   marked, the mode set, the mode indicator redrawn and the graded outlines rebuilt (hooks);
   1. */
int changeGradingMode(PatDoc **doc, int32_t mode);

/* Hooks that design installs at start-up (the window's mode mark, rebuildDocGradedBounds);
   the defaults do nothing, as without a window or the graded-outline upkeep there is nothing
   to redraw or rebuild. */
extern void (*gRedrawGradeModeIndicatorHook)(void);
extern void (*gRebuildDocGradedBoundsHook)(PatDoc **doc);

/* The user's choice when disabling: keep set 1's rules (1) or the current ones (0). */
extern uint8_t gKeepSet1OnDisable;
/* 0 when already enabled; else the current rules become set 1 on every node of the pattern
   and its copies (a pattern without any rule first gets a zero rule on its reference point);
   1. */
int enablePatAltGrading(PatRec **pat);
/* 0 when not enabled; else both sets are dropped, keeping the current rules (or set 1's when
   gKeepSet1OnDisable is set); 1. */
int disablePatAltGrading(PatRec **pat);
/* The menu command on the selected patterns of the current document (their linked copies
   follow them; a selected copy is not switched on its own). Enabling: enablePatAltGrading on
   each. Disabling: the question (gAskAltGradingDisableHook; cancel stops with 0), the grid
   mode with the graded outlines marked stale, then disablePatAltGrading on each. 1 when it
   ran. */
int altGradingCommand(int enable);

#endif
