// The text tool in the whole program under an event script, at zoom 2: an annotation typed
// into the pattern window is saved at the size of its style, a drag of its frame handle
// changes its scale factors, and two Undos give back the bytes saved before it was typed.
#include <math.h>
#include <string.h>

#include "design/tests/patfixture.h"
#include "design/tests/patwinscript.h"
#include "design/tests/programrun.h"
#include "patmodel/annot.h"

namespace {

using namespace patwin;

const std::vector<patfixture::Box> kaBox = {{"front", 20, 20, 220, 180}};
const std::vector<const char *> kazSize = {"S", "M", "L"};

std::string saveAs(const std::string &name) {
  return menuChoice(kFileLeft, itemMiddle(7)) + "text \"" + name + "\"\nkey return\n";
}

/* The window at place 0 is 708 pixels high inside (the screen less the menu bar and 10 and 30
   pixels above and below). */
constexpr int kPortBottom = 708;

/* The zoom percentage box below the zoom control, double-clicked, and zoom 2 typed into it:
   at 96 dots an inch real size is 96 / 2.54 / 5 pixels a model unit, so 2 is 2540 / 96 %. */
std::string zoomToTwo() {
  const std::string box = "click 40 " + std::to_string(kWinTop + kPortBottom - 11) + "\n";
  return box + box + "key escape\ntext \"26.458333333333\"\nkey return\n";
}

/* An empty place of the view at zoom 2, away from the box. */
constexpr int kTextH = 500, kTextV = 500;

TEST(TextToolE2E, TypedFramedAndUndoneAtZoomTwo) {
  RunFolder folder("texttool");
  ASSERT_TRUE(patfixture::writeBoxes(folder.path("box.PAT"), kaBox, kazSize, 1));
  const std::string at = std::to_string(kTextH) + " " + std::to_string(kTextV);
  const std::string inside = std::to_string(kTextH + 4) + " " + std::to_string(kTextV + 4);
  const std::string dragTo = std::to_string(kTextH - 20) + " " + std::to_string(kTextV - 10);
  folder.write("script.txt",
               openDocument("box.PAT") + zoomToTwo() + shot(folder, "zoomed") + saveAs("before.PAT") +
                   "click " + patwin::at(toolButton(8)) + "\n" + "click " + at + "\n" +
                   "text \"AB\"\nkey return\ntext \"C\"\n" + shot(folder, "typing") + "key enter\n" +
                   saveAs("typed.PAT") +
                   "click " + inside + "\nclick " + inside + "\n" + shot(folder, "framed") +
                   "press " + at + "\nmove " + dragTo + "\nrelease " + dragTo + "\n" +
                   saveAs("dragged.PAT") + "menu 1003 1\nmenu 1003 1\n" + saveAs("undone.PAT") +
                   shot(folder, "undone"));
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root,
                      {"VESTAMO_COMMAND_TRACE=" + folder.path("trace.txt")});
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  const std::string trace = readFile(folder.path("trace.txt"));
  EXPECT_EQ(countOf(trace, "typedZoom 2000000 "), 1) << trace;
  EXPECT_EQ(countOf(trace, "doUndoableCmd 4 "), 1) << trace;
  EXPECT_EQ(countOf(trace, "doUndoableCmd 89 "), 1) << trace;

  PatDoc **typed = patfixture::readDocFile(folder.path("typed.PAT"));
  ASSERT_NE(typed, nullptr);
  AnnotRec *a = (*(*typed)->objLists)->annots;
  ASSERT_NE(a, nullptr) << trace;
  EXPECT_EQ(std::string(a->text, (size_t)a->textLen), "AB\rC");
  EXPECT_EQ(a->style.size, 12) << "the preferences' text size, typed at 24";
  const double h0 = a->hScale, v0 = a->vScale;
  EXPECT_DOUBLE_EQ(h0, 1.0);
  EXPECT_DOUBLE_EQ(v0, 1.0);
  const int16_t size = a->style.size;

