/*
 * vertex.h: the vertex record of boundary rings and the operations on single vertices.
 *
 * A VertexRec is a nonrelocatable, zero-filled block. It owns its direction point block (kind 2
 * only), its point information record and its grade rules; an alternate grade-rule reference
 * equal to the current one is the same rule and is freed once.
 *
 * Owns VertexRec. Edges are in edge.h, whole rings in bound.h; grade rules themselves belong to
 * the pattern model (patmodel/grule.h), point information records to the edit commands.
 */
#ifndef VESTAMO_GEOMETRY_VERTEX_H
#define VESTAMO_GEOMETRY_VERTEX_H

#include <stdint.h>

#include "geometry/dpoint.h"

struct EdgeRec;
struct PatRec;
struct GRuleRec;
struct PointInfoRec;

/* Vertex kinds */
enum { kVertexCorner = 1, kVertexCurve = 2, kVertexInner = 3 };

/* Bits of VertexRec.flags */
enum {
  kVFlagSel1 = 0x0001,       /* in selection 1 (the user's) */
  kVFlagSel2 = 0x0002,       /* in selection 2 (a command's second set) */
  kVFlagHidden = 0x0004,     /* hidden, also set on a vertex an edit took out of its ring */
  kVFlagSplitLine = 0x0010,  /* element of a split line of the pattern */
  kVFlagRunMark = 0x0020,    /* run mark of ring editing */
  kVFlagKeep1 = 0x0040,      /* marks of other subsystems that keep the vertex out of the */
  kVFlagKeep2 = 0x0080,      /*   coincident-vertex cleanup */
  kVFlagMark = 0x0200,       /* mark of the current selection gesture */
  kVFlagMergeMark = 0x0400,  /* carried over to the surviving vertex of a merge */
  kVFlagDirStale = 0x0800    /* direction point must be recomputed */
};

/* Bits of VertexRec.flags2 (the others belong to the seam and grading code) */
enum {
  kVFlag2SeamMade = 0x0002,  /* made by the seam construction (a corner point, a carried point) */
  kVFlag2MirrorEnd = 0x0008,  /* end vertex of the pattern's mirror (fold) line */
  /* Inner point types: neither bit type 1, the first type 2, the second type 3. */
  kVFlag2PointType2 = 0x0010,
  kVFlag2PointType3 = 0x0020
};

struct VertexRec {
  uint16_t flags;              /* kVFlag... bits; a new vertex has kVFlagSel1 */
  uint16_t flags2;             /* kVFlag2MirrorEnd; other bits kept for the seam and grading */
  int16_t auxShort;            /* kept for other subsystems; -1 in a new vertex */
  int32_t auxLong;             /* kept for other subsystems; copied with the vertex data */
  int32_t kind;                /* kVertexCorner, kVertexCurve or kVertexInner */
  DPoint pos;                  /* position in model units */
  VertexRec *next;             /* following vertex of the ring */
  VertexRec *prev;             /* preceding vertex of the ring */
  EdgeRec *outEdge;            /* the edge from this vertex to next */
  EdgeRec *inEdge;             /* the edge from prev to this vertex */
  DPoint *dirPoint;            /* kind 2 only: own block holding the direction point; else nil */
  int32_t curveKind;           /* curve point setting, 0 in a new vertex */
  double curveParam;           /* curve point setting, 0.5 in a new vertex */
  PointInfoRec *info;          /* point information record, owned, or nil */
  PatRec **owner;              /* the pattern whose ring holds the vertex */
  GRuleRec **gRule;            /* current grade rule of the position, nil when ungraded */
  GRuleRec **gRuleAlt1;        /* alternate set 1: nil, gRule itself (shared) or its own */
  GRuleRec **gRuleAlt2;        /* alternate set 2: likewise */
  int32_t cornerType;          /* corner attributes, copied, cleared and reversed together: */
  double cornerParam1;         /*   seam corner treatment 0..13 and its two parameters, */
  double cornerParam2;
  int32_t cornerMode;          /*   corner setting, */
  int32_t cornerSide;          /*   side 0 none, 1 or 2, */
  double cornerLength;         /*   and length of the treatment */
  GRuleRec **dirGRule;         /* grade rules of the direction point, shared as the three */
  GRuleRec **dirGRuleAlt1;     /*   position rules are */
  GRuleRec **dirGRuleAlt2;
  int32_t dirMode;             /* 0 computed, 1 set from two points, 2 and 3 two orientations
                                  that swap when the ring is reversed */
  int32_t auxLong2;            /* kept for other subsystems; copied with the vertex data */
  int32_t auxLong3;
};

/* ---- Making and freeing ---- */
VertexRec *newVertex(DPoint pos, int32_t kind);   /* nil when an allocation fails */
void disposeVertex(VertexRec *v);                 /* nil does nothing */
void disposeVertexBlocks(VertexRec *v);           /* grade rules, direction point, info; the
                                                     vertex stays, its references cleared */
VertexRec *duplicateVertex(const VertexRec *v);   /* nil, with nothing left, on failure */

/* ---- Grade-rule references ---- */
void disposeVertexGRules(VertexRec *v);
void disposeDirGRules(VertexRec *v);              /* the direction point's three */
int copyVertexGradeRules(const VertexRec *src, VertexRec *dst); /* 0 at the first failure */
void moveVertexGRules(VertexRec *src, VertexRec *dst);

/* ---- Attributes ---- */
void copyVertexAttrs(const VertexRec *src, VertexRec *dst);  /* the six corner attributes */
void clearVertexAttrs(VertexRec *dst);
void reverseVertexAttrs(VertexRec *v);            /* for a ring that now runs the other way */
void copyDirMode(const VertexRec *src, VertexRec *dst);
void reverseDirMode(VertexRec *v);                /* 2 and 3 swap */
void clearDirMode(VertexRec *v);

/* ---- Copying ---- */
/* Everything but position, links, owner and grade rules; 0 when an allocation failed. */
int copyVertexData(const VertexRec *src, VertexRec *dst);
/* copyVertexData, then the grade rules; when those fail dst's blocks are freed and 0 returned. */
int copyVertexFull(const VertexRec *src, VertexRec *dst);

/* ---- Selection writes ----
   A write that can put a node into a selection goes through these, so that the owner's
   "no node selected" mark (kept by the pattern model) is cleared. The pattern model installs
   gNodeOwnerSelectedHook when it first sets such a mark; until then there is none to clear and
   the default does nothing. */
extern void (*gNodeOwnerSelectedHook)(PatRec **owner);
void noteNodeOwnerSelected(PatRec **owner);        /* nil does nothing */
void setNodeFlags(VertexRec *v, uint16_t flags);  /* v->flags = flags */
void addNodeFlags(VertexRec *v, uint16_t bits);   /* v->flags |= bits */

/* ---- Marks and the grade id of the Gerber import ----
   Two free bits of VertexRec.flags that the Gerber piece translation sets and clears while it
   runs (none is left on a finished pattern), and the grade id it keeps in auxLong2 until the
   pattern is graded: (rule number << 16) | grade reference, both signed 16-bit, -1 for none. */
enum {
  kVFlagImportRefPoint = 0x1000,   /* a reference point of the alignment */
  kVFlagImportMirrorEnd = 0x8000   /* an end of the mirror line being set */
};
inline int32_t vertexGradeId(const VertexRec *v) { return v->auxLong2; }
inline void setVertexGradeId(VertexRec *v, int32_t id) { v->auxLong2 = id; }

#endif
