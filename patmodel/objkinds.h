/*
 * objkinds.h: the kinds of object a user can pick in a pattern window, and the one family of
 * accessors every kind has: where its chain starts, the next object, is it selected, marked or
 * visible, does a model point hit it, select, mark and deselect it.
 *
 * Selection rules, kept by every routine here:
 *   1. There are two independent selections. Every select, deselect and test takes a selection
 *      argument: non-zero means selection 1 (flag 0x0001, the user's), zero selection 2
 *      (flag 0x0002, the second set of commands that work on two sets).
 *   2. Vertices and inner points carry the bits themselves. An edge is selected when both its
 *      end vertices are, a dart when all four of its vertices are, a pattern when every outline
 *      and split-line vertex is; status 0x01 / 0x02 of PatRec cache the pattern's answer, and
 *      every deselection of a node clears its owner's cached bit for that selection.
 *   3. Nodes of a locked pattern cannot be selected. While the document does not allow linked
 *      copies to be edited (dispB 0x08 clear), the nodes of a linked copy and attached images
 *      can neither be selected nor hit.
 *   4. Annotations, images and construction lines hidden by the hide command (0x0010) cannot be
 *      selected.
 * Changing a selection invalidates the document's cached selection summary; that is the
 * caller's duty.
 *
 * Annotation and image records belong to their own modules; this one relies only on what every
 * object record other than a pattern guarantees: it begins with its 16-bit flag word.
 *
 * Owns the kind numbers and the flag bits named below. The walks over a pattern's nodes are in
 * patwalk.h, the searches over a whole document in geometry/hittest.h.
 */
#ifndef VESTAMO_PATMODEL_OBJKINDS_H
#define VESTAMO_PATMODEL_OBJKINDS_H

#include <stdint.h>

#include "geometry/vertex.h"  /* the node setters */

struct AnnotRec;
struct ImageObjRec;
struct VertexRec;
struct EdgeRec;
struct DartRec;
struct PatRec;
struct ConstrLineRec;
struct PatDoc;

/* Object kinds, numbered as the selection code numbers them (6 to 9 have no objects here). */
enum {
  kKindAnnot = 1,
  kKindImage = 2,
  kKindInnerPoint = 3,
  kKindVertex = 4,
  kKindEdge = 5,
  kKindDart = 10,
  kKindPat = 11,
  kKindConstrLine = 12
};

/* Bits of the flag word of vertices, annotations, images and construction lines. */
enum {
  kObjSel1 = 0x0001,      /* in selection 1 */
  kObjSel2 = 0x0002,      /* in selection 2 */
  kObjHidden = 0x0004,    /* not visible */
  kObjHideCmd = 0x0010,   /* annotations, images, construction lines: hidden by the hide
                             command, cannot be selected (on vertices: split-line element) */
  kObjAttached = 0x0040,  /* images: attached to a pattern */
  kObjScratch = 0x0100,   /* scratch mark of the selection code */
  kObjMark = 0x0200       /* picked by the current selection gesture */
};

/* The selection bit that a selection argument names. */
inline uint16_t selFlagOf(int sel) { return sel ? kObjSel1 : kObjSel2; }

/* The first object of a kind's chain: for kinds 3, 4, 5, 10 and 11 that of pat, or with pat
   nil that of the current document's first pattern that has one; kind 12 only while
   construction lines are shown. Patterns are given as their handles. Nil for an empty chain,
   an unused kind or no current document. */
void *firstObject(int kind, PatRec **pat);

/* A squared tolerance in window pixels as squared model units at the current document's zoom
   (pixelsSq / zoom^2); 0, so that nothing passes, without a current document (reported). */
double zoomedTolSq(double pixelsSq);

/* May nodes of linked copies (and attached images) of the current document be edited? */
int linkedCopiesEditable(void);

/* ---- Kind 1: annotations ---- */
int isAnnotSelected(const AnnotRec *a, int sel);
int isAnnotVisible(const AnnotRec *a);
int hitTestAnnot(double x, double y, const AnnotRec *a);
int selectAnnot(AnnotRec *a, int sel);            /* 1, or 0 when refused */
int selectMarkAnnot(AnnotRec *a, int mark);       /* selection 1, mark set or cleared */
void deselectAnnot(AnnotRec *a, int sel);         /* the bit and the mark */
AnnotRec *nextAnnot(const AnnotRec *a);
int isAnnotScratch(const AnnotRec *a);
void setAnnotScratch(AnnotRec *a);
void clearAnnotScratch(AnnotRec *a);

/* ---- Kind 2: images ---- */
int isImageSelected(const ImageObjRec *img, int sel);
int isImageVisible(const ImageObjRec *img);
int hitTestImage(double x, double y, const ImageObjRec *img);
int selectImage(ImageObjRec *img, int sel);
int selectMarkImage(ImageObjRec *img, int mark);
void deselectImage(ImageObjRec *img, int sel);
ImageObjRec *nextImage(const ImageObjRec *img);
int isImageScratch(const ImageObjRec *img);
void setImageScratch(ImageObjRec *img);
void clearImageScratch(ImageObjRec *img);

