/*
 * patrecfixture.h: the pattern-record tests' fixture: a current document checked for leaked
 * blocks, a pattern holding every kind of content the record stores, writing and reading
 * records through memory streams, and a field-by-field comparison of two patterns.
 */
#ifndef VESTAMO_STORAGE_PATFILE_TESTS_PATRECFIXTURE_H
#define VESTAMO_STORAGE_PATFILE_TESTS_PATRECFIXTURE_H

#include <gtest/gtest.h>

#include <string.h>

#include <initializer_list>
#include <vector>

#include "geometry/bound.h"
#include "geometry/edge.h"
#include "geometry/pointinfo.h"
#include "geometry/spline.h"
#include "geometry/vertex.h"
#include "patmodel/current.h"
#include "patmodel/darts.h"
#include "patmodel/dims.h"
#include "patmodel/grule.h"
#include "patmodel/innerpts.h"
#include "patmodel/annot.h"
#include "patmodel/patattrs.h"
#include "patmodel/ringutil.h"
#include "patmodel/patdoc.h"
#include "patmodel/patlinks.h"
#include "patmodel/pattern.h"
#include "patmodel/sizelist.h"
#include "patmodel/sizename.h"
#include "patmodel/splinegrules.h"
#include "patmodel/split.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/regions.h"
#include "services/ui/alerts.h"
#include "services/ui/memfail.h"
#include "storage/files/fileheader.h"
#include "storage/files/tests/memfile.h"
#include "storage/patfile/patrecord.h"
#include "storage/patfile/pendinglinks.h"

using Bytes = std::vector<unsigned char>;

/* Copies the points into a new handle of exactly pts.size() * sizeof(DPoint) bytes. The caller
   owns it and disposes it after handing it to makePatFromPoints, newPatSplit or makeBoundFromPts. */
inline Handle pointsHandle(const std::vector<DPoint> &pts) {
  Handle h = NewHandle((Size)(pts.size() * sizeof(DPoint)));
  memcpy(*h, pts.data(), pts.size() * sizeof(DPoint));
  return h;
}

/* A rule of n sizes with distinct values; kinds 2 and 3 get an offset and distances. */
inline GRuleRec **testRule(int32_t kind, int32_t n, double seed) {
  /* The caller owns the new rule until it hangs it on a vertex or a spline rule array. Place 0 is
     written whatever n is, so n must be at least 1. */
  GRuleRec **r = newGRule(n > 1 ? 1 : 0, n);
  (*r)->kind = kind;
  /* With kind 2, n 5 and seed 2, place 3 gets the delta (5, -6), isExplicit 1 and the distance 4.
     At place 0 the y is negative zero, so a sign bit on a zero is part of the test data as well. */
  for (int32_t i = 0; i < n; i++) {
    (*r)->deltas[i] = DPoint{seed + i, -seed * i};
    (*r)->isExplicit[i] = (uint8_t)(i % 2);
    (*r)->dists[i] = kind >= 2 ? seed * 0.5 + i : 0;
  }
  if (kind >= 2) (*r)->refOffset = 2;
  (*r)->sizeNames[0] = dupSizeName("S", nullptr);
  /* Places 0 and 2 get names and the others stay as newGRule left them, so a rule mixes named and
     unnamed sizes. The test on n keeps the write inside a rule of one or two sizes. */
  if (n > 2) (*r)->sizeNames[2] = dupSizeName("L", nullptr);
  return r;
}

/* The block starts zeroed, so the bytes behind the Pascal name are defined. The caller hangs the
   result on a vertex and does not free it separately. */
inline PointInfoRec *testInfo(int32_t number, const char *name) {
  PointInfoRec *info = (PointInfoRec *)NewPtrClear(sizeof(PointInfoRec));
  info->number = number;
  CopyCStringToPascal(name, info->name);
  info->type = 2;
  info->value1 = 1.5;
  info->value2 = -2.25;
  info->choice1 = 3;
  info->choice2 = 1;
  return info;
}

