/*
 * selection.h: the selection model of pattern documents: one iteration cursor over the
 * objects of every kind, the cached selection summary that menus and commands query, the
 * first-selected and for-each entries, the routines that change the selection and the
 * selection predicates.
 *
 * Kinds (objkinds.h): 1 annotation, 2 image, 3 inner point, 4 vertex, 5 edge, 10 dart,
 * 11 pattern, 12 construction line. In the summary 6 to 9 are the edges of curve type 1 to 4
 * (6 straight, 9 spline); 13 has no objects. Selection arguments: 1 the user's selection,
 * 0 the second one that the undo recorder keeps.
 *
 * Summary word (DocStateRec.selSummary): bit 0 valid; bit k (1 to 12, 6 to 9 the edge curve
 * types) a selected, visible object of kind k exists; bit 13 some pattern's whole split line
 * is selected; 14 some selected, visible pattern has a split line; 16 the selected edges form
 * one chain; 15 that chain is straight; 17 some selected pattern is in a pattern group.
 * selCounts[k] counts the selected visible objects of kind k (gap edges never; an edge under 5
 * and under 5 + its curve type); anySelected is -1 when anything is selected and visible.
 *
 * The summary is counted at the first query after a change and kept until invalSelSummary,
 * which every routine here that changes selection 1 calls.
 *
 * gObjCursor is one shared record: an iteration must not start another from inside its
 * callback or hit test. The for-each entries take the next object after each call, so a
 * callback may deselect the object it is given.
 *
 * Owns ObjCursor, gObjCursor and gCanRepeatCmd.
 */
#ifndef VESTAMO_DESIGN_TOOLS_SELECTION_H
#define VESTAMO_DESIGN_TOOLS_SELECTION_H

#include <stdint.h>

struct PatDoc;
struct PatRec;
struct VertexRec;
struct EdgeRec;

/* Summary bits beyond the per-kind ones */
enum {
  kSumValid = 0x01,
  kSumSplitWhole = 1 << 13,
  kSumPatHasSplit = 1 << 14,
  kSumChainStraight = 1 << 15,
  kSumOneChain = 1 << 16,
  kSumGrouped = 1 << 17
};

/* The iteration cursor: the kind, the current object and the accessors of that kind. Slots a
   kind lacks stay nil. Patterns are passed as their handles. */
struct ObjCursor {
  int kind;
  void *obj;
  int (*isSelected)(void *obj, int sel);
  int (*isMarked)(void *obj);
  int (*isTagged)(void *obj);
  int (*isVisible)(void *obj);
  int (*hitTest)(double x, double y, void *obj);
  int (*select)(void *obj, int sel);
  int (*selectMark)(void *obj, int mark);
  int (*mark)(void *obj);
  void (*deselect)(void *obj, int sel);
  void (*tag)(void *obj);
  void (*untag)(void *obj);
  void (*drawHilite)(void *obj);
  void *(*next)(void *obj, PatRec **pat);
};

extern ObjCursor gObjCursor;
extern unsigned char gCanRepeatCmd;  /* the last command may be repeated; cleared with the summary */

/* ---- Iteration ---- */
/* The cursor for kind, its object the first of pat (nil: of the whole document). A kind
   outside 1..12 leaves the object as it was. */
ObjCursor *openObjCursor(int kind, PatRec **pat);
void closeObjCursor(ObjCursor *cursor);

/* ---- Summary ---- */
void computeSelSummary(void);
void invalSelSummary(void);         /* also clears gCanRepeatCmd and gSplineToggleState */
int isKindSelected(int kind);       /* bit kind of the summary (0 to 17) */
int isOnlyKindSelected(int kind);
int isNothingSelected(void);
long selCount(int kind);            /* the summary's count of kind 1 to 13 */

/* ---- First selected and for each ---- */
/* The first object of kind in selection 1 (kinds 6 to 9: edges of curve type kind - 5); gap
   edges skipped. The Vis form skips hidden objects too. Nil when none. */
void *getFirstSelObj(int kind);
void *getFirstSelVisObj(int kind);
/* fn on every selected (selection 1), visible object of kind; 1 when some call returned
   nonzero. Gap edges are not skipped. The All form leaves out the visibility test. */
int forEachSelObj(int kind, int (*fn)(void *obj));
int forEachSelObjAll(int kind, int (*fn)(void *obj));

long countSelVertices(PatRec **pat);          /* selected vertices of the outline ring */
EdgeRec *firstSelEdgeOfPat(PatRec **pat);     /* first outline edge with both ends selected */
int patHasSelEdge(PatRec **pat, int sel);
int patHasSelEdgeOfType(PatRec **pat, int anyType, int sel);  /* straight only unless anyType */

/* ---- Changing the selection ---- */
void selectAllPats(PatDoc **doc, int sel);
void selectAllConstrLines(PatDoc **doc, int sel);
void selectAllAnnots(PatDoc **doc, int sel);
void selectAllImages(PatDoc **doc, int sel);
void selectAllObjects(int sel);               /* all four, on the current document */
void selectAllPatNodes(PatDoc **doc, int sel);/* vertices and inner points, no lock test */
void deselectAllPats(PatDoc **doc, int sel);
void deselectAllConstrLines(PatDoc **doc, int sel);
void deselectAllAnnots(PatDoc **doc, int sel);
void deselectAllImages(PatDoc **doc, int sel);
/* Patterns, construction lines, annotations and images of doc, in this order. */
void deselectAll(PatDoc **doc, int sel);
void deselectAllPatsKeepMarks(PatDoc **doc, int sel);
void deselectAllKeepMarks(int sel);           /* the current document, vertex marks kept */
/* When vertices are selected: the selected vertices of every pattern that is not itself
   selected leave selection sel; 1 when any did. */
long deselectVertsOfUnselPats(PatDoc **doc, int32_t sel);
/* The linked copies, annotations and images of every selected pattern leave selection 1; 1
   when any did. */
long deselectAttachmentsOfSel(void);
void saveSelection(void);                     /* selection 2 = selection 1 */
void restoreSelection(void);                  /* selection 1 = selection 2 */
void unselectMarkedVertices(void);               /* marked vertices leave selection 1, marks kept */
void reselectMarkedVertices(void);               /* and come back */
void keepPatsWithSelEdge(int allowSplit, int anyEdge, int allowCopies);
void keepPatsWithOneSelVertex(int allowSplit, int allowCopies);

/* ---- Highlights taken off with the selection ---- */
/* When annotations, images or construction lines are selected: their highlights toggled off
   and they leave selection 1 (with the origin set from the scroll bars while it is (0, 0)). */
void unhiliteObjects(PatDoc **doc);
/* unhiliteObjects, then the selected vertices and inner points of every pattern that is not
   wholly selected lose their handles and leave selection 1. */
void unhilitePartSelection(PatDoc **doc);

/* ---- Predicates (current document, selection 1, visible objects) ---- */
int anySelPatHasSplit(void);
int isSelSingleEdgeChain(int *allStraight);
int allSelPointsInSelPats(void);
int selVertsInOnePat(void);
int isNotchSelected(void);
int isSplitSelected(void);
int isGroupedPatSelected(void);
int isInnerPointOnlySelected(void);
int isSplitEndSelected(void);
int isCopyNodeSelected(void);
int isDartVertexSelected(void);
int isDartPointSelected(void);
int isOpenPatSelected(void);
int isOpenOrSplitEdgeSelected(void);
int isPlainPatSelected(void);
int isPercentPatSelected(void);
int isDimPatSelected(void);

#endif
