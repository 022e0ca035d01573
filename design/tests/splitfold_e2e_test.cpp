// Splitting and folding in the whole program, under event scripts, on a document of one
// pattern whose split line runs from top to bottom through two outline vertices: Pattern >
// Split Pattern cuts it in two (saved and read back) and Undo takes the cut back; reversing
// the split line twice and folding twice at it leave the saved patterns as they were (all but
// the save's time stamps); the flip tool mirrors the pattern's x coordinates.
#include <math.h>

#include <algorithm>
#include <sstream>

#include "design/tests/patfixture.h"
#include "design/tests/patwinscript.h"
#include "design/tests/programrun.h"
#include "geometry/bound.h"
#include "geometry/vertex.h"
#include "patmodel/split.h"

namespace {

using namespace patwin;

const std::string kUndo = menuChoice(kEditTitle, menuItemMiddle(1, {3, 8, 11, 14, 18}));
const std::string kSplitPattern =
    menuChoice(kPatternTitle, menuItemMiddle(27, {3, 9, 13, 16, 19, 23}));
const std::string kReverseSplit =
    menuChoice(kPatternTitle, menuItemMiddle(26, {3, 9, 13, 16, 19, 23}));
const std::string kFold = menuChoice(kToolsTitle, menuItemMiddle(1, {6, 9, 16, 18, 22, 27}));

/* The piece 20..220 by 20..180 with a vertex at (60, 20) that makes it lopsided, and the split
   line from (120, 180) down to (120, 20) through two outline vertices; the outline starts at
   the line's first end, as a fold leaves it. */
bool writeSplitPiece(const std::string &path) {
  PatDoc **kept = gCurPatDoc;
  gCurPatDoc = newPatDoc();
  if (!gCurPatDoc) return false;
  const DPoint aPt[] = {{120, 180}, {20, 180}, {20, 20}, {60, 20}, {120, 20}, {220, 20}, {220, 180}};
  const long n = (long)(sizeof aPt / sizeof aPt[0]);
  PatRec **pat = newPat();
  Handle h = NewHandle((Size)sizeof aPt);
  memcpy(*h, aPt, sizeof aPt);
  VertexRec *ring = makeBoundFromPts(pat, n, h);
  DisposeHandle(h);
  if (addPatWithBound(gCurPatDoc, pat, ring, 0) != 1) return false;
  setPatName(pat, "front");
  VertexRec *top = ring, *bottom = ring->next->next->next->next;
  const DPoint aLine[] = {top->pos, bottom->pos};
  h = NewHandle((Size)sizeof aLine);
  memcpy(*h, aLine, sizeof aLine);
  newPatSplit(2, h, top->inEdge, bottom->inEdge, 1.0, 1.0);
  DisposeHandle(h);
  if (!patHasSplit(pat)) return false;
  for (VertexRec *r : {ring, (*pat)->split->ring}) {
    VertexRec *v = r;
    do {
      v->flags &= (uint16_t)~kVFlagSel1;
      v = v->next;
    } while (v != r);
  }
  (*pat)->status &= (uint8_t)~kStatusSel1;
  return patfixture::writeAndDisposeDoc(path, kept);
}

struct ScriptRun {
  std::string pat, trace, err;
  int code = -1;
};

/* The piece opened, everything selected, steps, then saved. */
ScriptRun runScript(const std::string &name, const std::string &steps) {
  RunFolder folder(name);
  EXPECT_TRUE(writeSplitPiece(folder.path("piece.PAT")));
  folder.write("script.txt", openDocument("piece.PAT") + "key a cmd\n" + steps + "key s cmd\n");
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root,
                      {"VESTAMO_COMMAND_TRACE=" + folder.path("trace.txt")});
  ScriptRun r;
  r.code = finish(run);
  r.err = readFile(run.errPath);
  r.trace = readFile(folder.path("trace.txt"));
  r.pat = readFile(folder.path("piece.PAT"));
  return r;
}

/* Each pattern's outline points in document coordinates, in list order. */
std::vector<std::vector<DPoint>> outlinesOf(const std::string &bytes, const std::string &name) {
  RunFolder tmp(name + "_read");
  tmp.write("doc.PAT", bytes);
  PatDoc **doc = patfixture::readDocFile(tmp.path("doc.PAT"));
  std::vector<std::vector<DPoint>> a;
  EXPECT_NE(doc, nullptr);
  if (!doc) return a;
  for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next) {
    std::vector<DPoint> ring;
    VertexRec *v = (*p)->outline;
    do {
      ring.push_back(DPoint{v->pos.x + (*p)->pendingOffset.x, v->pos.y + (*p)->pendingOffset.y});
      v = v->next;
    } while (v != (*p)->outline);
    a.push_back(ring);
  }
  disposePatDoc(doc);
  return a;
}

/* What a saved document holds of its patterns besides their time stamps: every outline point
   in ring order from the first vertex, the split line's points with the outline positions of
   its two end edges and parameters, and the pattern's flag bytes, as text. */