/* Counts the live toolbox blocks before a test makes its document and again after everything is
   disposed. Whatever a test takes out of the document's list it must dispose itself, or the count
   in TearDown is off. */
class PatRecordTest : public ::testing::Test {
 protected:
  /* Opening and closing one region makes the default port exist before the first SetUp counts
     blocks. Otherwise the first test to build a region would seem to leak the port. */
  static void SetUpTestSuite() {
    RgnHandle r = NewRgn();  /* the toolbox's default port lasts for the program */
    OpenRgn();
    CloseRgn(r);
    DisposeRgn(r);
  }
  void SetUp() override {
    gMemFailed = 0;
    gQuietAlerts = 0;
    alertLogClear();
    gReadFileVersion = kCurFileVersion;
    /* Taken before the document and the link tables are made, so those have to be gone again when
       TearDown compares. */
    live = tbMemLiveBlocks();
    gCurPatDoc = newPatDoc();
    ASSERT_NE(gCurPatDoc, nullptr);
    /* The tables are global and outlast a document, so they are emptied first and then given room.
       A later addPendingLink then needs no new block that a leak check inside a test would count. */
    resetPendingLinks();
    /* the tables' blocks last for the test, so that reads can be checked for leaks */
    ASSERT_EQ(growPendingLinks(), 1);
  }
  /* The link tables and the document go before the count is compared. GoogleTest runs this even
     when an ASSERT in SetUp or in the test body failed. */
  void TearDown() override {
    freePendingLinks();
    disposePatDoc(gCurPatDoc);
    gCurPatDoc = nullptr;
    gReadFileVersion = kCurFileVersion;
    gQuietAlerts = 0;
    EXPECT_EQ(tbMemLiveBlocks(), live) << "every block made by the test is freed";
  }

  /* A new pattern at the head of the current list, ring through pts (counter-clockwise). */
  PatRec **makePat(const std::vector<DPoint> &pts) {
    /* The points stay in a temporary handle that is disposed here, since makePatFromPoints does
       not take it over. The new pattern is then found at the head of the list. */
    Handle h = pointsHandle(pts);
    EXPECT_EQ(makePatFromPoints(gCurPatDoc, (long)pts.size(), h, 0), 1);
    DisposeHandle(h);
    return (*gCurPatDoc)->firstPat;
  }

  /* Takes i steps along next; 0 gives first itself. Rings are closed, so an i beyond the last
     vertex wraps round: 6 in a ring of six is vertex 0 again. */
  static VertexRec *nth(VertexRec *first, long i) {
    while (i-- > 0) first = first->next;
    return first;
  }

  /* Turns a straight edge into a spline edge. The count and resolution have to be set before
     allocSplineArraysPts, because the array sizes follow from them: 5 nodes at resolution 7 give 4
     nodes, 6 control points, 22 curve points and 10 knots. */
  static void giveSpline(EdgeRec *e, int32_t count, int32_t res) {
    e->curveType = kCurveSpline;
    e->spline = newEdgeSpline();
    e->spline->count = count;
    e->spline->resolution = res;
    ASSERT_EQ(allocSplineArraysPts(e->spline, 0), 1);
    DPoint a = e->start->pos, b = e->end->pos;
    /* v runs on through the three arrays in steps of 0.125, so points at the same place in two
       arrays still differ. With 4 nodes, the first node lies on the start point and the first
       control point lies 0.5 below it; a reader that mixed up the arrays would be noticed. */
    double v = 0;
    for (Handle h : {e->spline->nodes, e->spline->ctrlPts, e->spline->pts}) {
      long cnt = GetHandleSize(h) / (long)sizeof(DPoint);
      for (long i = 0; i < cnt; i++, v += 0.125) {
        /* The points are spread evenly from start to end. An array of one point takes t = 0, which
           avoids a division by zero. */
        double t = cnt > 1 ? (double)i / (double)(cnt - 1) : 0;
        ((DPoint *)*h)[i] = DPoint{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t - v};
      }
    }
    /* Knots are single doubles, not points, so they are filled apart from the others with the
       count k from splineSizes. Ten knots run from 0 to 4.5 in steps of 0.5. */
    long c, n, k, p;
    splineSizes(e->spline, &c, &n, &k, &p);
    for (long i = 0; i < k; i++) ((double *)*e->spline->knots)[i] = 0.5 * i;
  }

