/*
 * patattrs_test.cpp: pattern names and prefixes, time-stamp texts, the deferred graded
 * rebuild mark, the import information block and the mirror line with its tidying.
 */
#include "docfixture.h"

#include <string.h>

#include <string>

#include "geometry/edge.h"
#include "geometry/tests/splinetest.h"
#include "geometry/vertex.h"
#include "patmodel/mirrorline.h"
#include "patmodel/patattrs.h"
#include "patmodel/ringutil.h"
#include "patmodel/split.h"
#include "platform/base/tests/alloc_sweep.h"
#include "platform/toolbox/pstrings.h"
#include "services/util/chartables.h"

class PatAttrsTest : public DocTest {
 protected:
  static VertexRec *vtx(PatRec **p, int i) { return getNthNode((*p)->outline, i); }
  static void mark(PatRec **p, std::initializer_list<int> idx) {
    for (int i : idx) vtx(p, i)->flags2 |= kVFlag2MirrorEnd;
  }
  static std::string marks(PatRec **p) {
    std::string s;
    VertexRec *v = (*p)->outline;
    do {
      s += (v->flags2 & kVFlag2MirrorEnd) ? '1' : '0';
      v = v->next;
    } while (v != (*p)->outline);
    return s;
  }
};

TEST_F(PatAttrsTest, NamePrefixes) {
  struct Case {
    const char *name, *prefix;
    int skip, want;
    const char *after;
  } strips[] = {
      {"FRONT_Sleeve", "FRONT", 1, 1, "Sleeve"},
      {"FRONT_Sleeve", "FRONT", 0, 1, "_Sleeve"},
      {"FRONT", "FRONT", 1, 1, ""},           /* nothing to skip past the end */
      {"FRON", "FRONT", 1, 0, "FRON"},
      {"Back_FRONT", "FRONT", 1, 0, "Back_FRONT"},
      {"front_x", "FRONT", 1, 0, "front_x"},  /* bytes compare: case matters */
      {"abc", "", 1, 1, "bc"},
  };
  PatRec **p = square();
  for (const Case &k : strips) {
    ASSERT_EQ(setPatName(p, k.name), 1);
    EXPECT_EQ(updatePatName(p, k.prefix, k.skip), k.want) << k.name << " " << k.prefix;
    EXPECT_STREQ((*p)->name, k.after) << k.name << " " << k.prefix;
  }
  struct PCase {
    const char *name, *prefix, *after;
  } prefixes[] = {{"Sleeve", "FRONT_", "FRONT_Sleeve"}, {"", "A", "A"}, {"Sleeve", "", "Sleeve"}};
  for (const PCase &k : prefixes) {
    ASSERT_EQ(setPatName(p, k.name), 1);
    EXPECT_EQ(addPatNamePrefix(p, k.prefix), 1);
    EXPECT_STREQ((*p)->name, k.after);
  }
  /* A combination longer than a name can be is cut at the limit, the prefix kept whole. */
  std::string longName(250, 'n'), prefix(10, 'p');
  ASSERT_EQ(setPatName(p, longName.c_str()), 1);
  EXPECT_EQ(addPatNamePrefix(p, prefix.c_str()), 1);
  EXPECT_EQ(strlen((*p)->name), (size_t)kPatNameMax);
  EXPECT_EQ(std::string((*p)->name).substr(0, 11), prefix + "n");
  /* Refusals and failures keep the old name. */
  ASSERT_EQ(setPatName(p, "Keep"), 1);
  EXPECT_EQ(setPatName(p, nullptr), 0);
  EXPECT_EQ(setPatName(nullptr, "x"), 0);
  for (auto op : {+[](PatRec **q) { return setPatName(q, "New"); },
                  +[](PatRec **q) { return addPatNamePrefix(q, "P_"); },
                  +[](PatRec **q) { return updatePatName(q, "Ke", 0); }}) {
    tbMemFailAfter(1, 0);
    EXPECT_EQ(op(p), 0);
    tbMemFailAfter(0, 0);
    EXPECT_STREQ((*p)->name, "Keep");
    gMemFailed = 0;
  }
}

/* The stamps as the short date and the time with seconds, translated to the file's
   character set. */
