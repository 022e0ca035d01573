/*
 * pattern.h: the pattern (piece) record and the pattern list of a document.
 *
 * A PatRec is a zero-filled relocatable block. The patterns of a document form one singly
 * linked list from PatDoc.firstPat; list order is drawing order (first drawn first, so the last
 * is shown in front).
 *
 * Invariants (checkPatList verifies them):
 *   1. A pattern belongs to exactly one list (a document's, a saved state's, an undo
 *      snapshot's or the clipboard's); next is nil at the end.
 *   2. Every vertex and edge of outline, cutLine and the split ring, and every inner point, has
 *      this pattern as owner (fixPatOwnerLinks restores that after rings moved between patterns).
 *   3. A pattern with kAttrLinkedCopy has a parent, and the parent's copy list holds exactly
 *      one link to it.
 *   4. Ids are unique among the patterns of a document's own list and below its nextPatId.
 *
 * Owns PatRec, its creation, disposal, naming and lookup (pattern.cpp), deletion
 * (patdelete.cpp), drawing order (patorder.cpp), the cached region and polygon and the refresh
 * after edits (patrgn.cpp), the pending translation (patoffset.cpp) and owner links and
 * orientation (patorient.cpp) and the shape tests (patshape.cpp). Splits, grain lines, graded
 * outlines, links and annotations
 * belong to their own modules.
 */
#ifndef VESTAMO_PATMODEL_PATTERN_H
#define VESTAMO_PATMODEL_PATTERN_H

#include <stdint.h>

#include "geometry/dpoint.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/types.h"

struct VertexRec;
struct SplitRec;
struct GradedBoundRec;
struct DimRec;
struct DartRec;
struct AttachLinkRec;
struct PatInfoBlock;
struct SizeListRec;
struct PatDoc;

/* status bits */
enum {
  kStatusSel1 = 0x01,         /* every node in selection 1 (cached) */
  kStatusSel2 = 0x02,         /* the same for selection 2 */
  kStatusHidden = 0x04,       /* not found by name or id, not hit, not drawn */
  kStatusSeamShown = 0x08,    /* the cut line is shown */
  kStatusRgnStale = 0x10,     /* geometry changed: region out of date */
  kStatusSeamStale = 0x20,    /* seam allowance must be rebuilt before it is shown */
  kStatusGradedStale = 0x40,  /* graded outlines must be rebuilt */
  kStatusReader = 0x80        /* cleared by the file readers */
};
/* attrs bits */
enum {
  kAttrTestOrient = 0x01,     /* outline orientation must be tested */
  kAttrLocked = 0x02,         /* greyed, cannot be selected, edited or passed in ordering */
  kAttrSplitApplied = 0x04,   /* shown as the two parts either side of the split line */
  kAttrOpen = 0x20,           /* the outline is open (its closing edge is a gap edge) */
  kAttrLinkedCopy = 0x40,     /* a linked copy of parent */
  kAttrImport = 0x80          /* used by the importers */
};
/* seamMode bits */
enum {
  kSeamFollows = 0x01,        /* the cut line follows edits of the outline */
  kSeamExchanged = 0x02,      /* outline holds the cut line and cutLine the sew line */
  kSeamCmdMark = 0x08         /* mark set and cleared within one command */
};
/* upkeep bits */
enum {
  kUpkeepPolyStale = 0x01,    /* cached polygon out of date */
  kUpkeepAltSets = 0x02,      /* alternate grade-rule sets */
  kUpkeepMirrored = 0x04,     /* flipped */
  kUpkeepSharedSeam = 0x08,   /* cutLine and cutDarts belong to the pattern this one was
                                 duplicated from: never freed through this one */
  kUpkeepHasSeam = 0x10,      /* seam widths are set */
  kUpkeepNegSeam = 0x20,      /* some seam width is negative: region never from cutLine */
  kUpkeepEdited = 0x40,       /* edited since the seam allowance was built */
  kUpkeepSeamBook = 0x80      /* seam bookkeeping */
};

struct PatRec {
  uint8_t status;             /* kStatus... */
  uint8_t attrs;              /* kAttr... */
  uint8_t seamMode;           /* kSeam... */
  uint8_t upkeep;             /* kUpkeep... */
  uint32_t options;           /* 0x02 graded greyed, 0x08 graded with cut lines, 0x40 grain fixed */
  DPoint pendingOffset;       /* translation not yet applied to the geometry */
  double rotCos;              /* accumulated rotation since creation, cosine (1 when new) */
  double rotSin;              /*   and sine (0 when new) */
  RgnHandle region;           /* area at zoom 1 from the untranslated geometry; nil until built */
  PolyHandle polygon;         /* outline traced at the current zoom; nil until built */
  Rect bounds;                /* box with attachments, stored by calcPatBounds */
  VertexRec *outline;         /* first outline vertex; for an open outline the one after the gap */
  VertexRec *cutLine;         /* first vertex of the second ring of the seam, or nil */
  SplitRec *split;            /* split line, or nil */
  DPoint grainStart;          /* grain line ends */
  DPoint grainEnd;
  DPoint grainArrow;          /* side of the grain line's arrow head */
  VertexRec *innerPoints;     /* first inner point (kind 3), or nil */
  PatRec **next;              /* next pattern of the list, nil at the end */
  GradedBoundRec **gradedBounds; /* graded outlines, nil when not built */
  VertexRec *refPoint;        /* the reference point among the inner points */
  char *name;                 /* zero-terminated name (pointer block) */
  int32_t id;                 /* id within the document, from its nextPatId */
  DimRec *dims;               /* dimension chain (dims.h) */
  DartRec *darts;             /* darts of the outline (darts.h) */
  DartRec *cutDarts;          /* darts of the cut line; exchanged with darts with the rings */
  AttachLinkRec *copyLinks;   /* links to linked copies */
  AttachLinkRec *annotLinks;  /* links to attached annotations */
  AttachLinkRec *imageLinks;  /* links to attached images */
  PatRec **parent;            /* for a linked copy, its original; nil or stale otherwise */
  uint32_t modTime;           /* last change, platform seconds */
  uint32_t createTime;        /* creation, platform seconds */
  PatInfoBlock *importInfo;   /* import information while an importer works, else nil */
  SizeListRec *sizeList;      /* the pattern's own size list */
  int16_t colorIndex;         /* colour table index, -1 for none */
  RGBColor color;             /* colour of the pattern */
  PatRec **groupNext;         /* next of the circular group ring, nil when ungrouped */
  double shrinkAlong;         /* shrinkage % last applied along the grain */
  double shrinkAcross;        /*   and across it */
  uint8_t selFree;            /* 1: no node of the outline, split line or inner points is in
                                 either selection (objkinds.h, selection-free marks) */
};