  /* The pattern with every kind of content; a second pattern, its linked copy, is made with
     withCopy, the two grouped. The parent comes first in the list. */
  PatRec **richPattern(bool withCopy) {
    /* Vertex numbers used below: 0 (0,0), 1 (200,0), 2 (200,100), 3 (200,200), 4 (100,200), 5
       (0,200). Vertex 2 lies on the straight right side and becomes the curve point. */
    PatRec **pat = makePat({{0, 0}, {200, 0}, {200, 100}, {200, 200}, {100, 200}, {0, 200}});
    PatRec *p = *pat;
    VertexRec *o = p->outline;
    setPatName(pat, "Front bodice");
    /* a spline of 5 nodes at resolution 7 with rules at both places */
    giveSpline(o->outEdge, 5, 7);
    /* The array passes to the edge with setSplineGRules and is not disposed here. Each testRule
       call in this pattern has its own seed, 1 to 12, so two rules that changed places would not
       compare equal. */
    Handle a = newSplineGRuleArray(o->outEdge->spline);
    splineGRuleEntries(a)[0] = testRule(0, 3, 1);
    splineGRuleEntries(a)[1] = testRule(2, 5, 2);
    setSplineGRules(o->outEdge, a);
    o->outEdge->seamWidth = 5;
    o->outEdge->ringSeamWidth = 5;
    /* A negative width beside the positive one goes with the kUpkeepNegSeam bit set further down. */
    o->outEdge->next->seamWidth = -2.5;
    o->outEdge->flags |= kEFlagReverseMark;
    /* a curve point with direction point, attributes and rules of every kind */
    VertexRec *c = nth(o, 2);
    c->kind = kVertexCurve;
    c->dirPoint = (DPoint *)NewPtr(sizeof(DPoint));
    *c->dirPoint = DPoint{210, 110};
    c->auxShort = 7;
    c->curveKind = 2;
    c->curveParam = 0.25;
    c->cornerType = 5;
    c->cornerParam1 = 1.5;
    c->cornerParam2 = 2.5;
    c->cornerMode = 1;
    c->cornerSide = 2;
    c->cornerLength = 3.75;
    c->dirMode = 3;
    c->info = testInfo(4, "Notch A");
    /* gRuleAlt2 and dirGRuleAlt1 stay empty on this vertex, which mixes filled and empty rule
       slots within one vertex. */
    c->gRule = testRule(2, 5, 3);
    c->gRuleAlt1 = testRule(1, 3, 4);
    c->dirGRule = testRule(3, 5, 5);
    c->dirGRuleAlt2 = testRule(0, 3, 6);
    nth(o, 0)->gRule = testRule(0, 3, 7);
    nth(o, 4)->gRule = testRule(1, 3, 8);
    nth(o, 4)->gRuleAlt2 = testRule(3, 3, 9);
    /* a split from edge 2 to edge 5 through three points */
    Handle sp = pointsHandle({{200, 150}, {100, 120}, {0, 150}});
    newPatSplit(3, sp, nth(o, 2)->outEdge, nth(o, 4)->outEdge, 0.5, 0.25);
    DisposeHandle(sp);
    /* The pattern is reached through a handle, so p is taken from it again after calls that may
       move the record. The same is done further down after points are added and after the colour
       is set. */
    p = *pat;
    /* The middle one of the three split points becomes a curve point with a zeroed direction point
       and a rule, so vertex content inside a split goes through the record too. */
    p->split->ring->next->kind = kVertexCurve;
    p->split->ring->next->dirPoint = (DPoint *)NewPtrClear(sizeof(DPoint));
    p->split->ring->next->gRule = testRule(0, 3, 10);
    /* inner points after the reference point, one with rules and information */
    VertexRec *i1 = addPatPoint(50, 50, pat);
    VertexRec *i2 = addPatPoint(150, 60, pat);
    VertexRec *i3 = addPatPoint(90, 170, pat);
    /* The selection bit is cleared on the three points, so they enter the tests unselected. */
    i1->flags &= (uint16_t)~kVFlagSel1;
    i2->flags &= (uint16_t)~kVFlagSel1;
    i3->flags &= (uint16_t)~kVFlagSel1;
    i2->gRule = testRule(0, 3, 11);
    i2->info = testInfo(5, "Drill");
    i3->cornerType = 2;
    /* dimensions between outline and inner points */
    p = *pat;
    /* One zero byte is an empty C string: this dimension has a label, but one of length 0. The
       label blocks are not freed here. */
    DimRec *d1 = newDim(NewPtrClear(1), nth(o, 1), i2, 3, 0);
    char *label = NewPtr(6);
    /* Six bytes are the five letters and the terminating zero. */
    memcpy(label, "Width", 6);
    DimRec *d2 = newDim(label, nth(o, 0), nth(o, 3), 7, 42);
    /* d2 comes first and d1 second, so the list does not follow the order in which the two were
       made. */
    d2->next = d1;
    (*pat)->dims = d2;
    /* a dart with its tip at an inner point */
    EXPECT_EQ(addDart(i1, nth(o, 5), nth(o, 4), nth(o, 0), pat), 1);
    markDartVertices((*pat)->darts);
    /* a cut line of its own with a spline edge and a rule */
    Handle cp = pointsHandle({{-10, -10}, {210, -10}, {210, 210}, {-10, 210}});
    (*pat)->cutLine = makeBoundFromPts(pat, 4, cp);
    /* The cut line lies 10 outside the outline, from -10 to 210 both ways. Its points handle stays
       the caller's and goes here. */
    DisposeHandle(cp);
    (*pat)->cutLine->next->outEdge->seamWidth = 1;
    (*pat)->cutLine->gRule = testRule(0, 3, 12);
    giveSpline((*pat)->cutLine->next->next->outEdge, 4, 3);
    p = *pat;
    p->pendingOffset = DPoint{12.5, -3};
    /* 0.6 and 0.8 are the cosine and sine of a real rotation, since 0.36 + 0.64 = 1, and they
       differ from each other, so a swap would show. */
    p->rotCos = 0.6;
    p->rotSin = 0.8;
    p->attrs |= 0x04;
    p->seamMode = kSeamFollows | kSeamExchanged;
    p->upkeep = kUpkeepHasSeam | kUpkeepNegSeam;
    p->options = 0x42;
    p->grainStart = DPoint{100, 20};
    p->grainEnd = DPoint{100, 180};
    p->grainArrow = DPoint{105, 175};
    /* Both times are above 2147483647, so they do not fit a signed 32-bit number. */
    p->modTime = 3900000000u;
    p->createTime = 3800000000u;
    /* The three components cover the full value, a middle one above 32767 and zero. */
    RGBColor col = {65535, 32896, 0};
    setPatColor(pat, 4, &col);
    p = *pat;
    p->shrinkAlong = 1.5;
    p->shrinkAcross = -0.5;
    p->sizeList->sizeFlags[0] = 1;
    p->sizeList->sizeFlags[79] = 1;
    /* the state a pattern is in after reading: derived data and cache bits up to date */
    EXPECT_EQ(updatePatAfterEdit(pat), 1);
    if (!withCopy) return pat;
    /* makePat puts the copy at the head, so the list is rebuilt below as pat, copy, end. This
       takes for granted that the document held no earlier pattern; one would fall out of the list. */
    PatRec **copy = makePat({{300, 0}, {400, 0}, {400, 100}, {300, 100}});
    setPatName(copy, "Front bodice copy");
    EXPECT_EQ(linkChildPat(copy, pat, kLinkOwned, 0), 1);
    EXPECT_EQ(updatePatAfterEdit(copy), 1);
    (*pat)->groupNext = copy;
    (*copy)->groupNext = pat;
    /* the parent first in drawing order */
    (*gCurPatDoc)->firstPat = pat;
    (*copy)->next = nullptr;
    (*pat)->next = copy;
    return pat;
  }

