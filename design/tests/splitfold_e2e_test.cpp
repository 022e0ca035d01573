// Splitting and folding in the whole program, under event scripts, on a document of one
// pattern whose split line runs from top to bottom through two outline vertices: Pattern >
// Split Pattern cuts it in two (saved and read back) and Undo takes the cut back; reversing
// the split line twice and folding twice at it leave the saved patterns as they were (all but
// the save's time stamps); the flip tool mirrors the pattern's x coordinates; the cutting tool
// (601) cuts the piece in two, the join tool (603) joins the two back, and two Undos give back
// the saved bytes.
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
/* File > Save As under name. */
std::string saveAs(const std::string &name) {
  return menuChoice(kFileLeft, itemMiddle(7)) + "text \"" + name + "\"\nkey return\n";
}

/* The piece 20..220 by 20..180 with a vertex at (60, 20) that makes it lopsided, and the split
   line from (120, 180) down to (120, 20) through two outline vertices; the outline starts at
   the line's first end, as a fold leaves it; without withSplit the piece has no split line. */
bool writeSplitPiece(const std::string &path, bool withSplit = true) {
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
  if (!withSplit) {
    for (VertexRec *v = ring; v;) {
      v->flags &= (uint16_t)~kVFlagSel1;
      if ((v = v->next) == ring) break;
    }
    (*pat)->status &= (uint8_t)~kStatusSel1;
    return patfixture::writeAndDisposeDoc(path, kept);
  }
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

/* The outline vertex of the document's pattern number n (0 first) nearest to the document
   point q, in document coordinates. */
DPoint nearestVertex(PatDoc **doc, int n, DPoint q) {
  PatRec **p = (*doc)->firstPat;
  for (int i = 0; i < n && p; i++) p = (*p)->next;
  DPoint best = {1e9, 1e9};
  if (!p) return best;
  VertexRec *v = (*p)->outline;
  do {
    const DPoint d = {v->pos.x + (*p)->pendingOffset.x, v->pos.y + (*p)->pendingOffset.y};
    if (hypot(d.x - q.x, d.y - q.y) < hypot(best.x - q.x, best.y - q.y)) best = d;
    v = v->next;
  } while (v != (*p)->outline);
  return best;
}

// Tool 601 by clicks on the line's two ends cuts the piece in two as one command, and the saved
// file holds both pieces; tool 603 picked on the cut's two pairs of ends (each pair the same
// offset apart) joins them back into one; two Undos give back the bytes saved before the cut.
TEST(SplitFoldE2E, CutByTool601JoinedByTool603AndUndoneTwice) {
  RunFolder folder("cutjoin");
  ASSERT_TRUE(writeSplitPiece(folder.path("piece.PAT"), false));
  const std::string option = "click " + at(toolButton(6), "option") + "\n";
  const std::string cut = option + click(120, 180) + click(120, 20);  /* 6 -> 601, the line */
  folder.write("cut.txt", openDocument("piece.PAT") + cut + saveAs("cut.PAT"));
  Started first = start(folder, folder.path("cut.txt"), {}, "headless", folder.root,
                        {"VESTAMO_COMMAND_TRACE=" + folder.path("cut-trace.txt")});
  ASSERT_EQ(finish(first), 0) << readFile(first.errPath);
  EXPECT_EQ(countOf(readFile(folder.path("cut-trace.txt")), "doUndoableCmd 11 "), 1)
      << readFile(folder.path("cut-trace.txt"));
  PatDoc **doc = patfixture::readDocFile(folder.path("cut.PAT"));
  ASSERT_NE(doc, nullptr);
  const auto pieces = outlinesOf(readFile(folder.path("cut.PAT")), "cut");
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0].size() + pieces[1].size(), 9u);
  /* The new piece comes first, moved off the line; the cut one keeps the line's ends. */
  const DPoint top = nearestVertex(doc, 0, {120, 180}), bottom = nearestVertex(doc, 0, {120, 20});
  EXPECT_EQ(nearestVertex(doc, 1, {120, 180}).x, 120);
  EXPECT_EQ(nearestVertex(doc, 1, {120, 20}).x, 120);
  disposePatDoc(doc);
  ASSERT_GT(hypot(top.x - 120, top.y - 180), 4) << "the pieces' ends can be told apart";

  /* A fresh run of its own (the garment of the first run would be asked about): 601 -> 602 ->
     603; a on the cut piece meets b on the new one, c on the new one meets d. */
  RunFolder again("cutjoin2");
  ASSERT_TRUE(writeSplitPiece(again.path("piece.PAT"), false));
  const std::string join = option + option + click(120, 180) + click(top.x, top.y) +
                           click(bottom.x, bottom.y) + click(120, 20);
  again.write("join.txt", openDocument("piece.PAT") + saveAs("base.PAT") + cut +
                              saveAs("cut2.PAT") + join + saveAs("joined.PAT") + kUndo + kUndo +
                              saveAs("undone.PAT"));
  Started run = start(again, again.path("join.txt"), {}, "headless", again.root,
                      {"VESTAMO_COMMAND_TRACE=" + again.path("trace.txt")});
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  const std::string trace = readFile(again.path("trace.txt"));
  EXPECT_EQ(countOf(trace, "doUndoableCmd 11 "), 1) << trace;
  EXPECT_EQ(countOf(trace, "doUndoableCmd 12 "), 1) << trace;
  EXPECT_EQ(outlinesOf(readFile(again.path("cut2.PAT")), "cut2").size(), 2u);
  const auto joined = outlinesOf(readFile(again.path("joined.PAT")), "joined");
  ASSERT_EQ(joined.size(), 1u);
  /* The bytes saved before the cut, but for the document's next pattern id in the trailer
     (page width and height, units byte, then that id; 26 bytes in all): the id the cut gave
     the new piece is not handed out again after the Undo. */
  std::string base = readFile(again.path("base.PAT")), undone = readFile(again.path("undone.PAT"));
  ASSERT_GT(base.size(), 26u);
  ASSERT_EQ(undone.size(), base.size());
  const size_t idAt = base.size() - 26 + 9;
  auto idOf = [idAt](const std::string &b) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; i++) v = v << 8 | (uint8_t)b[idAt + i];
    return v;
  };
  EXPECT_GT(idOf(undone), idOf(base));
  base.replace(idAt, 4, 4, '\0');
  undone.replace(idAt, 4, 4, '\0');
  EXPECT_TRUE(undone == base) << "two Undos give back the saved bytes";
}

}  // namespace
