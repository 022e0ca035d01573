// The mouse trackers: rubber bands with and without area, exclusive-or feedback that leaves
// the pixels as they were, the polyline's closing, constraining and taking back of vertices,
// dialog 431 naming or dropping the drawn piece, and the hand's 6-pixel threshold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "platform/toolbox/tbtime.h"
#include "geometry/bound.h"
#include "services/ui/alerts.h"
#include "toolsfixture.h"

namespace {

using uitest::pt;

/* What the scripted wait hands the tracker, one step per call. */
struct Step {
  enum Kind { kMove, kEvent } kind;
  EventKind what;
  Point where;       /* window coordinates */
  EventModifiers modifiers;
  uint32_t message;
};

std::vector<Step> gScript;
size_t gNext = 0;
WindowPtr gScriptWindow = nullptr;
long gExhausted = 0;

Boolean scriptedWait(EventMask, EventRecord *e, uint32_t, RgnHandle, short) {
  *e = EventRecord{};
  if (gNext >= gScript.size()) {
    if (++gExhausted > 1000) abort();  /* a tracker that never ends would hang the test */
    ADD_FAILURE() << "script exhausted";
    e->what = mouseUp;
    return 1;
  }
  const Step s = gScript[gNext++];
  const Point g = ToolsTest::globalOf(gScriptWindow, s.where);
  EventRecord taken;
  if (s.kind == Step::kMove) {
    headlessPostEvent(osEvt, 0xFAu << 24, g, s.modifiers);
    GetNextEvent(osMask, &taken);
    e->what = nullEvent;
    e->modifiers = s.modifiers;
    return 0;
  }
  /* The mouse goes where the event is; the event itself does not pass through the queue, which
     holds the answer for dialog 431. */
  headlessPostEvent(osEvt, 0xFAu << 24, g, s.modifiers);
  GetNextEvent(osMask, &taken);
  e->what = s.what;
  e->where = g;
  e->modifiers = s.modifiers;
  e->message = s.message;
  e->when = TickCount();
  return 1;
}

Step move(Point p) { return Step{Step::kMove, nullEvent, p, 0, 0}; }
Step down(Point p, EventModifiers m = 0) { return Step{Step::kEvent, mouseDown, p, m, 0}; }
Step up(Point p) { return Step{Step::kEvent, mouseUp, p, 0, 0}; }
Step key(char ch) { return Step{Step::kEvent, keyDown, {0, 0}, 0, (uint32_t)(unsigned char)ch}; }

class Trackers : public ToolsTest {
 protected:
  void SetUp() override {
    ToolsTest::SetUp();
    gScript.clear();
    gNext = 0;
    gExhausted = 0;
    gScriptWindow = window;
    gAppHooks.waitEvent = scriptedWait;
    /* The fabric reaches far enough for every point of these tests. */
    options()->fabricRect = {0, 0, 700, 560};
    sAdded = {};
    gMrkTrackHooks.addDrawnPattern = [](PatRec **pat, PatDoc **, const char *name) {
      sAdded.name = name;
      sAdded.vertices = (int)countVertices((*pat)->outline);
      sAdded.calls++;
      return sAdded.accept;
    };
    FlushEvents(everyEvent, 0);
  }
  void TearDown() override {
    FlushEvents(everyEvent, 0);
    ToolsTest::TearDown();
  }
  void run(std::vector<Step> script) {
    gScript = std::move(script);
    gNext = 0;
  }
  /* Dialog 431 answered with Return (its default name) or Escape. */
  static void answerDialog(bool ok) {
    headlessPostEvent(keyDown, ok ? (0x24u << 8) | 13 : (0x35u << 8) | 27, pt(0, 0), 0);
  }
  struct Added {
    std::string name;
    int vertices = 0, calls = 0;
    int accept = 1;
  };
  static Added sAdded;
};
Trackers::Added Trackers::sAdded;

TEST_F(Trackers, ARubberBandNeedsAnArea) {
  struct Case {
    Point end;
    int want;
  } cases[] = {{pt(300, 100), 0}, {pt(300, 180), 0}, {pt(360, 100), 0}, {pt(340, 160), 1}};
  for (const Case &c : cases) {
    run({move(pt(320, 130)), up(c.end)});
    Rect r{};
    EXPECT_EQ(trackSelectRect(pt(300, 100), &r, mouseUp), c.want) << c.end.v << "," << c.end.h;
    if (c.want) {
      EXPECT_EQ(r.top, 300);
      EXPECT_EQ(r.left, 100);
      EXPECT_EQ(r.bottom, 340);
      EXPECT_EQ(r.right, 160);
    }
  }
}

TEST_F(Trackers, FeedbackLeavesThePixelsAsTheyWere) {
  SetPortWindowPort(window);
  Rect pane = gMrkPanes[0];
  PaintRect(&pane);  /* something to draw over */
  Rect hole = {250, 150, 330, 330};
  EraseRect(&hole);
  const std::vector<uint8_t> before = pixels();
  run({move(pt(310, 140)), move(pt(330, 200)), move(pt(262, 171)), up(pt(290, 260))});
  Rect r{};
  EXPECT_EQ(trackSelectRect(pt(300, 100), &r, mouseUp), 1);
  EXPECT_TRUE(pixels() == before) << "the rubber band left pixels behind";
  SetPortWindowPort(window);
  run({move(pt(310, 140)), move(pt(330, 200)), up(pt(290, 260))});
  Point out;
  EXPECT_EQ(trackLineAcross(pt(300, 100), &out, mouseUp, 1), 1);
  EXPECT_EQ(out.v, 290);
  EXPECT_TRUE(pixels() == before) << "the line across left pixels behind";
  run({move(pt(310, 140)), up(pt(290, 100))});
  EXPECT_EQ(trackLineAcross(pt(300, 100), &out, mouseUp, 0), 0) << "the same column";
  EXPECT_TRUE(pixels() == before);
}

TEST_F(Trackers, PointsAreConstrainedToTheRowAndPulledOntoTheFabric) {
  options()->fabricRect = {0, 0, 500, 150};
  SetPortWindowPort(window);
  struct Case {
    Point p;
    int shift;
    Point want;
  } cases[] = {
      {pt(110, 130), 1, pt(100, 130)},  /* 30 right, 10 down: the anchor's row */
      {pt(130, 110), 1, pt(130, 100)},  /* 10 right, 30 down: the anchor's column */
      {pt(110, 130), 0, pt(110, 130)},
      {pt(-20, 600), 0, pt(0, 500)},    /* beyond the fabric: on its edge */
      {pt(400, -5), 0, pt(150, 0)},
  };
  for (const Case &c : cases) {
    const Point q = constrainPolylinePoint(c.p, pt(100, 100), c.shift);
    EXPECT_EQ(q.v, c.want.v) << c.p.v << "," << c.p.h;
    EXPECT_EQ(q.h, c.want.h) << c.p.v << "," << c.p.h;
  }
}

TEST_F(Trackers, ThePolylineClosesOnlyWithThreeVertices) {
  const Point a = pt(300, 100), b = pt(300, 200), c = pt(380, 150);
  answerDialog(true);
  run({up(a), down(b), down(a) /* two vertices: ignored */, down(c), down(a)});
  EXPECT_EQ(trackPolyline(a), 1);
  EXPECT_EQ(gNext, gScript.size());
  EXPECT_EQ(sAdded.calls, 1);
  EXPECT_EQ(sAdded.vertices, 3);
  EXPECT_EQ(sAdded.name.rfind("Drawn piece", 0), 0u) << sAdded.name;
  EXPECT_EQ(state()->workPoints, nullptr);
  EXPECT_EQ(state()->workPointCount, 0);
}

TEST_F(Trackers, BackspaceTakesBackTheLastVertexButNeverTheFirst) {
  answerDialog(true);
  run({key(8) /* one vertex: nothing */, down(pt(300, 200)), down(pt(340, 240)), key(8),
       down(pt(380, 150)), down(pt(360, 90)), key(13)});
  EXPECT_EQ(trackPolyline(pt(300, 100)), 1);
  EXPECT_EQ(sAdded.vertices, 4);
}

TEST_F(Trackers, ReturnNeedsMoreThanTwoVertices) {
  answerDialog(true);
  run({down(pt(300, 200)), key(13) /* two: ignored */, down(pt(380, 150)), key(3)});
  EXPECT_EQ(trackPolyline(pt(300, 100)), 1);
  EXPECT_EQ(gNext, gScript.size());
  EXPECT_EQ(sAdded.vertices, 3);
}

TEST_F(Trackers, CancellingTheNameRemovesTheDrawnPattern) {
  PatDoc **pats = newPatDoc();
  ASSERT_NE(pats, nullptr);
  PatDoc **saved = gCurPatDoc;
  gCurPatDoc = pats;
  Handle h = NewHandle(3 * sizeof(DPoint));
  DPoint *v = (DPoint *)*h;
  v[0] = makeDPt(0, 0);
  v[1] = makeDPt(10, 0);
  v[2] = makeDPt(0, 10);
  ASSERT_EQ(makePatFromPoints(pats, 3, h, 0), 1);
  DisposeHandle(h);
  answerDialog(false);
  EXPECT_EQ(nameDrawnPiece(pats), 0);
  EXPECT_EQ((*pats)->firstPat, nullptr);
  EXPECT_EQ(sAdded.calls, 0);
  EXPECT_EQ(gDrawnPieceNamed, 0);
  gCurPatDoc = saved;
  disposePatDoc(pats);
  /* The whole gesture cancelled: nothing reaches the marker and the tool reports no piece. */
  answerDialog(false);
  run({down(pt(300, 200)), down(pt(380, 150)), key(13)});
  EXPECT_EQ(trackPolyline(pt(300, 100)), 0);
  EXPECT_EQ(sAdded.calls, 0);
}

TEST_F(Trackers, AFailedAddReportsNoPiece) {
  sAdded.accept = 0;
  answerDialog(true);
  run({down(pt(300, 200)), down(pt(380, 150)), key(13)});
  EXPECT_EQ(trackPolyline(pt(300, 100)), 0);
  EXPECT_EQ(sAdded.calls, 1);
}

TEST_F(Trackers, TheHandIgnoresMovesUnderSixPixels) {
  SetPortWindowPort(window);
  TrackerRec *t = startTracker(pt(300, 300), kTrackHand);
  t->feedback(t, pt(300, 300), kPhaseStart);
  clearCmdTrace();
  t->feedback(t, pt(305, 295), kPhaseMove);
  EXPECT_EQ(lastTraced("scrollMarkerBy"), nullptr);
  t->feedback(t, pt(306, 300), kPhaseMove);
  const CmdTraceRec *r = lastTraced("scrollMarkerBy");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->code, 0);
  EXPECT_EQ(r->flagA, -6);
  /* The whole gesture: keys are read and ignored, a release ends it. */
  run({move(pt(302, 302)), key('x'), move(pt(320, 330)), up(pt(320, 330))});
  clearCmdTrace();
  EXPECT_EQ(trackHandScroll(pt(300, 300)), 0);
  r = lastTraced("scrollMarkerBy");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->code, -30);
  EXPECT_EQ(r->flagA, -20);
}

} // namespace

namespace {

using TrackersDeathTest = Trackers;

TEST_F(TrackersDeathTest, AVertexThatCannotBeStoredEndsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "fast");
  MrkStateRec *st = state();
  st->workPoints = NewHandle((Size)sizeof(DPoint));
  *(DPoint *)*st->workPoints = makeDPt(100, 300);
  st->workPointCount = 1;
  SetPortWindowPort(window);
  TrackerRec *t = startTracker(pt(300, 100), kTrackRubber);
  EXPECT_EXIT(
      {
        gpFatalQuit = []() -> int { _exit(7); };  /* the program's quit, told apart */
        answerDialog(true);  /* the fatal alert's OK */
        tbMemFailAfter(1, 1);
        addPolylinePoint(pt(300, 200), t);
        tbMemFailAfter(0, 0);
        _exit(0);  /* the program went on: the fault this guards against */
      },
      ::testing::ExitedWithCode(7), "");
  EXPECT_EQ(state()->workPointCount, 1);
}

} // namespace