  /* The record of one pattern; an empty vector when writePat failed. */
  static Bytes record(PatRec **pat) {
    MemFile f;
    /* skip starts at 1 and has to come back 0, which shows that writePat set it and did not leave
       the pattern out. */
    Boolean skip = 1;
    if (!writePat(pat, f.ref, &skip)) return {};
    EXPECT_EQ(skip, 0);
    return f.bytes();
  }

  /* Reads one record at the head of the current list: the new pattern, or nil when refused.
     With exact, the reader must have stopped at the end of the record. */
  static PatRec **readRecord(const Bytes &b, bool exact = true) {
    /* The copy and group links of the pattern read are still open afterwards. The caller runs
       resolveLinks before it checks, rewrites or drops the pattern. */
    MemFile f(b);
    PatRec **before = (*gCurPatDoc)->firstPat;
    if (!readPat(f.ref)) {
      EXPECT_EQ((*gCurPatDoc)->firstPat, before) << "a refused record adds no pattern";
      return nullptr;
    }
    EXPECT_FALSE(gPatReadIncomplete);
    if (exact) {
      /* The stream holds this one record, so a position short of its size means that the reader
         left bytes unread. */
      long pos = -1;
      getDocFilePos(f.ref, &pos);
      EXPECT_EQ(pos, (long)b.size()) << "the reader stops at the end of the record";
    }
    return (*gCurPatDoc)->firstPat;
  }

