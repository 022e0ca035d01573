// Fixture of the annotation tests: a real (headless) pattern window with the tool fixture's
// resources, a known style for new annotations, and annotations made at model points.
#ifndef VESTAMO_DESIGN_COMMANDS_TESTS_ANNOTFIXTURE_H
#define VESTAMO_DESIGN_COMMANDS_TESTS_ANNOTFIXTURE_H

#include "design/tools/tests/tooltest.h"

#include <string.h>

#include <string>

#include "design/commands/annottext.h"
#include "design/commands/editmodes.h"
#include "design/commands/undocmd.h"
#include "patmodel/annot.h"
#include "patmodel/undo.h"
#include "platform/toolbox/drawtext.h"

class AnnotTest : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    kept = gCurTextStyle;
    gCurTextStyle = AnnotTextStyle{times, normal, 12, {0, 0, 0}};
  }
  void TearDown() override {
    if (state()->editMode) exitEditMode();
    gCurTextStyle = kept;
    ToolTest::TearDown();
  }
  AnnotRec *firstAnnot() { return (*(*gCurPatDoc)->objLists)->annots; }
  long annotCount() {
    long n = 0;
    for (AnnotRec *a = firstAnnot(); a; a = a->next) n++;
    return n;
  }
  long undoCount() { return (*(*gCurPatDoc)->undoList)->count; }
  /* An annotation of text with its top-left corner at (x, y), laid out, nothing selected. */
  AnnotRec *addText(const char *text, short x, short y) {
    AnnotRec *a = newAnnot();
    const size_t n = strlen(text);
    a->text = (char *)NewPtr((Size)n + 1);
    memcpy(a->text, text, n + 1);
    a->textLen = (int32_t)n;
    a->style = gCurTextStyle;
    a->textRect = Rect{y, x, y, x};
    setAnnotBounds(a, 0);
    addAnnotToDoc(gCurPatDoc, a);
    deselectAnnot(a, 1);
    return a;
  }
  std::string textOf(const AnnotRec *a) { return a->text ? std::string(a->text, (size_t)a->textLen) : ""; }
  TEHandle field() { return state()->textField; }
  std::string fieldText() {
    Handle h = TEGetText(field());
    return h ? std::string(*h, (size_t)TEGetTextLength(field())) : "";
  }
  void type(const char *s) {
    for (; *s; s++) EXPECT_EQ(keyInTextEdit((unsigned char)*s), 1);
  }
  Rect fieldDest() {
    Rect r;
    TEGetDestRect(field(), &r);
    return r;
  }
  AnnotTextStyle kept{};
};

#endif