std::string patternsOf(const std::string &bytes, const std::string &name) {
  RunFolder tmp(name + "_sum");
  tmp.write("doc.PAT", bytes);
  PatDoc **doc = patfixture::readDocFile(tmp.path("doc.PAT"));
  EXPECT_NE(doc, nullptr);
  if (!doc) return "";
  std::ostringstream out;
  auto ring = [&](const VertexRec *first) {
    const VertexRec *v = first;
    do {
      out << " (" << v->pos.x << "," << v->pos.y << ")";
      v = v->next;
    } while (v && v != first);
  };
  for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next) {
    out << (*p)->name << " attrs " << (int)(*p)->attrs << " seam " << (int)(*p)->seamMode
        << " offset " << (*p)->pendingOffset.x << "," << (*p)->pendingOffset.y << "\n outline";
    ring((*p)->outline);
    if (const SplitRec *sp = (*p)->split) {
      out << "\n split";
      ring(sp->ring);
      out << " from (" << sp->startEdge->start->pos.x << "," << sp->startEdge->start->pos.y
          << ")-(" << sp->startEdge->end->pos.x << "," << sp->startEdge->end->pos.y << ") at "
          << sp->startParam << " to (" << sp->endEdge->start->pos.x << ","
          << sp->endEdge->start->pos.y << ")-(" << sp->endEdge->end->pos.x << ","
          << sp->endEdge->end->pos.y << ") at " << sp->endParam;
    }
    out << "\n";
  }
  disposePatDoc(doc);
  return out.str();
}

TEST(SplitFoldE2E, SplitPatternGivesTwoPatternsAndUndoTakesThemBack) {
  const ScriptRun split = runScript("split", kSplitPattern);
  ASSERT_EQ(split.code, 0) << split.err;
  EXPECT_EQ(countOf(split.trace, "doUndoableCmd 39 "), 1) << split.trace;
  const auto pieces = outlinesOf(split.pat, "split");
  ASSERT_EQ(pieces.size(), 2u);
  /* Left of the line 4 + 1 = 5 vertices (the line's two ends and the lopsided one), right 4. */
  EXPECT_EQ(pieces[0].size() + pieces[1].size(), 9u);

  const ScriptRun undone = runScript("splitundo", kSplitPattern + kUndo);
  ASSERT_EQ(undone.code, 0) << undone.err;
  const ScriptRun plain = runScript("splitplain", "");
  ASSERT_EQ(plain.code, 0) << plain.err;
  EXPECT_EQ(outlinesOf(undone.pat, "undone").size(), 1u);
  EXPECT_EQ(patternsOf(undone.pat, "undone"), patternsOf(plain.pat, "plain"))
      << "Undo gives back the document as it was saved";
}

TEST(SplitFoldE2E, ReversingTwiceAndFoldingTwiceSaveTheOriginalPatterns) {
  const ScriptRun plain = runScript("foldplain", "");
  ASSERT_EQ(plain.code, 0) << plain.err;
  const ScriptRun once = runScript("foldonce", kFold);
  ASSERT_EQ(once.code, 0) << once.err;
  EXPECT_EQ(countOf(once.trace, "doUndoableCmd 64 "), 1) << once.trace;
  const auto folded = outlinesOf(once.pat, "once");
  ASSERT_EQ(folded.size(), 1u);
  for (DPoint q : folded[0]) EXPECT_GE(q.x, 120) << "the left half lies on the right";
  EXPECT_NE(patternsOf(once.pat, "once"), patternsOf(plain.pat, "plain"));

  const ScriptRun twice = runScript("foldtwice", kReverseSplit + kReverseSplit + kFold + kFold);
  ASSERT_EQ(twice.code, 0) << twice.err;
  EXPECT_EQ(countOf(twice.trace, "doUndoableCmd 102 "), 2) << twice.trace;
  EXPECT_EQ(countOf(twice.trace, "doUndoableCmd 64 "), 2) << twice.trace;
  EXPECT_EQ(patternsOf(twice.pat, "twice"), patternsOf(plain.pat, "plain"));
}

TEST(SplitFoldE2E, FlipToolMirrorsTheXCoordinates) {
  const ScriptRun plain = runScript("flipplain", "");
  ASSERT_EQ(plain.code, 0) << plain.err;
  const ScriptRun flipped = runScript("flip", "click " + at(toolButton(11)) + "\n" + click(20, 100));
  ASSERT_EQ(flipped.code, 0) << flipped.err;
  EXPECT_EQ(countOf(flipped.trace, "doUndoableCmd 9 "), 1) << flipped.trace;
  const auto a = outlinesOf(plain.pat, "fp"), b = outlinesOf(flipped.pat, "ff");
  ASSERT_EQ(a.size(), 1u);
  ASSERT_EQ(b.size(), 1u);
  ASSERT_EQ(a[0].size(), b[0].size());
  /* About the middle of the box, x = 120: (60, 20) goes to (180, 20). */
  std::vector<std::pair<double, double>> want, got;
  for (DPoint q : a[0]) want.push_back({240 - q.x, q.y});
  for (DPoint q : b[0]) got.push_back({q.x, q.y});
  std::sort(want.begin(), want.end());
  std::sort(got.begin(), got.end());
  for (size_t i = 0; i < want.size(); i++) {
    EXPECT_NEAR(got[i].first, want[i].first, 1e-9) << i;
    EXPECT_NEAR(got[i].second, want[i].second, 1e-9) << i;
  }
}

}  // namespace