  /* What the document reader does once every pattern exists: copy links and groups. */
  static void resolveLinks() {
    /* Each entry joins a copy already read to the id of its parent. If that id is not in the
       document, or is the copy's own, the copy loses its linked mark and stands alone; this
       happens when a copy's record is read by itself. */
    PendingLinkTable &t = gPendingLinks[kPendingCopies];
    for (long i = 0; i < t.count; i++) {
      PatRec **copy = (PatRec **)t.entries[i].object;
      PatRec **parent = findPatByID(t.entries[i].patId, gCurPatDoc);
      if (parent == nullptr || parent == copy)
        (*copy)->attrs &= (uint8_t)~kAttrLinkedCopy;
      else
        EXPECT_EQ(linkChildPat(copy, parent, t.entries[i].linkFlags, t.entries[i].linkFlags2), 1);
    }
    /* The entries hold pattern handles, so the table is emptied before a test can dispose those
       patterns. */
    resetPendingLinks();
    for (PatRec **p = (*gCurPatDoc)->firstPat; p != nullptr; p = (*p)->next) {
      if ((*p)->importInfo == nullptr) continue;
      /* relatedId is in the information block, so the partner is looked up before that block is
         disposed. */
      PatRec **next = findPatByID((*p)->importInfo->relatedId, gCurPatDoc);
      disposePatInfoBlock(p);
      /* For two patterns that name each other, the first one visited sets both links. At the
         second, the partner's groupNext is already set and nothing changes. */
      if (next != nullptr && next != p && (*next)->groupNext == nullptr) {
        (*p)->groupNext = next;
        (*next)->groupNext = p;
      }
    }
    gGroupIdsPending = 0;
  }

  long live = 0;
};

/* ---- Field-by-field comparison ---- */