typedef PatRec **PatHandle;

/* ---- Creation and disposal (pattern.cpp) ---- */
PatRec **newPat(void);                      /* for gCurPatDoc; nil on failure (id not used) */
void disposePat(PatRec **pat);              /* nil does nothing */
void disposePatList(PatRec **first, int withProgress);
int makePatFromPoints(PatDoc **doc, long count, Handle points, int open);
int addPatWithBound(PatDoc **doc, PatRec **pat, VertexRec *ring, int open);

/* ---- Naming and lookup (pattern.cpp) ---- */
void makeDefaultPatName(int32_t id, StringPtr buffer);  /* for gCurPatDoc */
void setDefaultPatName(PatRec **pat);
void appendPatName(PatRec **pat, const char *suffix);
PatRec **findPatByName(const char *name, PatDoc **doc);
PatRec **findOtherPatByName(const char *name, PatDoc **doc, PatRec **except);
PatRec **findPatByID(int32_t id, PatDoc **doc);
int isPatVisible(PatRec **pat);             /* not hidden */

/* ---- Deletion (patdelete.cpp) ---- */
void deletePat(PatRec **pat, int withOwned);
/* Every pattern of the n (each of the current list, without attachments of its own) taken out
   in one walk of the list, for callers that delete many: deletePat walks the list for each. */
void deletePatsOfList(PatRec **const *pats, long n);
PatRec **deleteFirstPat(PatRec **first, int withOwned);
PatRec **deleteNextPat(PatRec **pat, int withOwned);
int deleteSelectedPats(PatRec **first);
int deleteSelectedVertices(PatDoc **doc);
void removeVerticesBetween(VertexRec *a, VertexRec *b);

/* ---- Drawing order, on the current document (patorder.cpp) ---- */
int bringPatToFront(PatRec **pat);
int sendPatToBack(PatRec **pat);
void movePatAfter(PatRec **pat, PatRec **after);
void swapFirstTwoPats(void);
void moveFirstPatBehindThird(void);

/* ---- Region, polygon and refresh (patrgn.cpp) ---- */
int makePatRgn(PatRec **pat);
void refreshPatRgn(PatRec **pat);
PolyHandle getPatPolygon(PatRec **pat);  /* the drawing's getPatFillPoly */
void invalidateAllPatRgns(PatDoc **doc);
/* The refresh after an edit of pat's geometry: the cut line (rebuilt when it is shown and
   follows the outline, else marked stale), the region, the graded outlines when pat has them,
   the attached images. 1, or 0 when the graded outlines could not be built again: pat is then
   left without them, marked kStatusGradedStale, with gMemFailed set. */
int updatePatAfterEdit(PatRec **pat);
int updateChangedPats(PatDoc **doc);

/* ---- Pending translation (patoffset.cpp) ---- */
constexpr double kPatOffsetLimit = 31767.0;  /* 1000 below the 16-bit limit, leaving room for
                                                the marks drawn around a pattern */
void setPatOffset(PatRec **pat, double dx, double dy);
/* Moves every position of the ring (and the direction points) by (dx, dy). */
void moveRingPositions(VertexRec *first, double dx, double dy);
void applyPatOffset(PatRec **pat);
void movePatGeometry(PatRec **pat, double dx, double dy);
void reapplyAllPatOffsets(void);
void homePats(int noLocked);                /* every original's first vertex to the origin */
void homePatFamily(PatRec **pat, int withTwins);

/* ---- Owner links and orientation (patorient.cpp) ---- */
void fixPatOwnerLinks(PatRec **pat);
void setBoundOwner(VertexRec *ring, PatRec **pat);
int isPatCcw(PatRec **pat);
int assureCcwise(PatRec **pat);
int assureAllCcwise(PatDoc **doc);

/* ---- Shape tests (patshape.cpp) ---- */
int isPatOutlineFlat(PatRec **pat);         /* every three points within 0.5 of collinear */
/* Each spline edge becomes straight edges through its evaluated points; the ring, or nil when
   an allocation failed (the ring is then partly flattened but whole). */
VertexRec *flattenSplineEdges(VertexRec *ring);
int ringCrossesItself(VertexRec *ring);     /* an edge meets a non-adjacent one */
/* 1 when the outline of some size crosses itself (the cut line's, when the pattern shows its
   cut line as its outline); 0 when none does or a ring cannot be made (gMemFailed set). */
int gradedOutlinesCross(PatRec **pat);

/* ---- Consistency (debug) ---- */
bool checkPatList(PatRec **first);          /* invariants 1 to 3 of every pattern of a list */

#endif
