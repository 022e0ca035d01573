// The vertex tool and the run-to-spline item in the whole program, under an event script: the
// tool inserts a vertex on a clicked edge and a shift-click takes it out again; four selected
// vertices (three straight edges) become one spline; each step undoes from the Edit menu.
#include <gtest/gtest.h>

#include "design/tests/patfixture.h"
#include "design/tests/programrun.h"

namespace {

/* Place 0 of the headless screen: the window's content corner and its view's. */
constexpr int kWinLeft = 30, kWinTop = 50, kViewLeft = kWinLeft + 81, kViewTop = kWinTop + 52;
/* The menu bar's titles: 7 pixels a character plus 16 from 10 pixels in. */
constexpr int kEditTitle = 119, kPatternTitle = 163;

struct Pix {
  int x, y;
};
Pix screenOf(double mx, double my) { return Pix{kViewLeft + (int)mx, kViewTop + (int)my}; }
std::string at(Pix p, const char *zMods = "") {
  return std::to_string(p.x) + " " + std::to_string(p.y) + (*zMods ? " " : "") + zMods;
}
/* A palette group button's middle: the tool column's 24-pixel buttons, 3 pixels in from the
   window's left and top edges and 27 pixels apart. */
Pix toolButton(int group) {
  return Pix{kWinLeft + 3 + 12, kWinTop + 3 + group * 27 + 12};
}
/* The middle of item n of a menu whose separator lines (9 pixels) follow the items listed. */
int itemOf(int item, std::initializer_list<int> aSeparator) {
  int y = kBarHeight;
  for (int i = 1; i < item; i++) {
    bool bSep = false;
    for (int s : aSeparator) bSep = bSep || s == i;
    y += bSep ? 9 : kItemHeight;
  }
  return y + kItemHeight / 2;
}
const std::string kUndo = menuChoice(kEditTitle, itemOf(1, {3, 8, 11, 14, 18}));
const std::string kLinesToSpline = menuChoice(kPatternTitle, itemOf(10, {3, 9, 13, 16, 19, 23}));

/* The 7 x 7 pixels around p. */
std::vector<uint32_t> around(const Image &im, Pix p) {
  std::vector<uint32_t> a;
  for (int y = p.y - 3; y <= p.y + 3; y++)
    for (int x = p.x - 3; x <= p.x + 3; x++) a.push_back(im.at(x, y));
  return a;
}

/* A document of one ungraded pattern through the points, written to path; false on failure. */
bool writeOutline(const std::string &path, const std::vector<DPoint> &aPt) {
  PatDoc **kept = gCurPatDoc;
  gCurPatDoc = newPatDoc();
  if (!gCurPatDoc) return false;
  PatRec **pat = newPat();
  Handle h = NewHandle((Size)(aPt.size() * sizeof(DPoint)));
  memcpy(*h, aPt.data(), aPt.size() * sizeof(DPoint));
  VertexRec *ring = makeBoundFromPts(pat, (long)aPt.size(), h);
  DisposeHandle(h);
  if (addPatWithBound(gCurPatDoc, pat, ring, 0) != 1) return false;
  setPatName(pat, "front");
  for (VertexRec *v = ring; v; v = v->next == ring ? nullptr : v->next) v->flags &= (uint16_t)~kVFlagSel1;
  (*pat)->status &= (uint8_t)~kStatusSel1;
  return patfixture::writeAndDisposeDoc(path, kept);
}

/* The tool chosen anew through the arrow. After an insertion with snapping off the dispatcher
   may still hold the arrow it drags a new vertex with while the button stays down, and a click
   on the current tool's button would step to its next variant. */
std::string chooseVertexTool() { return "click " + at(toolButton(0)) + "\nclick " + at(toolButton(4)) + "\n"; }

TEST(DesignVertexTools, InsertRemoveAndRunToSplineUndoFromTheEditMenu) {
  RunFolder folder("vertextools");
  /* A box 20..120 by 20..100 with two more vertices halfway down its sides. */
  ASSERT_TRUE(writeOutline(folder.path("boxes.PAT"),
                           {{20, 20}, {120, 20}, {120, 60}, {120, 100}, {20, 100}, {20, 60}}));
  const Pix r = screenOf(70, 100), p = screenOf(20, 60), q = screenOf(120, 60);
  const Pix tl = screenOf(20, 20), tr = screenOf(120, 20);
  std::string script =
      std::string("click 5 740\nkey n cmd shift\ntext \"shirt.GAR\"\nkey return\nkey escape\n") +
      "key w cmd\nkey o cmd\ntext \"boxes.PAT\"\nkey return\n" + shot(folder, "opened") +
      chooseVertexTool() + "click " + at(r) + "\n" + shot(folder, "inserted") + chooseVertexTool() +
      "wait seconds 1\nclick " + at(r, "shift") + "\n" + shot(folder, "removed") + kUndo +
      shot(folder, "undoremove") + kUndo + shot(folder, "undoinsert") +
      /* The run P, TL, TR, Q: three straight edges. */
      "click " + at(toolButton(0)) + "\n" + "click " + at(p) +
      "\n" + "click " + at(tl, "shift") + "\n" + "click " + at(tr, "shift") + "\n" + "click " +
      at(q, "shift") + "\n" + shot(folder, "run") + kLinesToSpline + shot(folder, "spline") +
      kUndo + shot(folder, "undospline");
  folder.write("script.txt", script);
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root,
                      {"VESTAMO_COMMAND_TRACE=" + folder.path("trace.txt")});
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  const std::string trace = readFile(folder.path("trace.txt"));
  EXPECT_NE(trace.find("doUndoableCmd 15 1 0"), std::string::npos) << trace;
  EXPECT_NE(trace.find("doUndoableCmd 18 1 0"), std::string::npos) << trace;
  EXPECT_NE(trace.find("doUndoableCmd 30 1 0"), std::string::npos) << trace;
  EXPECT_GE(countOf(trace, "undoCmd"), 3) << trace;