inline void expectSameRule(GRuleRec **a, GRuleRec **b, const char *where) {
  /* Both rules must be missing or both present, and equalGRules gets two real rules. A failing
     ASSERT leaves just this helper, so the caller's other comparisons still run. */
  ASSERT_EQ(a == nullptr, b == nullptr) << where;
  if (a != nullptr) {
    EXPECT_TRUE(equalGRules(a, b)) << where;
  }
}

inline void expectSameInfo(const PointInfoRec *a, const PointInfoRec *b) {
  ASSERT_EQ(a == nullptr, b == nullptr);
  if (a == nullptr) return;
  EXPECT_EQ(a->number, b->number);
  /* Compares the length byte and the characters it counts, 8 bytes for "Notch A". What lies behind
     them in the name field does not matter. */
  EXPECT_EQ(memcmp(a->name, b->name, a->name[0] + 1u), 0);
  EXPECT_EQ(a->type, b->type);
  EXPECT_EQ(a->value1, b->value1);
  EXPECT_EQ(a->value2, b->value2);
  EXPECT_EQ(a->choice1, b->choice1);
  EXPECT_EQ(a->choice2, b->choice2);
}

inline void expectSameVertex(const VertexRec *a, const VertexRec *b) {
  EXPECT_EQ(a->kind, b->kind);
  EXPECT_EQ(a->pos.x, b->pos.x);
  EXPECT_EQ(a->pos.y, b->pos.y);
  ASSERT_EQ(a->dirPoint == nullptr, b->dirPoint == nullptr);
  if (a->dirPoint) {
    EXPECT_EQ(memcmp(a->dirPoint, b->dirPoint, sizeof(DPoint)), 0);
  }
  EXPECT_EQ(a->auxShort, b->auxShort);
  /* Of the second flag word just the mirror mark is compared here; the other marks that a record
     keeps have a test of their own. */
  EXPECT_EQ(a->flags2 & kVFlag2MirrorEnd, b->flags2 & kVFlag2MirrorEnd);
  EXPECT_EQ(a->curveKind, b->curveKind);
  EXPECT_EQ(a->curveParam, b->curveParam);
  EXPECT_EQ(a->cornerType, b->cornerType);
  EXPECT_EQ(a->cornerParam1, b->cornerParam1);
  EXPECT_EQ(a->cornerParam2, b->cornerParam2);
  EXPECT_EQ(a->cornerMode, b->cornerMode);
  EXPECT_EQ(a->cornerSide, b->cornerSide);
  EXPECT_EQ(a->cornerLength, b->cornerLength);
  EXPECT_EQ(a->dirMode, b->dirMode);
  expectSameInfo(a->info, b->info);
  expectSameRule(a->gRule, b->gRule, "rule");
  expectSameRule(a->gRuleAlt1, b->gRuleAlt1, "set 1");
  expectSameRule(a->gRuleAlt2, b->gRuleAlt2, "set 2");
  expectSameRule(a->dirGRule, b->dirGRule, "direction rule");
  expectSameRule(a->dirGRuleAlt1, b->dirGRuleAlt1, "direction set 1");
  expectSameRule(a->dirGRuleAlt2, b->dirGRuleAlt2, "direction set 2");
}