TEST_F(PatAttrsTest, TimeStampTexts) {
  PatRec **p = square();
  (*p)->createTime = 3880191845u;  /* 2026-12-15 15:04:05 */
  (*p)->modTime = 3003091199u;     /* 1999-02-28 23:59:59 */
  Str255 date, time;
  char cDate[256], cTime[256];
  getPatCreatedText(p, date, time);
  CopyPascalStringToC(date, cDate);
  CopyPascalStringToC(time, cTime);
  EXPECT_STREQ(cDate, "2026-12-15");
  EXPECT_STREQ(cTime, "15:04:05");
  getPatModifiedText(p, date, time);
  CopyPascalStringToC(date, cDate);
  CopyPascalStringToC(time, cTime);
  EXPECT_STREQ(cDate, "1999-02-28");
  EXPECT_STREQ(cTime, "23:59:59");
  /* With translation on, the outgoing table applies. */
  unsigned char saved[256];
  memcpy(saved, gCharTableOut, 256);
  unsigned char savedOn = gTranslateChars;
  for (int i = 0; i < 256; i++) gCharTableOut[i] = (unsigned char)i;
  gCharTableOut['-'] = '.';
  gCharTableOut[':'] = 'h';
  gTranslateChars = 1;
  getPatCreatedText(p, date, time);
  gTranslateChars = savedOn;
  memcpy(gCharTableOut, saved, 256);
  CopyPascalStringToC(date, cDate);
  CopyPascalStringToC(time, cTime);
  EXPECT_STREQ(cDate, "2026.12.15");
  EXPECT_STREQ(cTime, "15h04h05");
}

TEST_F(PatAttrsTest, GradedStaleMarkAndInfoBlock) {
  PatRec **p = square();
  EXPECT_EQ(rebuildGradedIfStale(p), 0);
  markGradedStaleIfGraded(p);
  EXPECT_EQ((*p)->seamMode & kSeamCmdMark, 0);  /* no graded outlines */
  markGradedStale(p);
  EXPECT_NE((*p)->seamMode & kSeamCmdMark, 0);
  EXPECT_EQ((*p)->status & kStatusGradedStale, 0);  /* a different bit */
  EXPECT_EQ(rebuildGradedIfStale(p), 1);
  EXPECT_EQ((*p)->seamMode & kSeamCmdMark, 0);
  markGradedStale(p);
  clearGradedStale(p);
  EXPECT_EQ((*p)->seamMode & kSeamCmdMark, 0);

  EXPECT_EQ(getPatFrameFlag(p), 0);
  EXPECT_EQ(setPatFrameFlag(p, 1), 1);
  EXPECT_EQ(setPatInnerLevel(p, 2), 1);
  EXPECT_EQ(setPatInfoRelatedId(p, 7), 1);
  PatInfoBlock *info = (*p)->importInfo;
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(getPatFrameFlag(p), 1);
  EXPECT_EQ(info->containment, 2);
  EXPECT_EQ(info->relatedId, 7);
  /* Texts and blocks are the block's own: disposing frees them (the fixture counts). */
  info->texts[0] = NewPtr(8);
  info->texts[5] = NewPtr(3);
  info->blocks[3] = NewPtr(40);
  disposePatInfoBlock(p);
  EXPECT_EQ((*p)->importInfo, nullptr);
  disposePatInfoBlock(p);  /* nothing left: nothing happens */
  tbMemFailAfter(1, 0);
  EXPECT_EQ(setPatFrameFlag(p, 1), 0);
  tbMemFailAfter(0, 0);
  EXPECT_EQ((*p)->importInfo, nullptr);
  gMemFailed = 0;
  /* A pattern disposed with its block frees it. */
  EXPECT_EQ(setPatFrameFlag(p, 1), 1);
  (*p)->importInfo->texts[1] = NewPtr(5);
}

/* Finding the line: stray marks go; with fix, marks off the line go and a collinear run of
   marked vertices collapses into one edge. */
TEST_F(PatAttrsTest, MirrorLineFindingAndTidying) {
  /* 0:(0,0) 1:(10,0) 2:(20,0) 3:(30,0) 4:(30,20) 5:(0,20) */
  std::vector<DPoint> ring = {{0, 0}, {10, 0}, {20, 0}, {30, 0}, {30, 20}, {0, 20}};
  struct Case {
    const char *what;
    std::initializer_list<int> marked;
    int fix, want;
    const char *marksAfter;
    long vertsAfter;
    DPoint a, b;
  } cases[] = {
      {"one stray mark", {2}, 0, 0, "000000", 6, {}, {}},
      {"two marks not neighbours", {1, 4}, 1, 0, "000000", 6, {}, {}},
      {"a plain line", {1, 2}, 1, 1, "011000", 6, {10, 0}, {20, 0}},
      {"a plain line, far mark left without fix", {1, 2, 5}, 0, 1, "011001", 6, {10, 0}, {20, 0}},
      {"a far mark cleared by fix", {1, 2, 5}, 1, 1, "011000", 6, {10, 0}, {20, 0}},
      {"three collinear marks collapse", {1, 2, 3}, 1, 1, "01100", 5, {10, 0}, {30, 0}},
      {"four collinear marks collapse", {0, 1, 2, 3}, 1, 1, "1100", 4, {0, 0}, {30, 0}},
      {"three collinear, no fix", {1, 2, 3}, 0, 1, "011100", 6, {10, 0}, {20, 0}},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    PatRec **p = addPat(ring);
    mark(p, k.marked);
    VertexRec *a = nullptr, *b = nullptr;
    EXPECT_EQ(getPatMirrorLine(p, &a, &b, k.fix), k.want);
    EXPECT_EQ(countVertices((*p)->outline), k.vertsAfter);
    std::string m = marks(p);
    /* Compare from the outline's start, which a removal may have moved back. */
    EXPECT_EQ(m, k.marksAfter);
    if (k.want) {
      EXPECT_TRUE(equalDPt(a->pos, k.a)) << a->pos.x << "," << a->pos.y;
      EXPECT_TRUE(equalDPt(b->pos, k.b)) << b->pos.x << "," << b->pos.y;
      EXPECT_EQ(a->next, k.fix && k.vertsAfter < 6 ? b : a->next);
      double la, lb, lc;
      ASSERT_EQ(getPatMirrorLineEq(p, &la, &lb, &lc, 0), 1);
      EXPECT_NEAR(la * k.a.x + lb * k.a.y + lc, 0, 1e-12);
      EXPECT_NEAR(la * k.b.x + lb * k.b.y + lc, 0, 1e-12);
    }
    EXPECT_TRUE(checkPatDoc(gCurPatDoc));
  }
}