  const Image opened = shotOf(folder, "opened"), inserted = shotOf(folder, "inserted"),
              removed = shotOf(folder, "removed");
  EXPECT_NE(around(inserted, r), around(opened, r)) << "the new vertex shows its handle";
  EXPECT_EQ(around(removed, r), around(opened, r)) << "the shift-click took it out";
  EXPECT_EQ(around(shotOf(folder, "undoremove"), r), around(inserted, r)) << "Undo of the removal";
  EXPECT_EQ(around(shotOf(folder, "undoinsert"), r), around(opened, r)) << "Undo of the insertion";

  const Image before = shotOf(folder, "run"), spline = shotOf(folder, "spline");
  for (Pix c : {tl, tr}) {
    EXPECT_NE(around(spline, c), around(before, c)) << "the corner is rounded off: " << at(c);
    EXPECT_EQ(around(shotOf(folder, "undospline"), c), around(before, c)) << "Undo: " << at(c);
  }
}

/* Snapping off: a click inserts a vertex and nothing more; a press held on the edge inserts it
   and drags it with the arrow at once (one more command), the vertex ending at the release. */
TEST(DesignVertexTools, AClickInsertsAndAHeldPressDragsTheNewVertex) {
  RunFolder folder("vertexhold");
  ASSERT_TRUE(writeOutline(folder.path("boxes.PAT"),
                           {{20, 20}, {120, 20}, {120, 60}, {120, 100}, {20, 100}, {20, 60}}));
  const Pix r = screenOf(70, 100), s = screenOf(50, 20), down = screenOf(50, 40);
  std::string script =
      std::string("click 5 740\nkey n cmd shift\ntext \"shirt.GAR\"\nkey return\nkey escape\n") +
      "key w cmd\nkey o cmd\ntext \"boxes.PAT\"\nkey return\n" + chooseVertexTool() +
      "click " + at(r) + "\nwait seconds 1\n" + chooseVertexTool() + "press " + at(s) +
      "\nwait seconds 1\nmove " + at(down) + "\nrelease " + at(down) + "\nkey f6\n" +
      shot(folder, "held");
  folder.write("script.txt", script);
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root,
                      {"VESTAMO_COMMAND_TRACE=" + folder.path("trace.txt")});
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  const std::string trace = readFile(folder.path("trace.txt"));
  EXPECT_EQ(countOf(trace, "doUndoableCmd 15 "), 2) << trace;
  EXPECT_EQ(countOf(trace, "doUndoableCmd 19 "), 1) << "only the held press drags: " << trace;
  EXPECT_LT(trace.find("doUndoableCmd 15 ", trace.find("doUndoableCmd 15 ") + 1),
            trace.find("doUndoableCmd 19 ")) << trace;
  Image held;
  ASSERT_TRUE(readPng(folder.path("held.png"), held));
  /* The vertex's mark stands at the release and the top edge no longer passes its press. */
  auto dark = [](uint32_t c) { return ((c >> 16) & 0xFF) < 0x80 && ((c >> 8) & 0xFF) < 0x80 && (c & 0xFF) < 0x80; };
  int nDark = 0;
  for (int y = down.y - 4; y <= down.y + 4; y++)
    for (int x = down.x - 4; x <= down.x + 4; x++) nDark += dark(held.at(x, y));
  EXPECT_GT(nDark, 10);
  EXPECT_EQ(held.at(s.x, s.y), 0xFFFFFFu);
}

}  // namespace