inline void expectSameEdge(const EdgeRec *a, const EdgeRec *b) {
  EXPECT_EQ(a->curveType, b->curveType);
  EXPECT_EQ(a->flags & kEFlagReverseMark, b->flags & kEFlagReverseMark);
  EXPECT_EQ(a->seamWidth, b->seamWidth);
  EXPECT_EQ(a->ringSeamWidth, b->ringSeamWidth);
  EXPECT_EQ(a->edgeFlags & kEdgeGap, b->edgeFlags & kEdgeGap);
  ASSERT_EQ(a->spline == nullptr, b->spline == nullptr);
  if (a->spline != nullptr) {
    const SplineRec *s = a->spline, *t = b->spline;
    EXPECT_EQ(s->count, t->count);
    EXPECT_EQ(s->resolution, t->resolution);
    EXPECT_EQ(s->fixedPtCount, t->fixedPtCount);
    for (auto [h, g] : {std::pair{s->nodes, t->nodes}, {s->ctrlPts, t->ctrlPts},
                        {s->pts, t->pts}, {s->knots, t->knots}}) {
      /* The sizes must agree before the bytes are compared, since memcmp takes its length from h
         and would run past a shorter g. */
      ASSERT_EQ(GetHandleSize(h), GetHandleSize(g));
      EXPECT_EQ(memcmp(*h, *g, (size_t)GetHandleSize(h)), 0);
    }
  }
  Handle ra = getSplineGRules(a), rb = getSplineGRules(b);
  ASSERT_EQ(ra == nullptr, rb == nullptr);
  ASSERT_EQ(splineGRuleCount(ra), splineGRuleCount(rb));
  for (long i = 0; i < splineGRuleCount(ra); i++)
    expectSameRule(splineGRuleEntries(ra)[i], splineGRuleEntries(rb)[i], "spline rule");
}

/* Rings in the same order with equal vertices and (with edges) equal edges. */
inline void expectSameRing(const VertexRec *a, const VertexRec *b, bool edges) {
  ASSERT_EQ(a == nullptr, b == nullptr);
  if (a == nullptr) return;
  /* With equal counts both rings come round together, so the loop can watch v alone. */
  ASSERT_EQ(countVertices(a), countVertices(b));
  const VertexRec *v = a, *w = b;
  do {
    expectSameVertex(v, w);
    if (edges) expectSameEdge(v->outEdge, w->outEdge);
    v = v->next;
    w = w->next;
  } while (v != a);
}

/* A missing vertex gives -2, which is no position in a ring: two missing ones compare equal, and a
   missing one differs from one that is there. */
inline long posIn(const VertexRec *v, const VertexRec *first) {
  return v == nullptr ? -2 : getNodeIndex(v, first);
}

/* The two patterns may be in different documents, so links to vertices are compared by position in
   their ring and links to patterns by id. The patterns' own ids are not compared. */