/* ---- Kinds 3 and 4: inner points and vertices (walks: nextPatPoint, nextVertex) ---- */
int isVertexSelected(const VertexRec *v, int sel);
int isVertexVisible(const VertexRec *v);
int isVertexMarked(const VertexRec *v);
int isVertexNearPt(double x, double y, const VertexRec *v);  /* within 6 pixels */
int selectVertex(VertexRec *v, int sel);          /* 1, or 0 when refused */
int selectMarkVertex(VertexRec *v, int mark);
int markVertex(VertexRec *v);
void deselectVertex(VertexRec *v, int sel);       /* bit, owner's cached bit and the mark */
int isVertexScratch(const VertexRec *v);
void setVertexScratch(VertexRec *v);
void clearVertexScratch(VertexRec *v);

/* ---- Kind 5: edges (walk: nextEdge) ---- */
int isEdgeSelected(const EdgeRec *e, int sel);    /* both ends */
int isEdgeVisible(const EdgeRec *e);
int hitTestEdge(double x, double y, const EdgeRec *e);
int selectEdge(EdgeRec *e, int sel);              /* both ends; 1 when both were selected */
int selectMarkEdge(EdgeRec *e, int mark);
void deselectEdge(EdgeRec *e, int sel);           /* both ends, owner's bit, edge's mark */

/* ---- Kind 10: darts (walks: nextDart, firstDart) ---- */
int isDartSelected(const DartRec *d, int sel);    /* all four vertices */
int isDartVisible(const DartRec *d);
int hitTestDart(double x, double y, const DartRec *d);
int selectDart(DartRec *d, int sel);              /* refused as the owner's vertices are */
int selectMarkDart(DartRec *d, int mark);
void deselectDart(DartRec *d, int sel);

/* ---- Kind 11: patterns (visibility: isPatVisible in pattern.h) ---- */
int isPatSelected(PatRec **pat, int sel);         /* caches a positive answer */
int hitTestPat(double x, double y, PatRec **pat); /* inside the screen region */
/* The region within the pick radius (an open outline: one of its edges); in marker also for
   linked copies that the document does not let the user edit. */
int hitTestPatOutline(double x, double y, PatRec **pat);
int selectPat(PatRec **pat, int sel);             /* 1, or 0 when refused */
void selectPatNodes(PatRec **pat, int sel);       /* every node, without refusals */
void deselectPat(PatRec **pat, int sel);
void deselectPatKeepMarks(PatRec **pat, int sel);
int selectPatOfVertex(VertexRec *v);              /* 1 when it selected the owner */
PatRec **nextPat(PatRec **pat);

/* ---- Kind 12: construction lines ---- */
int isConstrSelected(const ConstrLineRec *c, int sel);
int isConstrVisible(const ConstrLineRec *c);
int hitTestConstr(double x, double y, const ConstrLineRec *c);
int selectConstr(ConstrLineRec *c, int sel);
int selectMarkConstr(ConstrLineRec *c, int mark);
void deselectConstr(ConstrLineRec *c, int sel);
ConstrLineRec *nextConstr(const ConstrLineRec *c);
int isConstrScratch(const ConstrLineRec *c);
void setConstrScratch(ConstrLineRec *c);
void clearConstrScratch(ConstrLineRec *c);

/* ---- Selection queries on patterns and rings ---- */
int patHasSelectedNode(PatRec **pat, int sel);    /* outline, split line or inner point */
int patHasSelectedVertex(PatRec **pat, int sel);  /* outline or split line */
int splitHasSelectedVertex(PatRec **pat, int sel);
int countUnselectedAtLeast(PatRec **pat, long n); /* at least n vertices outside selection 1 */
/* A visible split's first or last vertex, or an outline vertex at one of its ends, is in
   selection 1; an end inside an edge counts both vertices of that edge. */
int splitEndSelected(PatRec **pat);
int dartHasSelectedVertex(PatRec **pat);          /* any vertex of a visible dart, selection 1 */
/* rec is any record whose first field is a ring's first vertex (a split record, say). */
int isRingSelected(const void *rec, int sel);
void selectRing(const void *rec, int sel);
void deselectRing(VertexRec *ring, int sel);
void deselectRingEdges(VertexRec *ring, int sel);
/* fn on every outline and split-line vertex of v's pattern that is in selection 1. */
void forEachSelectedVertex(VertexRec *v, void (*fn)(VertexRec *v));

/* ---- The split line, as the walks and tests see it ---- */
VertexRec *patSplitRing(PatRec **pat);            /* first vertex of the split's ring, or nil */
int isSplitRingHidden(PatRec **pat);              /* a split whose first vertex is hidden */

/* Every pattern, annotation, image and construction line of doc out of selection sel. */
void deselectDocObjects(PatDoc **doc, int sel);

/* ---- Selection-free marks ----
   A pattern's selFree mark says that no node of its outline, split line or inner points is in
   either selection, so that a walk over a document's selection can pass over the pattern
   without visiting its nodes. Only a walk that found the pattern so sets it (the undo
   recorder's). It must never be wrong, so every write that can put a node into a selection
   clears its owner's mark: the node setters below, the selection routines, setBoundOwner,
   the ring edits and ring copies a pattern takes, and the exchange of its sew and cut lines.
   The node setters are setNodeFlags and addNodeFlags (geometry/vertex.h).
   Clearing a selection bit keeps the mark; a new pattern starts without it. */
void clearPatSelFree(PatRec **pat);               /* nil does nothing */
void setPatSelFree(PatRec **pat);
int isPatSelFree(PatRec **pat);
/* No pattern of doc carries a wrong mark; for assert(). */
int checkSelFreeMarks(PatDoc **doc);

#endif
