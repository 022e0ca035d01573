/*
 * patrecord_test.cpp: the pattern record: round trips of every kind of content, older
 * versions, damaged and truncated records, failed writes; the annotation record.
 */
#include "storage/patfile/patrecord.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "patmodel/altsets.h"
#include "patmodel/imageobj.h"
#include "patmodel/mirrorline.h"
#include "patmodel/outlinerun.h"
#include "patmodel/ringutil.h"
#include "patmodel/patsizes.h"
#include "patrecfixture.h"
#include "platform/toolbox/files.h"
#include "platform/toolbox/pstrings.h"
#include "services/util/program.h"
#include "storage/files/docfiles.h"
#include "storage/files/docstream.h"
#include "storage/files/grulerec.h"
#include "storage/files/primitives.h"
#include "storage/patfile/patedges.h"

/* A version-3005 record (defined below). */
Bytes oldTriangle();

namespace {

namespace fs = std::filesystem;

/* A memory stream whose nth write fails with an I/O error (0: none fails). */
struct FailingStream {
  Bytes data;
  long pos = 0;
  // Counts attempts, the failing one included. The count is 1 at the first write, so a failAt of 0
  // is never met.
  long writes = 0;
  long failAt = 0;
};

// A read past the end hands over what is left and reports eofErr with the shorter count. With 10
// bytes, position 6 and 8 asked for, it gives 4.
OSErr fsRead(void *ctx, long *count, void *buf) {
  auto *s = static_cast<FailingStream *>(ctx);
  long n = std::min(*count, (long)s->data.size() - s->pos);
  memcpy(buf, s->data.data() + s->pos, (size_t)n);
  s->pos += n;
  OSErr err = n < *count ? eofErr : noErr;
  *count = n;
  return err;
}
OSErr fsWrite(void *ctx, long *count, const void *buf) {
  auto *s = static_cast<FailingStream *>(ctx);
  // The failing write stores nothing and leaves the position alone. Later writes succeed again, so
  // a writer that ignored the error would go on and finish.
  if (++s->writes == s->failAt) {
    *count = 0;
    return ioErr;
  }
  // The buffer grows just when a write reaches beyond its end. Going back to overwrite earlier
  // bytes keeps what follows them.
  if ((long)s->data.size() < s->pos + *count) s->data.resize((size_t)(s->pos + *count));
  memcpy(s->data.data() + s->pos, buf, (size_t)*count);
  s->pos += *count;
  return noErr;
}
OSErr fsGetPos(void *ctx, long *pos) {
  *pos = static_cast<FailingStream *>(ctx)->pos;
  return noErr;
}
OSErr fsSetPos(void *ctx, long pos) {
  static_cast<FailingStream *>(ctx)->pos = pos;
  return noErr;
}
OSErr fsGetEOF(void *ctx, long *eof) {
  *eof = (long)static_cast<FailingStream *>(ctx)->data.size();
  return noErr;
}
OSErr fsSetEOF(void *ctx, long eof) {
  static_cast<FailingStream *>(ctx)->data.resize((size_t)eof);
  return noErr;
}
OSErr fsClose(void *) { return noErr; }

/* writePat into a stream whose nth write fails: its result, and the writes it made. */
int writeFailingAt(PatRec **pat, long nth, long *writes) {
  // With nth 0 no write fails and *writes tells how many the record takes. Callers use that number
  // as the bound of a loop that fails each one in turn.
  FailingStream s;
  s.failAt = nth;
  // The entries are matched by position: read, write, the two position calls, the two end-of-file
  // calls, close, and last the context that every call above except fsClose casts back to
  // FailingStream.
  DocStreamRec table = {fsRead, fsWrite, fsGetPos, fsSetPos, fsGetEOF, fsSetEOF, fsClose, &s};
  short ref = docStreamAttach(&table);
  EXPECT_NE(ref, 0);
  Boolean skip;
  int ok = writePat(pat, ref, &skip);
  // The stream has to be detached before s and table go out of scope, because both are locals of
  // this function.
  docStreamDetach(ref);
  *writes = s.writes;
  return ok;
}

class PatRecord : public PatRecordTest {
 protected:
  // Some tests change these globals, so they are put back even after a failure, before the base
  // class disposes the document and checks for leaks.
  void TearDown() override {
    gProgram = kProgramDesign;
    gMarkerSkipHiddenObjs = 0;
    gMarkerGRuleNames = 0;
    gMarkerSkipGRuleNames = 0;
    PatRecordTest::TearDown();
  }
  /* The records of the rich pattern and its linked copy; the patterns themselves are gone
     again, so that what is read cannot link to them. */
  std::vector<Bytes> richRecords() {
    PatRec **pat = richPattern(true);
    // Both records are written while the two patterns still exist and are linked. They go out in
    // list order, the parent's first.
    std::vector<Bytes> out = {record(pat), record((*pat)->next)};
    disposePatList((*gCurPatDoc)->firstPat, 0);
    (*gCurPatDoc)->firstPat = nullptr;
    return out;
  }
  /* Takes the first pattern of the current list out and disposes it. */
  static void dropFirst() {
    // The list must not be empty. The pattern's next link is cleared before disposePat, so it goes
    // alone and the rest of the list stays.
    PatRec **p = (*gCurPatDoc)->firstPat;
    (*gCurPatDoc)->firstPat = (*p)->next;
    (*p)->next = nullptr;
    disposePat(p);
  }
  /* Reads b whole or refuses it; a pattern read passes the list checks and reads back the
     same after being written again. Nothing read is kept. */
  void readWholeOrNone(const Bytes &b, const char *what, long at) {
    long before = tbMemLiveBlocks();
    PatRec **first = (*gCurPatDoc)->firstPat;
    // Damaged input is expected to raise alerts, so they are silenced during the read.
    gQuietAlerts = 1;
    // The end position is not checked, as a changed count or presence value can make a record end
    // early and still be readable.
    PatRec **got = readRecord(b, false);
    gQuietAlerts = 0;
    if (got == nullptr) {
      EXPECT_EQ((*gCurPatDoc)->firstPat, first) << what << at;
      EXPECT_EQ(gPendingLinks[kPendingCopies].count, 0) << what << at;
      EXPECT_EQ(tbMemLiveBlocks(), before) << what << at << ": a refused record leaves nothing";
      return;
    }
    // The record is read without its parent or group partner, so this clears links that cannot be
    // found before the pattern is checked and written.
    resolveLinks();
    EXPECT_TRUE(checkPatList((*gCurPatDoc)->firstPat)) << what << at;
    Bytes again = record(got);
    ASSERT_FALSE(again.empty()) << what << at;
    dropFirst();
    PatRec **back = readRecord(again);
    ASSERT_NE(back, nullptr) << what << at << ": the rewritten record reads";
    resolveLinks();
    // The measure is the first rewrite and not b, because resolving the links can change what is
    // stored. From then on, writing and reading must not alter a byte.
    EXPECT_EQ(record(back), again) << what << at;
    dropFirst();
    EXPECT_EQ(tbMemLiveBlocks(), before) << what << at;
  }
};

// Writes both patterns, reads them into a second document and compares bytes as well as fields.
// Bytes alone would miss a field that the writer and the reader both leave out.
TEST_F(PatRecord, EveryKindOfContentRoundTripsToTheSameBytesAndFields) {
  PatRec **pat = richPattern(true);
  PatRec **copy = (*pat)->next;
  Bytes rp = record(pat), rc = record(copy);
  ASSERT_FALSE(rp.empty());
  ASSERT_FALSE(rc.empty());
  EXPECT_EQ(alertLogCount(), 0);

  // The written patterns must stay alive for the comparison, so their document is set aside and a
  // second one becomes current.
  PatDoc **orig = gCurPatDoc;
  gCurPatDoc = newPatDoc();
  /* the document reader reads the last record first */
  PatRec **bc = readRecord(rc);
  ASSERT_NE(bc, nullptr);
  (*bc)->id = (*copy)->id;
  PatRec **bp = readRecord(rp);
  ASSERT_NE(bp, nullptr);
  (*bp)->id = (*pat)->id;
  (*gCurPatDoc)->nextPatId = (*orig)->nextPatId;
  EXPECT_EQ(gPendingLinks[kPendingCopies].count, 1) << "the copy waits for its parent";
  EXPECT_TRUE(gGroupIdsPending);
  resolveLinks();
  EXPECT_EQ(alertLogCount(), 0);
  EXPECT_TRUE(checkPatList((*gCurPatDoc)->firstPat));
  EXPECT_TRUE(checkPatDoc(gCurPatDoc));
  EXPECT_EQ(record(bp), rp);
  EXPECT_EQ(record(bc), rc);
  {
    SCOPED_TRACE("parent");
    expectSamePat(pat, bp);
  }
  {
    SCOPED_TRACE("copy");
    expectSamePat(copy, bc);
  }
  EXPECT_EQ((*bc)->parent, bp);
  EXPECT_EQ((*bp)->groupNext, bc);
  // The second document goes while it is current, and the first one is put back for TearDown to
  // dispose.
  disposePatDoc(gCurPatDoc);
  gCurPatDoc = orig;
}

/* A record read is finished by one refresh: a further refresh changes neither its region nor
   its grain line; it has the region the writer's pattern has, one new id and no stray
   reference point (the seam flags the reader puts back are the round trips' concern). Records before
   the grain points (3005) take the grain line measured on the outline; both roads are held to
   the same state. */
TEST_F(PatRecord, ARecordReadIsLeftAsARefreshLeavesIt) {
  // Takes a current and an old record through the same steps: read, resolve links, check, refresh
  // once more and compare.
  PatRec **pat = richPattern(false);
  ASSERT_NE((*pat)->region, nullptr);
  const Bytes rich = record(pat);
  const long richInner = countVertices((*pat)->innerPoints);
  struct Case {
    const char *what;
    long version;
    Bytes bytes;
    PatRec **writer;
    // The old record stores no inner points, so the one expected is the reference point that the
    // reader makes.
    long inner;
  } cases[] = {{"current", kCurFileVersion, rich, pat, richInner},
               {"3005", 3005, oldTriangle(), nullptr, 1}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    gReadFileVersion = c.version;
    const int32_t idBefore = (*gCurPatDoc)->nextPatId;
    PatRec **got = readRecord(c.bytes);
    ASSERT_NE(got, nullptr);
    resolveLinks();
    EXPECT_EQ((*gCurPatDoc)->nextPatId, idBefore + 1) << "one id for one record";
    EXPECT_EQ(countVertices((*got)->innerPoints), c.inner);
    ASSERT_NE((*got)->refPoint, nullptr);
    ASSERT_NE((*got)->region, nullptr);
    EXPECT_FALSE((*got)->status & kStatusRgnStale);
    if (c.writer != nullptr) {
      EXPECT_TRUE(EqualRgn((*got)->region, (*c.writer)->region));
    }

    // The region is copied before the refresh, since the refresh may rebuild the pattern's own
    // region and the comparison would then be with itself.
    RgnHandle read = NewRgn();
    CopyRgn((*got)->region, read);
    // This copies the record's fields, not the blocks they point to. The plain grain values stay
    // good after the refresh; the pointers in it must not be followed.
    const PatRec before = **got;
    ASSERT_TRUE(updatePatAfterEdit(got));
    EXPECT_TRUE(EqualRgn((*got)->region, read));
    EXPECT_EQ((*got)->grainStart.x, before.grainStart.x);
    EXPECT_EQ((*got)->grainEnd.y, before.grainEnd.y);
    EXPECT_EQ((*got)->grainArrow.x, before.grainArrow.x);
    DisposeRgn(read);
    dropFirst();
  }
}

/* An operation run once per set in the combined mode (a join) parks each node's combination and
   writes the new one into the same record. A combination read from a file must take the names
   the sets join to, however short the names it was stored with (here numbers, and one empty). */
TEST_F(PatRecord, ACombinationReadFromAFileTakesTheSetsJoinedNamesInPlace) {
  PatRec **pat = makePat({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
  (*pat)->upkeep |= kUpkeepAltSets;
  const std::string longName(kSizeNameMax, 'T');
  // Builds a rule with one size per name. A null entry leaves that size without a name.
  auto named = [](std::initializer_list<const char *> names) {
    GRuleRec **r = newGRule(0, (int32_t)names.size());
    int32_t i = 0;
    for (const char *n : names) (*r)->sizeNames[i++] = n ? dupSizeName(n, nullptr) : nullptr;
    return r;
  };
  VertexRec *v = (*pat)->outline;
  v->gRuleAlt1 = named({"Small", "Medium"});
  // The long name fills a size name completely, so joined to "Small-" it is too long and has to be
  // cut to kSizeNameMax.
  v->gRuleAlt2 = named({"Regular", longName.c_str()});
  v->gRule = named({"1", "2", nullptr, "4"});
  PatRec **back = readRecord(record(pat));
  ASSERT_NE(back, nullptr);
  resolveLinks();
  ASSERT_EQ((*(*gCurPatDoc)->state)->gradeMode, kGRuleSetCurrent);

  CombinedRuleKeep keep;
  // The order matters: the records are reserved while the current combination is in place, used
  // during the two switches and released afterwards. Going to set 1 and back makes the combination
  // anew.
  ASSERT_EQ(reserveCombinedRules(&keep, back, nullptr), 1);
  useCombinedRules(&keep);
  switchPatGradingSet(kGRuleSetCurrent, kGRuleSet1, back);
  switchPatGradingSet(kGRuleSet1, kGRuleSetCurrent, back);
  releaseCombinedRules(&keep);

  VertexRec *w = (*back)->outline;
  ASSERT_NE(w->gRuleAlt1, nullptr);
  ASSERT_NE(w->gRule, nullptr);
  // Set 1 is the outer loop and set 2 the inner: two names by two names give four, and "Small"
  // meets both names of set 2 before "Medium" starts.
  const std::string want[] = {"Small-Regular", ("Small-" + longName).substr(0, kSizeNameMax),
                              "Medium-Regular", ("Medium-" + longName).substr(0, kSizeNameMax)};
  ASSERT_EQ((*w->gRule)->sizeCount, 4);
  for (int k = 0; k < 4; k++) EXPECT_EQ(std::string((*w->gRule)->sizeNames[k]), want[k]) << k;
  dropFirst();
}

TEST_F(PatRecord, TheSplineOfFiveNodesAtResolutionSevenStoresArraysOf4_6_22_10) {
  PatRec **pat = makePat({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
  giveSpline((*pat)->outline->outEdge, 5, 7);
  Bytes b = record(pat);
  /* outline points, split 0, then the first edge: type, flags, n, resolution, fixed count */
  const long at = 4 + 4 * 16 + 4;
  // The offset is 4 + 64 + 4 = 72. The 18 bytes are four for type 4, two flag bytes, and four each
  // for the count 5, the resolution 7 and the fixed count 0, high byte first.
  EXPECT_EQ(Bytes(b.begin() + at, b.begin() + at + 18),
            (Bytes{0, 0, 0, 4, 0, 0, 0, 0, 0, 5, 0, 0, 0, 7, 0, 0, 0, 0}));
  // The 12 bytes are the three numbers just checked; then come 32 points of 16 bytes and 10 knots
  // of 8, together 604. The byte telling whether there are spline rules is therefore at 72 + 6 +
  // 604 = 682.
  const long spline = 12 + 16 * (4 + 6 + 22) + 8 * 10;
  EXPECT_EQ(b[at + 6 + spline], 0) << "no spline rules";
  dropFirst();
  PatRec **back = readRecord(b);
  ASSERT_NE(back, nullptr);
  const SplineRec *s = (*back)->outline->outEdge->spline;
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(GetHandleSize(s->nodes), 4 * 16);
  EXPECT_EQ(GetHandleSize(s->ctrlPts), 6 * 16);
  EXPECT_EQ(GetHandleSize(s->pts), 22 * 16);
  EXPECT_EQ(GetHandleSize(s->knots), 10 * 8);
  EXPECT_EQ(record(back), b);
}

TEST_F(PatRecord, RingOrdersComeBackAsWritten) {
  PatRec **pat = richPattern(false);
  Bytes b = record(pat);
  std::vector<double> inner, dims, darts;
  // The ring is walked until it comes back to its head. The loop enters without a test, which
  // needs at least one inner point; the rich pattern has its reference point and three more.
  for (VertexRec *p = (*pat)->innerPoints;;) {
    inner.push_back(p->pos.x);
    if ((p = p->next) == (*pat)->innerPoints) break;
  }
  // The x values tell the entries apart: the dimensions start at vertices 0 and 1 and give 0, 200,
  // so a reversed list would read 200, 0.
  for (DimRec *d = (*pat)->dims; d; d = d->next) dims.push_back(d->vertex1->pos.x);
  for (DartRec *d = (*pat)->darts; d; d = d->next) darts.push_back(d->tip->pos.x);
  PatRec **back = readRecord(b);
  ASSERT_NE(back, nullptr);
  std::vector<double> inner2, dims2, darts2;
  for (VertexRec *p = (*back)->innerPoints;;) {
    inner2.push_back(p->pos.x);
    if ((p = p->next) == (*back)->innerPoints) break;
  }
  for (DimRec *d = (*back)->dims; d; d = d->next) dims2.push_back(d->vertex1->pos.x);
  for (DartRec *d = (*back)->darts; d; d = d->next) darts2.push_back(d->tip->pos.x);
  EXPECT_EQ(inner2, inner);
  EXPECT_EQ(dims2, dims);
  EXPECT_EQ(darts2, darts);
  EXPECT_EQ(getNodeIndex((*back)->refPoint, (*back)->innerPoints),
            getNodeIndex((*pat)->refPoint, (*pat)->innerPoints));
}

/* The mirror (fold) marks of the outline's and the cut line's vertices come back where they
   were: the fold edge of a half, a fold with a notch vertex between its ends (marks on two
   vertices that are no neighbours), and marks on the cut line; a saved half stays a half cut on
   the fold, and only the marked vertices' outgoing edges carry the stored bit. */
TEST_F(PatRecord, MirrorMarksOfOutlineAndCutLineComeBackOnTheirVertices) {
  struct Case {
    const char *name;
    std::vector<DPoint> pts;
    std::vector<long> marked, cutMarked;
    bool line;  /* getPatMirrorLine finds one edge */
  };
  const std::vector<Case> cases = {
      {"fold edge", {{0, 0}, {200, 0}, {200, 300}, {0, 300}}, {3, 0}, {}, true},
      {"notch on the fold", {{0, 0}, {200, 0}, {200, 300}, {0, 300}, {0, 150}}, {3, 0}, {}, false},
      {"cut line too", {{0, 0}, {200, 0}, {200, 300}, {0, 300}}, {3, 0}, {0, 3}, true},
      {"no mark", {{0, 0}, {200, 0}, {200, 300}}, {}, {}, false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    PatRec **pat = makePat(c.pts);
    // Marks on vertices 3 and 0 make the left side the fold. In the notch case vertex 4 at (0,
    // 150) lies between them, so no single edge joins the marks and getPatMirrorLine is expected
    // to find none.
    for (long i : c.marked) nth((*pat)->outline, i)->flags2 |= kVFlag2MirrorEnd;
    if (!c.cutMarked.empty()) {
      Handle cp = pointsHandle({{0, -10}, {210, -10}, {210, 310}, {0, 310}});
      (*pat)->cutLine = makeBoundFromPts(pat, 4, cp);
      DisposeHandle(cp);
      for (long i : c.cutMarked) nth((*pat)->cutLine, i)->flags2 |= kVFlag2MirrorEnd;
    }
    const Bytes b = record(pat);
    ASSERT_FALSE(b.empty());
    PatRec **back = readRecord(b);
    ASSERT_NE(back, nullptr);
    for (int ring = 0; ring < 2; ring++) {
      const VertexRec *first = ring ? (*back)->cutLine : (*back)->outline;
      const std::vector<long> &want = ring ? c.cutMarked : c.marked;
      if (first == nullptr) {
        EXPECT_TRUE(want.empty());
        continue;
      }
      std::vector<long> got;
      const VertexRec *v = first;
      // The test on i lets the walk pass its starting vertex once; after that, coming back to
      // first ends it.
      for (long i = 0; i == 0 || v != first; i++, v = v->next) {
        if (v->flags2 & kVFlag2MirrorEnd) got.push_back(i);
        EXPECT_EQ(v->outEdge->flags & kStoredEdgeMirrorStart, 0) << "no edge keeps the stored bit";
      }
      // The cases list marks in fold order, such as 3, 0, while the walk finds them in ascending
      // order.
      std::vector<long> sorted = want;
      std::sort(sorted.begin(), sorted.end());
      EXPECT_EQ(got, sorted) << (ring ? "cut line" : "outline");
    }
    EXPECT_EQ(record(back), b) << "written again, the same record";
    VertexRec *a = nullptr, *e = nullptr;
    EXPECT_EQ(getPatMirrorLine(back, &a, &e, 0), c.line ? 1 : 0);
    // The list holds the pattern read and, behind it, the one written. Both go, so that the next
    // case starts with an empty list.
    dropFirst();
    dropFirst();
  }
}

/* The marks of the second flag word that the record keeps (second point, fold-mirrored inner
   point, inner point types) come back on their vertices, the same record written again; marks
   of a command's own work are not kept; a vertex without marks keeps its 16-bit value as it
   was (design's -1, marker's numbers). */
TEST_F(PatRecord, SecondFlagWordMarksComeBackOnTheirVertices) {
  // The last case shows that a mark and the 16-bit number cannot both be kept: 5 goes in with a
  // mark, the mark comes back, and the number reads as -1.
  struct Case {
    const char *name;
    bool inner;         /* on the first inner point, else on outline vertex 2 */
    uint16_t flags2;    /* set before writing */
    uint16_t back;      /* what reads back of kept marks */
    int16_t auxShort;   /* set before writing */
    int16_t auxBack;
  };
  const uint16_t kept =
      (uint16_t)kVFlag2FoldMirrored | (uint16_t)kVFlag2StartMark | kVFlag2PointType2 | kVFlag2PointType3;
  const Case cases[] = {
      {"second point", false, kVFlag2StartMark, kVFlag2StartMark, -1, -1},
      {"point type 2", true, kVFlag2PointType2, kVFlag2PointType2, -1, -1},
      {"point type 3, mirrored by a fold", true, kVFlag2PointType3 | (uint16_t)kVFlag2FoldMirrored,
       kVFlag2PointType3 | (uint16_t)kVFlag2FoldMirrored, -1, -1},
      {"marks of a command's own work", false, kVFlag2SeamMade | 0x0100u, 0, -1, -1},
      {"marker's number", false, 0, 0, 5, 5},
      {"a mark over a number", true, kVFlag2PointType2, kVFlag2PointType2, 5, -1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    PatRec **pat = makePat({{0, 0}, {200, 0}, {200, 300}, {0, 300}});
    VertexRec *inner = addPatPoint(50, 60, pat);
    ASSERT_NE(inner, nullptr);
    VertexRec *v = c.inner ? inner : nth((*pat)->outline, 2);
    // The marks are added to what the vertex already has, so flags given by addPatPoint or makePat
    // stay.
    v->flags2 |= c.flags2;
    v->auxShort = c.auxShort;
    const Bytes b = record(pat);
    ASSERT_FALSE(b.empty());
    PatRec **back = readRecord(b);
    ASSERT_NE(back, nullptr);
    VertexRec *w = nullptr;
    if (c.inner) {
      // The inner ring also holds the reference point, so the point is found by its coordinates.
      // The step yields null on returning to the head, which ends the search.
      for (VertexRec *q = (*back)->innerPoints; q && !w; q = q->next == (*back)->innerPoints ? nullptr : q->next)
        if (q->pos.x == 50 && q->pos.y == 60) w = q;
    } else {
      w = nth((*back)->outline, 2);
    }
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->flags2 & kept, c.back);
    EXPECT_EQ(w->auxShort, c.auxBack);
    /* No other vertex gained a mark. */
    for (VertexRec *q = (*back)->outline; q; q = q->next == (*back)->outline ? nullptr : q->next)
      if (q != w) {
        EXPECT_EQ(q->flags2 & kept, 0);
      }
    // This holds for the case that turned 5 into -1 too, so the loss happens at the first write
    // and the record does not change again.
    EXPECT_EQ(record(back), b) << "written again, the same record";
    dropFirst();
    dropFirst();
  }
}

TEST_F(PatRecord, ADeletedSplitAndDeletedInnerPointsAreLeftOut) {
  PatRec **pat = richPattern(false);
  PatRec **plain = makePat({{0, 0}, {200, 0}, {200, 100}, {200, 200}, {100, 200}, {0, 200}});
  Bytes withSplit = record(pat);
  (*pat)->split->ring->flags |= kVFlagHidden;
  Bytes hidden = record(pat);
  EXPECT_LT(hidden.size(), withSplit.size());
  // Four bytes of point count and six points of 16 bytes put the split's presence number at offset
  // 100.
  EXPECT_EQ(Bytes(hidden.begin() + 4 + 6 * 16, hidden.begin() + 4 + 6 * 16 + 4), (Bytes{0, 0, 0, 0}))
      << "present 0";
  // The split is taken out of the pattern but not freed, so the test owns it until disposePatSplit
  // below. The outline keeps no split, just the marks set in the loop.
  SplitRec *split = (*pat)->split;
  (*pat)->split = nullptr;
  for (VertexRec *v = (*pat)->outline;;) {  /* marks of a split that is gone are dropped */
    v->flags |= kVFlagSplitLine;
    v->outEdge->flags |= kEFlagSplitLine;
    if ((v = v->next) == (*pat)->outline) break;
  }
  EXPECT_EQ(record(pat), hidden) << "stored as a pattern without split";
  // Writing changes the pattern here: the stale marks are cleared on the pattern itself and not
  // merely left out of the record.
  EXPECT_EQ((*pat)->outline->flags & kVFlagSplitLine, 0);
  EXPECT_EQ((*pat)->outline->outEdge->flags & kEFlagSplitLine, 0);
  disposePatSplit(split);
  /* a deleted inner point is not stored; the reference point's position skips it */
  VertexRec *del = (*pat)->innerPoints;  /* the last one added */
  del->flags |= kVFlagHidden;
  Bytes noPoint = record(pat);
  PatRec **back = readRecord(noPoint);
  ASSERT_NE(back, nullptr);
  // The hidden point still counts in the pattern that was written, so the one read has one fewer.
  EXPECT_EQ(countVertices((*back)->innerPoints), countVertices((*pat)->innerPoints) - 1);
  EXPECT_EQ((*(*back)->refPoint).pos.x, (*(*pat)->refPoint).pos.x);
  (void)plain;
}

}  // namespace

/* A version-3005 record built field by field: a triangle with no later fields. */
Bytes oldTriangle() {
  // Numbers are stored high byte first: l(3) adds 0, 0, 0, 3, and d adds the eight bytes of the
  // double's bit pattern. The whole record comes to 207 bytes.
  Bytes b;
  auto l = [&b](int32_t v) {
    for (int s = 24; s >= 0; s -= 8) b.push_back((unsigned char)((uint32_t)v >> s));
  };
  auto d = [&b](double v) {
    uint64_t u;
    memcpy(&u, &v, 8);
    for (int s = 56; s >= 0; s -= 8) b.push_back((unsigned char)(u >> s));
  };
  l(3);
  for (DPoint p : {DPoint{0, 0}, DPoint{100, 0}, DPoint{0, 100}}) {
    d(p.x);
    d(p.y);
  }
  l(0);                                   /* no split */
  for (int i = 0; i < 3; i++) {           /* edges: straight, two widths */
    l(1);
    d(0);
    d(0);
  }
  for (int i = 0; i < 3; i++) l(1);       /* vertices: kind only */
  d(0), d(0), d(1), d(0);                 /* transformation */
  for (int i = 0; i < 3; i++) l(0);       /* one slot each */
  // The name is a length byte and three letters, followed by a zero byte.
  b.insert(b.end(), {3, 'O', 'l', 'd', 0});
  l(0);                                   /* no reference point */
  l(0);                                   /* no inner points */
  b.push_back(0);                         /* flags 0, 1 */
  b.push_back(0);
  l(0), l(0), l(0);                       /* dimensions, darts, extensions */
  l(0), l(0);                             /* attachment lists */
  return b;
}

namespace {

TEST_F(PatRecord, AVersion3005RecordGetsItsDefaults) {
  // The version has to be set before the read, because the record itself does not carry it.
  gReadFileVersion = 3005;
  Bytes b = oldTriangle();
  PatRec **pat = readRecord(b);
  ASSERT_NE(pat, nullptr);
  EXPECT_STREQ((*pat)->name, "Old");
  EXPECT_EQ((*pat)->colorIndex, -1);
  EXPECT_EQ((*pat)->sizeList->count, 0);
  for (int i = 0; i < kMaxSizes; i++) EXPECT_EQ((*pat)->sizeList->sizeFlags[i], 0);
  ASSERT_NE((*pat)->refPoint, nullptr) << "position 0 gives a new reference point";
  // The record has neither a reference point nor inner points, so the position can come only from
  // the reader's default.
  EXPECT_EQ((*pat)->refPoint->pos.x, kRefPointPos);
  EXPECT_EQ((*pat)->modTime, 0u) << "a document never saved has no file date";
  EXPECT_FALSE((*pat)->upkeep & kUpkeepHasSeam) << "no seam widths";
  // (0,0), (100,0), (0,100) is already counter-clockwise, so the points need no turning round.
  EXPECT_TRUE(isPatCcw(pat));
  EXPECT_TRUE(checkPatList((*gCurPatDoc)->firstPat));
  /* every prefix of the old record is refused too */
  for (size_t n = 0; n < b.size(); n++) readWholeOrNone(Bytes(b.begin(), b.begin() + (long)n), "3005 prefix ", (long)n);
}

TEST_F(PatRecord, MalformedPresenceValuesRefuseTheWholeRecordWithTheirMessages) {
  PatRec **pat = makePat({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
  giveSpline((*pat)->outline->outEdge, 5, 7);
  Handle a = newSplineGRuleArray((*pat)->outline->outEdge->spline);
  setSplineGRules((*pat)->outline->outEdge, a);
  (*pat)->outline->next->gRule = testRule(0, 3, 1);
  Bytes good = record(pat);
  dropFirst();
  // This is 72, and the next line gives 682: the edge's type and flags, three numbers, 32 points
  // and 10 knots lie between.
  const long edge0 = 4 + 4 * 16 + 4;
  const long rules = edge0 + 6 + 12 + 16 * (4 + 6 + 22) + 8 * 10;
  struct Case {
    long at;
    unsigned char value;
    const char *message;
  };
  // 682 + 1 + 2 + 16 + 66 = 767. The 16 are the spline edge's two widths; each straight edge takes
  // 22 bytes, four for the type, two for the flags and 16 for the widths.
  const long vertices = rules + 1 + 2 + 16 + 3 * 22;  /* presence, two empty places, 3 edges */
  // 767 + 228 + 32 = 1027: four vertices of 57 bytes and four doubles come before the first rule
  // slot.
  const long slots = vertices + 4 * 57 + 32;
  // Offsets ending in + 3 hit the low byte of a four-byte number, turning a presence into 2 or an
  // edge type into 3. The 0x7F lands in the high byte of a double, which makes it larger than 10
  // to the 300th but still finite.
  for (Case c : {Case{rules + 1, 2, "ReadSplineGRules Failed"},
                 Case{4 + 4 * 16 + 3, 2, "ReadSplit Failed"},
                 Case{edge0 + 3, 3, "ReadEdgeData Failed: Unknown curve type"},
                 Case{slots + 3, 2, "ReadAllGRules Failed"},
                 Case{vertices + 4 + 2 + 12, 0x7F, "Damaged pattern: corner treatment"},
                 Case{4, 0x7F, "Damaged pattern: a coordinate out of range"}}) {
    Bytes b = good;
    ASSERT_LT(c.at, (long)b.size());
    b[c.at] = c.value;
    alertLogClear();
    EXPECT_EQ(readRecord(b), nullptr) << c.message;
    EXPECT_EQ((*gCurPatDoc)->firstPat, nullptr) << c.message << ": no pattern";
    bool shown = false;
    for (long i = 0; i < alertLogCount(); i++) {
      AlertLogRec rec;
      alertLogGet(i, &rec);
      // An alert's text begins with a length byte, so the comparison starts one further on. It
      // covers the length of the expected message, and the alert may go on after it.
      shown |= memcmp(rec.text + 1, c.message, strlen(c.message)) == 0;
    }
    EXPECT_TRUE(shown) << c.message;
  }
  EXPECT_NE(readRecord(good), nullptr) << "the offsets above are those of the record";
}

TEST_F(PatRecord, EveryTruncatedPrefixIsRefusedWithAMessageAndLeavesNothing) {
  PatRec **pat = richPattern(true);
  for (PatRec **p : {pat, (*pat)->next}) {
    Bytes b = record(p);
    // Covers each length from the empty record to one byte short of the whole, so the reader is
    // stopped inside every field in turn.
    for (size_t n = 0; n < b.size(); n++) {
      // Emptied on each round, so the count checked below belongs to this prefix and not to an
      // earlier one.
      alertLogClear();
      long before = tbMemLiveBlocks();
      PatRec **first = (*gCurPatDoc)->firstPat;
      int32_t nextId = (*gCurPatDoc)->nextPatId;
      EXPECT_EQ(readRecord(Bytes(b.begin(), b.begin() + (long)n)), nullptr) << n;
      EXPECT_EQ((*gCurPatDoc)->firstPat, first);
      EXPECT_EQ((*gCurPatDoc)->nextPatId, nextId) << "a refused pattern uses up no id";
      EXPECT_GT(alertLogCount(), 0) << n << ": refused with a message";
      EXPECT_EQ(gPendingLinks[kPendingCopies].count, 0) << n;
      // An ASSERT, so the first prefix that leaks ends the test.
      ASSERT_EQ(tbMemLiveBlocks(), before) << n;
    }
  }
}

TEST_F(PatRecord, EverySingleByteChangeIsRefusedOrReadWhole) {
  for (const Bytes &b : richRecords()) {
    for (size_t i = 0; i < b.size(); i++) {
      // 0xFF inverts the whole byte and 0x01 just its lowest bit: a stored 4 becomes 0xFB and then
      // 5. The first makes wild values, the second near misses that can still look valid.
      for (unsigned char flip : {0xFF, 0x01}) {
        Bytes m = b;
        m[i] ^= flip;
        readWholeOrNone(m, "byte ", (long)i);
      }
    }
  }
}

TEST_F(PatRecord, AFailedWriteAtAnyPointReturns0AndLeavesThePatternAsItWas) {
  PatRec **pat = richPattern(true);
  VertexRec *outline = (*pat)->outline, *cut = (*pat)->cutLine;
  DartRec *darts = (*pat)->darts;
  Bytes full = record(pat);
  gQuietAlerts = 1;
  // The limit stays below the record's size, so each round runs out of room somewhere and writePat
  // has to return 0.
  for (long limit = 0; limit < (long)full.size(); limit++) {
    MemFile f;
    f.limitTo(limit);
    Boolean skip;
    ASSERT_EQ(writePat(pat, f.ref, &skip), 0) << "a disk full at " << limit;
    // The heads of the outline, the cut line and the dart list must be the same blocks as before,
    // so a write that broke off may not leave anything exchanged or moved.
    ASSERT_EQ((*pat)->outline, outline) << limit;
    ASSERT_EQ((*pat)->cutLine, cut) << limit;
    ASSERT_EQ((*pat)->darts, darts) << limit;
  }
  long writes = 0;
  // This run without a failure counts the writes. The loop then fails each one in turn, which also
  // covers errors that are not a full disk.
  ASSERT_EQ(writeFailingAt(pat, 0, &writes), 1);
  for (long nth = 1; nth <= writes; nth++) {
    long made;
    ASSERT_EQ(writeFailingAt(pat, nth, &made), 0) << "write " << nth;
    ASSERT_EQ((*pat)->outline, outline) << nth;
    ASSERT_EQ((*pat)->cutLine, cut) << nth;
  }
  gQuietAlerts = 0;
  EXPECT_EQ(record(pat), full) << "the pattern is unchanged";
}

// The save routine calls its writer with a file reference alone, so the pattern reaches
// writeSavedPat through this global. It has to be set before each save.
PatRec **gSavedPat;
int writeSavedPat(short ref) {
  Boolean skip;
  return writePat(gSavedPat, ref, &skip);
}

TEST_F(PatRecord, ARecordFileWhoseSaveFailsKeepsThePreviousFile) {
  // The process id in the name keeps two runs at the same time apart; a directory left behind
  // under the same name is removed first.
  fs::path dir = fs::temp_directory_path() / ("vestamo-patrec-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  int16_t vol = 0;
  int32_t dirID = 0;
  ASSERT_EQ(PathToDirID(dir.c_str(), &vol, &dirID), noErr);
  Str255 name;
  CopyCStringToPascal("PIECE.REC", name);
  const std::string old = "the previous record file";
  std::ofstream(dir / "PIECE.REC") << old;
  auto target = [&dir] {
    std::ifstream in(dir / "PIECE.REC", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  gSavedPat = richPattern(false);
  long writes = 0;
  ASSERT_EQ(writeFailingAt(gSavedPat, 0, &writes), 1);
  gQuietAlerts = 1;
  /* every write for the first and last dozen, then every 17th */
  for (long nth = 1; nth <= writes; nth += (nth < 12 || nth > writes - 12) ? 1 : 17) {
    short ref = 0;
    // The failure is armed just before the save and taken away right after it, so the checks that
    // follow work with files that behave normally.
    tbFileFailAfter(tbFileOpWrite, nth, ioErr, 0);
    EXPECT_EQ(saveThroughTempFile(name, vol, dirID, &ref, 0, kBufNone, writeSavedPat), 0) << nth;
    tbFileFailAfter(tbFileOpWrite, 0, noErr, 0);
    ASSERT_EQ(target(), old) << nth;
    // One entry in the directory means that the old file alone is left and the temporary one was
    // removed.
    ASSERT_EQ(std::distance(fs::directory_iterator(dir), {}), 1) << "no temporary file left";
  }
  gQuietAlerts = 0;
  short ref = 0;
  ASSERT_EQ(saveThroughTempFile(name, vol, dirID, &ref, 0, kBufWrite, writeSavedPat), 1);
  std::string now = target();
  // The saved file holds the same bytes that writing to a memory stream gives, with nothing before
  // or after them.
  EXPECT_EQ(Bytes(now.begin(), now.end()), record(gSavedPat));
  fs::remove_all(dir);
}

TEST_F(PatRecord, MarkerLeavesOutHiddenObjectsOnlyWhenAsked) {
  PatRec **pat = makePat({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
  (*pat)->options |= kPatOptionMarkerHidden;
  AnnotRec *annot = newAnnot();
  annot->flags |= kAnnotMarkerHidden;
  // Leaving out needs both the marker program and the request; each of the first two cases lacks
  // one of them and is written in full.
  for (auto [program, asked, skipped] :
       {std::tuple{kProgramDesign, 1, 0}, {kProgramMarker, 0, 0}, {kProgramMarker, 1, 1}}) {
    gProgram = program;
    gMarkerSkipHiddenObjs = (Boolean)asked;
    MemFile f;
    // 9 is neither answer, so the writer has to set skip in both directions. An object left out
    // still returns 1: it counts as success with no bytes written.
    Boolean skip = 9;
    EXPECT_EQ(writePat(pat, f.ref, &skip), 1);
    EXPECT_EQ(skip, skipped);
    EXPECT_EQ(f.bytes().empty(), skipped == 1);
    MemFile g;
    skip = 9;
    EXPECT_EQ(writeAnnotation(annot, g.ref, &skip), 1);
    EXPECT_EQ(skip, skipped);
    EXPECT_EQ(g.bytes().empty(), skipped == 1);
  }
  disposeAnnot(annot);
}

TEST_F(PatRecord, AnAnnotationRecordHoldsItsFieldsTextAndOwner) {
  PatRec **pat = makePat({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
  (*pat)->id = 0x01020304;
  (*gCurPatDoc)->nextPatId = 0x01020305;
  AnnotRec *annot = newAnnot();
  annot->id = 9;
  // Four bits go in and two are expected in the record; the selection and scratch bits belong to
  // the session and are not stored.
  annot->flags = kAnnotSel1 | kAnnotHideCmd | kAnnotRotated | kAnnotScratch;
  annot->text = NewPtr(3);
  // The block includes the terminating zero but textLen is 2, and the record ends with just the
  // two letters.
  memcpy(annot->text, "ab", 3);
  annot->textLen = 2;
  annot->textRect = Rect{10, 20, 30, 40};
  annot->style = AnnotTextStyle{3, 1, 12, RGBColor{1, 2, 3}};
  annot->rotRect = Rect{-1, -2, 50, 60};
  MemFile f;
  Boolean skip;
  ASSERT_EQ(writeAnnotation(annot, f.ref, &skip), 1);
  Bytes b = f.bytes();
  // The fixed part is 106 bytes, so this record has 108 with its text.
  const long fixed = 1 + 4 + 4 + 16 + 17 + 32 + 16 + 16;
  ASSERT_EQ((long)b.size(), fixed + 2);
  EXPECT_EQ(b[0], kAnnotHideCmd | kAnnotRotated) << "the flag byte, without the selection";
  EXPECT_EQ(Bytes(b.begin() + 1, b.begin() + 9), (Bytes{0, 0, 0, 9, 0, 0, 0, 2}));
  // Rectangle sides are 16-bit values in memory and are widened to four bytes each, which is why a
  // rectangle takes 16 bytes.
  EXPECT_EQ(Bytes(b.begin() + 9, b.begin() + 13), (Bytes{0, 0, 0, 10})) << "top, 32 bits";
  EXPECT_EQ(Bytes(b.end() - 2, b.end()), (Bytes{'a', 'b'}));
  /* attached: the owner's id and the link byte follow (0 while annotation links cannot be
     looked up) */
  annot->flags |= kAnnotAttached;
  annot->owner = pat;
  MemFile g;
  ASSERT_EQ(writeAnnotation(annot, g.ref, &skip), 1);
  Bytes c = g.bytes();
  // Five more bytes than before, 113 in all: four for the owner's id and one for the link.
  ASSERT_EQ((long)c.size(), fixed + 2 + 5);
  EXPECT_TRUE(c[0] & kAnnotAttached);
  EXPECT_EQ(Bytes(c.end() - 5, c.end() - 1), (Bytes{1, 2, 3, 4}));
  /* attached without an owner: stored as a free annotation */
  annot->owner = nullptr;
  MemFile h;
  ASSERT_EQ(writeAnnotation(annot, h.ref, &skip), 1);
  EXPECT_EQ(h.bytes().size(), b.size());
  // The attached bit is dropped along with the id and link byte, so a reader would not look for
  // five bytes that are not there.
  EXPECT_FALSE(h.bytes()[0] & kAnnotAttached);
  disposeAnnot(annot);
}

TEST_F(PatRecord, AnAttachedImageIsListedByItsId) {
  PatRec **pat = makePat({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
  ImageObjRec *img = newImageObj();
  ASSERT_NE(img, nullptr);
  img->id = 0x01020304;
  // The link byte 6 and the four distinct id bytes make a pattern that can be searched for without
  // knowing its offset, and also show the byte order.
  ASSERT_EQ(attachImageToPat(img, pat, 6), 1);
  Bytes rec = record(pat);
  ASSERT_FALSE(rec.empty());
  /* the id and link byte of the one image entry are in the record */
  const Bytes entry = {1, 2, 3, 4, 6};
  EXPECT_NE(std::search(rec.begin(), rec.end(), entry.begin(), entry.end()), rec.end());
  // The image is detached before it is disposed, so the pattern keeps no link to a freed object.
  detachImageFromPat(img, pat);
  disposeImageObj(img);
}

TEST_F(PatRecord, PendingLinksGrowByTablesAndDropTheEntriesOfARefusedObject) {
  // Just the addresses of a and b serve, as two object identities; nothing is stored in them.
  int a, b;
  for (long i = 0; i < kPendingGrowBy + 5; i++)
    ASSERT_EQ(addPendingLink(kPendingAnnots, i % 2 ? &a : &b, (int32_t)i, 1, 2), 1);
  EXPECT_EQ(gPendingLinks[kPendingAnnots].count, kPendingGrowBy + 5);
  // The first block of entries fills up and the last five need a second one, so the room is twice
  // the step.
  EXPECT_EQ(gPendingLinks[kPendingAnnots].room, 2 * kPendingGrowBy);
  EXPECT_EQ(gPendingLinks[kPendingAnnots].entries[kPendingGrowBy + 4].patId, kPendingGrowBy + 4);
  dropPendingLinksOf(&a);
  // Odd entries belong to a and even ones to b. If the step were 64 there would be 69 entries, and
  // the even places 0 to 68 would leave 35, which is 69 / 2 + 1. The formula needs an even step.
  EXPECT_EQ(gPendingLinks[kPendingAnnots].count, (kPendingGrowBy + 5) / 2 + 1);
  for (long i = 0; i < gPendingLinks[kPendingAnnots].count; i++)
    EXPECT_EQ(gPendingLinks[kPendingAnnots].entries[i].object, &b);
  ASSERT_EQ(growPendingLinks(), 1);
  EXPECT_GT(gPendingLinks[kPendingCopies].room, 0);
  resetPendingLinks();
  EXPECT_EQ(gPendingLinks[kPendingAnnots].count, 0);
  long room = gPendingLinks[kPendingImages].room;
  // Filling the table to its last place makes the next addition ask for memory, which is then made
  // to fail.
  for (long i = 0; i < room; i++) ASSERT_EQ(addPendingLink(kPendingImages, &a, 1, 0, 0), 1);
  tbMemFailAfter(1, 0);
  EXPECT_EQ(addPendingLink(kPendingImages, &a, 1, 0, 0), 0) << "memory short";
  tbMemFailAfter(0, 0);
  EXPECT_EQ(gPendingLinks[kPendingImages].count, room) << "nothing added";
  EXPECT_EQ(gPendingLinks[kPendingImages].room, room);
  gMemFailed = 0;
}

TEST_F(PatRecord, MemoryRunningOutAnywhereRefusesTheRecordAndLeavesNothing) {
  for (const Bytes &b : richRecords()) {
    gQuietAlerts = 1;
    // Fails the first allocation, then the second, and so on. The loop ends at the first round in
    // which the failure never came, since the reader then got all the memory it asked for.
    for (long nth = 1;; nth++) {
      long before = tbMemLiveBlocks();
      PatRec **first = (*gCurPatDoc)->firstPat;
      tbMemFailAfter(nth, 0);
      MemFile f(b);
      int ok = readPat(f.ref);
      bool fired = tbMemFaultFired();
      tbMemFailAfter(0, 0);
      // The flag is cleared each round, so one shortage does not carry over into the next read.
      gMemFailed = 0;
      if (!fired) {
        ASSERT_EQ(ok, 1);
        break;
      }
      if (ok) {  /* the failure hit something the reader does not need */
        // The links are settled before the pattern goes, so that no table entry keeps the handle
        // of a disposed pattern.
        resolveLinks();
        dropFirst();
        continue;
      }
      ASSERT_EQ((*gCurPatDoc)->firstPat, first) << nth;
      ASSERT_EQ(tbMemLiveBlocks(), before) << nth;
    }
    gQuietAlerts = 0;
    // The successful last round leaves a pattern in the list with its links still open. The
    // entries are thrown away first, then the pattern.
    resetPendingLinks();
    dropFirst();
  }
}

}  // namespace

namespace {

// Reads each seed file and expects it to be accepted without an alert, so seeds that no longer fit
// the record format are noticed here.
TEST_F(PatRecord, TheFuzzSeedsAreWholeRecordsOfTheirVersion) {
  /* read alone, the pattern and its copy lose their group and parent link */
  struct Seed { const char *name; long version; bool rewritesSame; };
  const Seed seeds[] = {{"rich_pattern", kCurFileVersion, false},
                        {"linked_copy", kCurFileVersion, false},
                        {"plain_square", kCurFileVersion, true},
                        {"version_3005", 3005, false}};
  for (const Seed &s : seeds) {
    std::ifstream in(std::string(VESTAMO_SOURCE_DIR) + "/storage/patfile/fuzz/pat_record/corpus/" +
                         s.name, std::ios::binary);
    Bytes b{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_GT(b.size(), 1u) << s.name;
    gReadFileVersion = s.version;
    // The record starts at the second byte of a seed; the first one is skipped, which is why a
    // file needs more than one byte.
    Bytes rec(b.begin() + 1, b.end());
    PatRec **pat = readRecord(rec);
    ASSERT_NE(pat, nullptr) << s.name;
    resolveLinks();
    // Set back before the pattern is written again and before the next seed sets its own version.
    gReadFileVersion = kCurFileVersion;
    // Just the plain square can match: the pair loses its links when read alone, and the old
    // record lacks fields that a record has now.
    if (s.rewritesSame) {
      EXPECT_EQ(record(pat), rec) << s.name;
    }
    dropFirst();
  }
  EXPECT_EQ(alertLogCount(), 0);
}

}  // namespace