inline void expectSamePat(PatRec **pa, PatRec **pb) {
  const PatRec *a = *pa, *b = *pb;
  EXPECT_STREQ(a->name, b->name);
  EXPECT_EQ(a->attrs, b->attrs);
  EXPECT_EQ(a->seamMode, b->seamMode);
  /* The shared seam bit is masked out, so the two patterns may differ in it. */
  EXPECT_EQ(a->upkeep & ~kUpkeepSharedSeam, b->upkeep & ~kUpkeepSharedSeam);
  EXPECT_EQ(a->options, b->options);
  EXPECT_EQ(memcmp(&a->pendingOffset, &b->pendingOffset, sizeof(DPoint)), 0);
  EXPECT_EQ(a->rotCos, b->rotCos);
  EXPECT_EQ(a->rotSin, b->rotSin);
  for (auto [x, y] : {std::pair{a->grainStart, b->grainStart}, {a->grainEnd, b->grainEnd},
                      {a->grainArrow, b->grainArrow}}) {
    EXPECT_EQ(x.x, y.x);
    EXPECT_EQ(x.y, y.y);
  }
  EXPECT_EQ(a->modTime, b->modTime);
  EXPECT_EQ(a->createTime, b->createTime);
  EXPECT_EQ(a->colorIndex, b->colorIndex);
  EXPECT_EQ(memcmp(&a->color, &b->color, sizeof(RGBColor)), 0);
  EXPECT_EQ(a->shrinkAlong, b->shrinkAlong);
  EXPECT_EQ(a->shrinkAcross, b->shrinkAcross);
  EXPECT_EQ(memcmp(a->sizeList->sizeFlags, b->sizeList->sizeFlags, kMaxSizes), 0);
  expectSameRing(a->outline, b->outline, true);
  expectSameRing(a->cutLine, b->cutLine, true);
  expectSameRing(a->innerPoints, b->innerPoints, false);
  EXPECT_EQ(posIn(a->refPoint, a->innerPoints), posIn(b->refPoint, b->innerPoints));
  ASSERT_EQ(patHasSplit(pa), patHasSplit(pb));
  if (patHasSplit(pa)) {
    const SplitRec *s = a->split, *t = b->split;
    EXPECT_EQ(s->startParam, t->startParam);
    EXPECT_EQ(s->endParam, t->endParam);
    EXPECT_EQ(posIn(s->startEdge->start, a->outline), posIn(t->startEdge->start, b->outline));
    EXPECT_EQ(posIn(s->endEdge->start, a->outline), posIn(t->endEdge->start, b->outline));
    ASSERT_EQ(countVertices(s->ring), countVertices(t->ring));
    const VertexRec *v = s->ring, *w = t->ring;
    for (long i = 0; i < countVertices(s->ring); i++, v = v->next, w = w->next) {
      expectSameVertex(v, w);
      /* The outgoing edge of the last split vertex is left out: three points have two edges
         between them, and the third would merely close the ring. */
      if (i + 1 < countVertices(s->ring)) expectSameEdge(v->outEdge, w->outEdge);
    }
  }
  const DimRec *d = a->dims, *e = b->dims;
  for (; d != nullptr && e != nullptr; d = d->next, e = e->next) {
    EXPECT_STREQ(d->label, e->label);
    EXPECT_EQ(d->dimCode, e->dimCode);
    EXPECT_EQ(d->dimValue, e->dimValue);
    EXPECT_EQ(d->vertex1->kind, e->vertex1->kind);
    EXPECT_EQ(d->vertex2->kind, e->vertex2->kind);
    /* The vertex kind picks the ring to count in, 3 for an inner point and 1 otherwise. The kinds
       were compared just above, so the two positions mean the same. */
    EXPECT_EQ(getNodeIndexInRing(d->vertex1, d->vertex1->kind == kVertexInner ? 3 : 1),
              getNodeIndexInRing(e->vertex1, e->vertex1->kind == kVertexInner ? 3 : 1));
    EXPECT_EQ(getNodeIndexInRing(d->vertex2, d->vertex2->kind == kVertexInner ? 3 : 1),
              getNodeIndexInRing(e->vertex2, e->vertex2->kind == kVertexInner ? 3 : 1));
  }
  EXPECT_TRUE(d == nullptr && e == nullptr) << "as many dimensions";
  /* Darts of the outline are placed by outline vertices and cut darts by cut line vertices, so
     ring picks the matching one. The tips of both are looked up among the inner points. */
  for (auto [da, db, ring] : {std::tuple{a->darts, b->darts, 0}, {a->cutDarts, b->cutDarts, 1}}) {
    const VertexRec *oa = ring ? a->cutLine : a->outline, *ob = ring ? b->cutLine : b->outline;
    for (; da != nullptr && db != nullptr; da = da->next, db = db->next) {
      EXPECT_EQ(da->flags, db->flags);
      EXPECT_EQ(posIn(da->tip, a->innerPoints), posIn(db->tip, b->innerPoints));
      EXPECT_EQ(posIn(da->mid, oa), posIn(db->mid, ob));
      EXPECT_EQ(posIn(da->legStart, oa), posIn(db->legStart, ob));
      EXPECT_EQ(posIn(da->legEnd, oa), posIn(db->legEnd, ob));
    }
    EXPECT_TRUE(da == nullptr && db == nullptr) << "as many darts";
  }
  EXPECT_EQ(a->parent == nullptr, b->parent == nullptr);
  if (a->parent && b->parent) {
    EXPECT_EQ((*a->parent)->id, (*b->parent)->id);
  }
  EXPECT_EQ(a->groupNext == nullptr, b->groupNext == nullptr);
  if (a->groupNext && b->groupNext) {
    EXPECT_EQ((*a->groupNext)->id, (*b->groupNext)->id);
  }
}

#endif
