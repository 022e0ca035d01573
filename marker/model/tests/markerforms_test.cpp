// Picture frames as linked children, replacing a member of a group ring, and the alignment
// choice dialog driven by posted clicks on marker's own template.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/bound.h"
#include "geometry/vertex.h"
#include "marker/model/alignchoice.h"
#include "marker/model/groupring.h"
#include "marker/model/pictureframes.h"
#include "marker/model/placed.h"
#include "marker/model/refreshhooks.h"
#include "markertest.h"
#include "patmodel/current.h"
#include "patmodel/imageobj.h"
#include "patmodel/patdoc.h"
#include "patmodel/patlinks.h"
#include "patmodel/pattern.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/tests/uiTestSupport.h"
#include "services/menubar/cmdtrace.h"
#include "services/ui/dialogitems.h"
#include "services/ui/dialogrunner.h"

namespace {

/* ---- Picture frames ---- */

class PictureFrames : public MarkerTest {
 protected:
  void SetUp() override {
    MarkerTest::SetUp();
    doc_ = newPatDoc();
    ASSERT_NE(doc_, nullptr);
    gCurPatDoc = doc_;
    pat_ = newPat();
    ASSERT_NE(pat_, nullptr);
    // The outline is a 200 by 100 rectangle, so the pictures the tests place lie inside it.
    ASSERT_EQ(addPatWithBound(doc_, pat_, makeRing({{0, 0}, {200, 0}, {200, 100}, {0, 100}}), 0), 1);
  }
  void TearDown() override {
    // The global is cleared before the document goes, so it never points at a disposed one. The
    // base teardown must come last: it compares the live block count with the one taken in SetUp,
    // and the document's blocks would count as left behind.
    gCurPatDoc = nullptr;
    disposePatDoc(doc_);
    MarkerTest::TearDown();
  }
  // Makes a picture with the given bounds, adds it to the document and then attaches it to the
  // pattern. The test keeps no ownership: only the document is disposed in TearDown, and the block
  // count there shows whether the picture went with it.
  ImageObjRec *picture(double x0, double y0, double x1, double y1) {
    ImageObjRec *image = newImageObj();
    EXPECT_NE(image, nullptr);
    image->bounds = {x0, y0, x1, y1};
    addImageObjToDoc(doc_, image);
    EXPECT_EQ(attachImageToPat(image, pat_, 0), 1);
    return image;
  }
  // The linked copies in list order, which the corner table of the next test relies on.
  std::vector<PatRec **> children() const {
    std::vector<PatRec **> out;
    for (AttachLinkRec *l = (*pat_)->copyLinks; l; l = l->next) out.push_back((PatRec **)l->object);
    return out;
  }
  PatDoc **doc_ = nullptr;
  PatRec **pat_ = nullptr;
};

TEST_F(PictureFrames, EveryPictureBecomesAnEightPointChildRoundItAndAcrossIt) {
  picture(10, 10, 50, 30);
  picture(100, 20, 160, 80);
  // Frame outlines are stored relative to the pattern's reference point, so it is subtracted from
  // each expected corner; a pattern without one counts as having it at the origin.
  const DPoint ref = (*pat_)->refPoint ? (*pat_)->refPoint->pos : makeDPt(0, 0);
  ASSERT_EQ(addPictureFrames(pat_), 1);
  std::vector<PatRec **> kids = children();
  ASSERT_EQ(kids.size(), 2u);
  EXPECT_TRUE(hasPictureFrames(pat_));
  /* The image list is newest first: the second picture's frame comes first. */
  const DPoint corners[2][4] = {{{100, 20}, {160, 20}, {160, 80}, {100, 80}},
                                {{10, 10}, {50, 10}, {50, 30}, {10, 30}}};
  // The first four vertices walk round the rectangle and the last four cross it: 3 to 0 closes the
  // outline, 0 to 2 and 1 to 3 are the diagonals. The second picture gives (100,20), (160,20),
  // (160,80), (100,80), (100,20), (160,80), (160,20), (100,80).
  const int order[8] = {0, 1, 2, 3, 0, 2, 1, 3};
  for (size_t k = 0; k < kids.size(); k++) {
    PatRec **c = kids[k];
    EXPECT_TRUE((*c)->options & kOptPictureFrame);
    EXPECT_TRUE((*c)->attrs & kAttrLinkedCopy);
    EXPECT_EQ((*c)->parent, pat_);
    EXPECT_FALSE((*c)->attrs & kAttrOpen) << "a closed outline";
    VertexRec *v = (*c)->outline;
    ASSERT_EQ(countVertices(v), 8);
    for (int i = 0; i < 8; i++, v = v->next) {
      EXPECT_DOUBLE_EQ(v->pos.x, corners[k][order[i]].x - ref.x) << k << " " << i;
      EXPECT_DOUBLE_EQ(v->pos.y, corners[k][order[i]].y - ref.y) << k << " " << i;
    }
  }
  // The option marks the children only; the parent must not be taken for a frame itself.
  EXPECT_FALSE((*pat_)->options & kOptPictureFrame);
}

TEST_F(PictureFrames, TheRefreshMakesTheFramesOnceAndAPatternWithoutPicturesGetsNone) {
  // Having no pictures is a success that makes nothing, not a failure.
  ASSERT_EQ(addPictureFrames(pat_), 1);
  EXPECT_TRUE(children().empty());
  picture(10, 10, 50, 30);
  for (int32_t size = 0; size < 3; size++)
    EXPECT_EQ(gRefreshHooks.addPictureFrames(pat_, (*pat_)->outline, size), 1);
  EXPECT_EQ(children().size(), 1u) << "every size is built from the same pattern";

  /* No point buffer: nothing made, and said so. */
  tbMemFailAfter(1, 0);
  // Called directly, the function goes on to allocate although a frame exists already, which is
  // how the forced failure is reached.
  EXPECT_EQ(addPictureFrames(pat_), 0);
  tbMemFailAfter(0, 0);
  EXPECT_EQ(gMemFailed, 1);
  // The failed call leaves the flag set, so it is cleared once checked.
  gMemFailed = 0;
  EXPECT_EQ(children().size(), 1u);
}

/* ---- Group rings ---- */

class GroupRing : public MarkerTest {
 protected:
  void TearDown() override {
    // The pieces are freed before the base teardown counts the live blocks.
    for (PatInstance **p : pieces_) DisposeHandle((Handle)p);
    MarkerTest::TearDown();
  }
  PatInstance **piece() {
    // Cleared memory leaves groupNext null, which is the ungrouped state.
    PatInstance **p = (PatInstance **)NewHandleClear((Size)sizeof(PatInstance));
    pieces_.push_back(p);
    return p;
  }
  /* A ring of the pieces in order. */
  static void ring(const std::vector<PatInstance **> &m) {
    // The modulo links the last piece back to the first; a single piece links to itself.
    for (size_t i = 0; i < m.size(); i++) (*m[i])->groupNext = m[(i + 1) % m.size()];
  }
  std::vector<PatInstance **> pieces_;
};

TEST_F(GroupRing, TheNewPieceTakesTheOldOnesPlaceAndAnUngroupedPieceIsNoMember) {
  PatInstance **a = piece(), **b = piece(), **c = piece(), **d = piece(), **n = piece();
  EXPECT_FALSE(replaceInGroupRing(a, n)) << "a is not grouped";
  EXPECT_EQ((*n)->groupNext, nullptr);

  // a, b, c becomes a, n, c: the predecessor and the new piece are relinked, and b leaves the ring
  // ungrouped, so it can serve as the new piece below.
  ring({a, b, c});
  EXPECT_TRUE(replaceInGroupRing(b, n));
  EXPECT_EQ((*a)->groupNext, n);
  EXPECT_EQ((*n)->groupNext, c);
  EXPECT_EQ((*c)->groupNext, a);
  EXPECT_EQ((*b)->groupNext, nullptr);

  ring({d});  // a group of one: the new piece becomes the group
  EXPECT_TRUE(replaceInGroupRing(d, b));
  EXPECT_EQ((*b)->groupNext, b);
  EXPECT_EQ((*d)->groupNext, nullptr);

  // A damaged chain that loops past a, or ends, changes nothing.
  (*a)->groupNext = c;
  (*c)->groupNext = n;
  (*n)->groupNext = c;
  // The chain runs a, c, n, c and never comes back to a, so the search must end by itself instead
  // of waiting for its start.
  EXPECT_FALSE(replaceInGroupRing(a, d));
  (*n)->groupNext = nullptr;
  EXPECT_FALSE(replaceInGroupRing(a, d));
  EXPECT_EQ((*a)->groupNext, c);
  EXPECT_EQ((*d)->groupNext, nullptr);
}

/* ---- The alignment choice ---- */

std::string markerResource(const char *name) {
  std::ifstream in(std::string(VESTAMO_SOURCE_DIR) + "/resources/marker/" + name);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

/* Clicks the test posts once the dialog is up (showing flushes what came before). */
std::vector<short> gScript;
// The dialog last shown, or null if none was. The tests only compare it with null, as the dialog
// may be gone by then.
DialogPtr gShown;

// Stands in for the show hook. Clicks can be posted only from here, because the dialog must exist
// for its items to be located and the run that follows reads them as input.
void showAndPostScript(DialogPtr dialog) {
  defaultShowDialogWithDefault(dialog);
  gShown = dialog;
  for (short item : gScript) {
    short type;
    Handle h;
    Rect box;
    GetDialogItem(dialog, item, &type, &h, &box);
    Point p = {(short)((box.top + box.bottom) / 2), (short)((box.left + box.right) / 2)};
    // Item boxes are in the dialog's own coordinates, while posted mouse events need global ones.
    LocalToGlobalWindow(dialog, &p);
    uitest::postDown(p);
    uitest::postUp(p);
  }
}

class AlignChoice : public uitest::UiTest {
 protected:
  void SetUp() override {
    // Taken before the base SetUp, which may change the current port.
    GetPort(&port_);
    UiTest::SetUp();
    useResources(markerResource("alignchoice.txt").c_str());
    // -1 means no choice has been made yet; initAlignChoice then falls back to the centres.
    gAlignChoice = -1;
    gShowDialogWithDefault = showAndPostScript;
    gShown = nullptr;
  }
  void TearDown() override {
    gShowDialogWithDefault = defaultShowDialogWithDefault;
    gAlignChoice = -1;
    gScript.clear();
    UiTest::TearDown();
    /* Later tests make text edit records in the port they started with. */
    SetPort(port_);
  }
  // The one alignment button that is on, 0 if none is, or -1 if two or more are, so a comparison
  // with an item also proves that the others are off.
  static short on(DialogPtr d) {
    short found = 0;
    for (short i = kAlignLeft; i <= kAlignNoShift; i++)
      if (isCtlItemOn(d, i)) found = found ? -1 : i;
    return found;
  }
  GrafPtr port_ = nullptr;
};

TEST_F(AlignChoice, StartsAtCentresAndShowsTheChoiceAsItsOnlyButtonOn) {
  DialogPtr d = GetNewDialog(kAlignChoiceDialogId, nullptr, (WindowPtr)-1);
  ASSERT_NE(d, nullptr);
  initAlignChoice(d);
  EXPECT_EQ(gAlignChoice, kAlignCentres);
  EXPECT_EQ(on(d), kAlignCentres);
  gAlignChoice = kAlignTop;
  initAlignChoice(d);
  EXPECT_EQ(gAlignChoice, kAlignTop) << "a choice made stays";
  EXPECT_EQ(on(d), kAlignTop);
  DisposeDialog(d);
}

TEST_F(AlignChoice, ClicksChooseOkKeepsAndCancelGivesBackTheChoice) {
  struct Case {
    std::vector<short> clicks;
    int accepted;
    int32_t choice;
  };
  // The cases run in order and share gAlignChoice. The third clicks right and cancels, so it gets
  // back the no-shift choice of the second, and the fourth accepts that same choice without
  // touching a button.
  const Case cases[] = {
      {{kAlignLeft, kAlignItemOK}, 1, kAlignLeft},
      {{kAlignBottom, kAlignNoShift, kAlignItemOK}, 1, kAlignNoShift},
      {{kAlignRight, kAlignItemCancel}, 0, kAlignNoShift},
      {{kAlignItemOK}, 1, kAlignNoShift},
  };
  for (const Case &c : cases) {
    gScript = c.clicks;
    EXPECT_EQ(runAlignChoiceDialog(), c.accepted);
    EXPECT_NE(gShown, nullptr) << "shown with its default button";
    EXPECT_EQ(gAlignChoice, c.choice);
  }
}

TEST_F(AlignChoice, AMissingTemplateRefusesTheCommand) {
  // With the resource file closed the template cannot be loaded, so the run must return 0 before
  // the show hook is reached and leave the earlier choice alone.
  CloseResFile(refNum_);
  refNum_ = -1;
  gAlignChoice = kAlignTop;
  EXPECT_EQ(runAlignChoiceDialog(), 0);
  EXPECT_EQ(gShown, nullptr);
  EXPECT_EQ(gAlignChoice, kAlignTop);
}

}  // namespace