/* Setting a line: a spline edge is refused untouched; a straight one becomes the only line,
   loses its seam widths and the corner attributes of its ends. */
TEST_F(PatAttrsTest, SettingTheMirrorLine) {
  PatRec **p = addPat({{0, 0}, {10, 0}, {20, 0}, {20, 20}, {0, 20}});
  mark(p, {3, 4});
  EdgeRec *curved = vtx(p, 1)->outEdge;
  curved->curveType = kCurveSpline;
  curved->spline = fitNodes({makeDPt(10, 0), makeDPt(15, -2), makeDPt(20, 0)});
  EXPECT_EQ(setMirrorLineEdge(curved), 0);
  EXPECT_EQ(marks(p), "00011");
  EdgeRec *e = vtx(p, 0)->outEdge;
  e->seamWidth = e->ringSeamWidth = 1.5;
  vtx(p, 0)->cornerType = 3;
  vtx(p, 1)->cornerLength = 2;
  e->flags |= kEFlagReverseMark;
  EXPECT_EQ(setMirrorLineEdge(e), 1);
  EXPECT_EQ(marks(p), "11000");
  EXPECT_EQ(e->seamWidth, 0.0);
  EXPECT_EQ(e->ringSeamWidth, 0.0);
  EXPECT_EQ(vtx(p, 0)->cornerType, 0);
  EXPECT_EQ(vtx(p, 1)->cornerLength, 0.0);
  EXPECT_EQ(e->flags & kEFlagReverseMark, 0);
  VertexRec *a, *b;
  ASSERT_EQ(getPatMirrorLine(p, &a, &b, 1), 1);
  EXPECT_EQ(a, vtx(p, 0));
  EXPECT_EQ(b, vtx(p, 1));
  EXPECT_EQ(clearMirrorMarks(p), 1);
  EXPECT_EQ(marks(p), "00000");
  EXPECT_EQ(clearMirrorMarks(p), 0);
}

/* The split line's ends take the marks when they stand on the mirror line. */
TEST_F(PatAttrsTest, SplitEndsOnTheMirrorLine) {
  /* 0:(0,0) 1:(10,0) 2:(20,0) 3:(20,20) 4:(10,20) 5:(0,20); split 1 -> 4 */
  struct Case {
    const char *what;
    std::initializer_list<int> marked;
    int want;
    const char *after;
    int firstMarked, lastMarked;
  } cases[] = {
      {"line through the split's start", {0, 1, 2}, 1, "111000", 1, 0},
      {"line through the split's end", {3, 4, 5}, 1, "000111", 0, 1},
      {"line beside the split", {2, 3}, 0, "001100", 0, 0},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    PatRec **p = addPat({{0, 0}, {10, 0}, {20, 0}, {20, 20}, {10, 20}, {0, 20}});
    Handle h = newPtsHandle({{10, 0}, {10, 10}, {10, 20}});
    VertexRec *ring = makeBoundFromPts(p, 3, h);
    DisposeHandle(h);
    ASSERT_EQ(attachPatSplit(ring, vtx(p, 1)->outEdge, vtx(p, 4)->outEdge, 0.0, 0.0), 1);
    mark(p, k.marked);
    vtx(p, 1)->flags2 &= (uint16_t)~kVFlag2MirrorEnd;  /* the split's ends start unmarked */
    vtx(p, 4)->flags2 &= (uint16_t)~kVFlag2MirrorEnd;
    EXPECT_EQ(markSplitOnMirrorLine(p), k.want);
    EXPECT_EQ(marks(p), k.after);
    EXPECT_EQ((ring->flags2 & kVFlag2MirrorEnd) != 0, k.firstMarked != 0);
    EXPECT_EQ((ring->prev->flags2 & kVFlag2MirrorEnd) != 0, k.lastMarked != 0);
    EXPECT_EQ(clearSplitMirrorMarks(p), k.want);
    EXPECT_EQ(ring->flags2 & kVFlag2MirrorEnd, 0);
  }
}