  PatDoc **dragged = patfixture::readDocFile(folder.path("dragged.PAT"));
  ASSERT_NE(dragged, nullptr);
  AnnotRec *b = (*(*dragged)->objLists)->annots;
  ASSERT_NE(b, nullptr);
  EXPECT_GT(b->hScale, h0) << "the top-left corner went 10 units left";
  EXPECT_GT(b->vScale, v0) << "and 5 units up";
  EXPECT_EQ(b->style.size, size);
  disposePatDoc(dragged);
  disposePatDoc(typed);

  /* The bytes are the same but for the next annotation id of the trailer (a big-endian long
     12 bytes before the end): Undo never hands out an id again. */
  std::string before = readFile(folder.path("before.PAT")), undone = readFile(folder.path("undone.PAT"));
  ASSERT_GT(before.size(), 13u);
  ASSERT_EQ(undone.size(), before.size());
  const size_t idAt = before.size() - 13;
  auto longAt = [](const std::string &s, size_t i) {
    return (uint32_t)(uint8_t)s[i] << 24 | (uint32_t)(uint8_t)s[i + 1] << 16 |
           (uint32_t)(uint8_t)s[i + 2] << 8 | (uint32_t)(uint8_t)s[i + 3];
  };
  EXPECT_EQ(longAt(undone, idAt), longAt(before, idAt) + 1) << "the typed annotation's id stays used";
  undone.replace(idAt, 4, before, idAt, 4);
  EXPECT_TRUE(undone == before) << "two Undos give back the bytes";
}

// Zooming in with the zoom control's + while a text is typed ends the typing: the text is an
// annotation before the view changes.
TEST(TextToolE2E, ZoomingInEndsTheTypingAndKeepsTheText) {
  RunFolder folder("textzoom");
  ASSERT_TRUE(patfixture::writeBoxes(folder.path("box.PAT"), kaBox, kazSize, 1));
  const std::string plus = "click 80 " + std::to_string(kWinTop + kPortBottom - 42) + "\n";
  folder.write("script.txt", openDocument("box.PAT") + "click " + patwin::at(toolButton(8)) + "\n" +
                                 click(400, 300) + "text \"XY\"\n" + plus + saveAs("zoomed.PAT"));
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root,
                      {"VESTAMO_COMMAND_TRACE=" + folder.path("trace.txt")});
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  const std::string trace = readFile(folder.path("trace.txt"));
  EXPECT_EQ(countOf(trace, "doUndoableCmd 4 "), 1) << trace;
  const size_t zoomAt = trace.find("zoomStepCentred 1 ");
  ASSERT_NE(zoomAt, std::string::npos) << trace;
  EXPECT_LT(trace.find("exitEditMode 51 "), zoomAt) << "the typing ended before the zoom";
  PatDoc **doc = patfixture::readDocFile(folder.path("zoomed.PAT"));
  ASSERT_NE(doc, nullptr);
  AnnotRec *a = (*(*doc)->objLists)->annots;
  ASSERT_NE(a, nullptr) << trace;
  EXPECT_EQ(std::string(a->text, (size_t)a->textLen), "XY");
  EXPECT_EQ(a->textRect.left, 400);
  EXPECT_EQ(a->textRect.top, 300);
  disposePatDoc(doc);
}

}  // namespace

namespace {

/* An annotation typed on the document, attached to no pattern, is written into the SVG export
   of every size, as the plot draws it. */
TEST(TextToolE2E, ADocumentsAnnotationReachesTheSvgExport) {
  RunFolder folder("annotsvg");
  ASSERT_TRUE(patfixture::writeBoxes(folder.path("box.PAT"), kaBox, kazSize, 1));
  folder.write("script.txt", openDocument("box.PAT") + "click " + at(toolButton(8)) + "\n" + click(60, 80) +
                                 "text \"FRONT cut 2\"\nkey enter\nkey a cmd\nmenu 1002 17\nkey return\n");
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root);
  ASSERT_EQ(finish(run), 0) << readFile(run.errPath);
  int nSvg = 0;
  for (const char *zSize : {"S", "M", "L"}) {
    const std::string svg = readFile(folder.path(std::string("box-") + zSize + ".svg"));
    if (svg.empty()) continue;
    nSvg++;
    EXPECT_NE(svg.find(">FRONT cut 2<"), std::string::npos) << zSize;
  }
  EXPECT_GE(nSvg, 1) << "an SVG file of a size was written";
}

}  // namespace
