// imagecmds_test.cpp: placing an image from a file, dialog 455 (proportional sizes, limits,
// reset, the centre kept, no undo step without a change) and the typed anchor distance.
#include "undofixture.h"

#include <math.h>
#include <unistd.h>

#include <filesystem>

#include "design/commands/imagecmds.h"
#include "design/tools/toolentries.h"
#include "output/images/imagegeom.h"
#include "patmodel/viewmap.h"
#include "output/images/imagedup.h"
#include "patmodel/modelhooks.h"
#include "patmodel/tracking.h"
#include "platform/toolbox/sound.h"
#include "services/ui/osdialogs.h"
#include "storage/commands/filedialogs.h"
#include "storage/files/fileinfo.h"

namespace {

namespace fs = std::filesystem;
using namespace undotest;

// The hook below is a plain function pointer with no room for state, so the folder it answers with
// is kept at file scope. SetUp points it at the current test's own pictures folder.
fs::path gImageFolder;
// Takes the place of the file dialog through gFileDialogProc. It picks the sample picture for an
// image request and returns 0, as a cancelled dialog does, for another kind.
int answerImageDialog(short kind, ConstStringPtr, FileReplyRec *reply, Boolean) {
  if (kind != kFileKindImage) return 0;
  reply->good = 1;
  PathToDirID(gImageFolder.c_str(), &reply->vol, &reply->dirID);
  CopyCStringToPascal("rgb3x2.png", reply->name);
  return 1;
}

// Fixture with a document that has a name and a folder on disk, and a picture waiting in a
// subfolder of it. The dialog and duplication hooks are process-wide, so the earlier values are
// kept here and put back in TearDown.
class ImageCmds : public UndoTest {
 protected:
  void SetUp() override {
    UndoTest::SetUp();
    std::string source = readSource("strings.txt") + readSource("alerts.txt") +
                         readSource("editcmds.txt") + readSource("images.txt");
    useResources(source.c_str());
    static int counter = 0;
    // The process id keeps test programs running at the same time apart, and the counter does the
    // same for the tests within one process. Clearing the path first removes what an earlier
    // process with the same id may have left.
    dir = fs::temp_directory_path() /
          ("vestamo-imagecmds-" + std::to_string(getpid()) + "-" + std::to_string(++counter));
    fs::remove_all(dir);
    fs::create_directories(dir / "pictures");
    // The picture starts one level below the document's folder, not in it, so a test can tell that
    // placing it made a file appear beside the document.
    fs::copy_file(fs::path(VESTAMO_SOURCE_DIR) / "platform/imagelib/tests/data/rgb3x2.png",
                  dir / "pictures" / "rgb3x2.png");
    gImageFolder = dir / "pictures";
    int16_t vol = 0;
    int32_t dirID = 0;
    PathToDirID(dir.c_str(), &vol, &dirID);
    Str255 name;
    CopyCStringToPascal("shirt.pat", name);
    // The document was never saved, so its name and folder are set by hand; dir thereby becomes
    // the folder beside which a placed image is linked.
    setFileInfoFolderFlags(&(*gCurPatDoc)->fileInfo, name, vol, dirID);
    savedDialog = gFileDialogProc;
    gFileDialogProc = answerImageDialog;
    savedDup = gDuplicateImageObjHook;
    gDuplicateImageObjHook = duplicateImageObj;
    /* The dialog's resources stay loaded once read: read them before counting blocks. */
    const long before = tbMemLiveBlocks();
    withDialog(kImageInfoDialogId, [](DialogPtr) {});
    Str255 text;
    for (short i = 1; i <= 10; i++) GetIndString(text, 1005, i);
    // Only the blocks these reads left behind are added to the baseline, so that loaded resources
    // do not look like a leak.
    live += tbMemLiveBlocks() - before;
  }
  void TearDown() override {
    gFileDialogProc = savedDialog;
    gDuplicateImageObjHook = savedDup;
    fs::remove_all(dir);
    UndoTest::TearDown();
  }
  // Posts the keys ahead of time: they wait in the queue until a modal dialog reads them, so this
  // must run before the command that opens it. Return is sent with its own key code 0x24, the
  // other characters with code 0.
  static void keys(const char *s) {
    for (; *s; s++) {
      if (*s == '\r') uitest::postKey(0x0D, 0x24);
      else uitest::postKey((uint8_t)*s, 0x00);
    }
  }
  static std::string itemText(DialogPtr d, short item) {
    Str255 t;
    getItemText(d, item, t);
    return pstr(t);
  }
  // Five model units make a centimetre, so bounds 50 by 25 units read as 10 by 5 cm. The angle is
  // not 0, so that both showing and resetting it can be seen.
  ImageObjRec *image10x5() {
    ImageObjRec *image = addImage("logo.png", 0, 0);
    image->bounds = DRect{100, 100, 150, 125};  /* 10 by 5 cm, centre (125, 112.5) */
    image->naturalWidth = 50;
    image->naturalHeight = 25;
    image->angle = 12;
    return image;
  }

  fs::path dir;
  FileDialogProcPtr savedDialog = nullptr;
  int (*savedDup)(ImageObjRec *) = nullptr;
};

TEST_F(ImageCmds, PlacedImageStandsAtFiftyFiftyAndUndoesInOneStep) {
  ASSERT_EQ(placeImageCommand(), 1);
  ImageObjRec *image = (*(*gCurPatDoc)->objLists)->images;
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->bounds.x0, 50);
  EXPECT_EQ(image->bounds.y0, 50);
  EXPECT_TRUE(image->flags & kImageSel1);
  EXPECT_STREQ(image->fileName, "rgb3x2.png");
  EXPECT_TRUE(fs::exists(dir / "rgb3x2.png")) << "linked beside the document";
  EXPECT_EQ(list()->count, 1);
  ASSERT_EQ(undoCmd(gCurPatDoc), 1);
  EXPECT_EQ((*(*gCurPatDoc)->objLists)->images, nullptr);
}

// The dialog still answers with the same name, but the bytes behind it are no image. The refusal
// must leave neither an image nor an undo entry.
TEST_F(ImageCmds, CancelledOrUnreadableFilePlacesNothing) {
  fs::remove(dir / "pictures" / "rgb3x2.png");
  std::ofstream(dir / "pictures" / "rgb3x2.png") << "not a picture";
  EXPECT_EQ(placeImageCommand(), 0);
  EXPECT_EQ((*(*gCurPatDoc)->objLists)->images, nullptr);
  EXPECT_EQ(list()->count, 0);
}

TEST_F(ImageCmds, SizeItemsKeepTheAspect) {
  ImageObjRec *image = image10x5();
  withDialog(kImageInfoDialogId, [&](DialogPtr d) {
    // The dialog routines are handed only the dialog and find their image through this global, so
    // it has to be set before imageInfoInit.
    gInfoImage = image;
    imageInfoInit(d);
    EXPECT_EQ(itemText(d, kInfoWidth), "10.00");
    EXPECT_EQ(itemText(d, kInfoHeight), " 5.00");
    EXPECT_EQ(itemText(d, kInfoAngle), "12.00");
    // The sides stand 2 to 1, so a width of 20 gives a height of 10, and a height of 5 then brings
    // the width back to 10.
    setText(d, kInfoWidth, "20");
    imageInfoKeepAspect(d, kInfoWidth);
    EXPECT_EQ(itemText(d, kInfoHeight), "10.00");
    setText(d, kInfoHeight, "5");
    imageInfoKeepAspect(d, kInfoHeight);
    EXPECT_EQ(itemText(d, kInfoWidth), "10.00");
    /* A width of 0 is no size: nothing follows it, and the reference stays usable. */
    setText(d, kInfoWidth, "0");
    imageInfoKeepAspect(d, kInfoWidth);
    // The plain "5" is the text typed above; a height written by the dialog would read " 5.00", so
    // this shows the item was not touched.
    EXPECT_EQ(itemText(d, kInfoHeight), "5");
    EXPECT_GE(gInfoWidth, kInfoMinSize);
    // The ratio of 10 to 5 outlived the 0, so a width of 4 gives a height of 2.
    setText(d, kInfoWidth, "4");
    imageInfoKeepAspect(d, kInfoWidth);
    EXPECT_EQ(itemText(d, kInfoHeight), " 2.00");
  });
}

TEST_F(ImageCmds, OutOfRangeValuesBeepAndKeepTheDialog) {
  struct Case {
    const char *width, *height, *angle;
    int accepted;
  };
  // The pairs sit on both sides of each limit: widths 0.1 and 100 and an angle of 360 are still
  // accepted, 0.05, 100.5 and 361 are not. Negative, empty and non-numeric text is refused too.
  const Case cases[] = {
      {"100.5", "5", "0", 0}, {"100", "5", "0", 1},  {"0", "5", "0", 0},
      {"0.05", "5", "0", 0},  {"0.1", "5", "0", 1},  {"10", "-5", "0", 0},
      {"10", "5", "361", 0},  {"10", "5", "360", 1}, {"10", "5", "abc", 0},
      {"ten", "5", "0", 0},   {"10", "", "0", 0},
  };
  for (const Case &c : cases) {
    // Each case gets a fresh image, since an accepted one changes its bounds.
    ImageObjRec *image = image10x5();
    const DRect before = image->bounds;
    withDialog(kImageInfoDialogId, [&](DialogPtr d) {
      gInfoImage = image;
      imageInfoInit(d);
      setText(d, kInfoWidth, c.width);
      setText(d, kInfoHeight, c.height);
      setText(d, kInfoAngle, c.angle);
      const long beeps = tbSoundBeepCount();
      EXPECT_EQ(imageInfoApply(d), c.accepted) << c.width << " " << c.height << " " << c.angle;
      EXPECT_EQ(tbSoundBeepCount() - beeps, c.accepted ? 0 : 1) << c.width;
    });
    if (!c.accepted) {
      EXPECT_EQ(image->bounds.x1, before.x1) << c.width;
    }
  }
}

TEST_F(ImageCmds, ResizeKeepsTheCentreAndResetRestoresThePlacedSize) {
  ImageObjRec *image = image10x5();
  // The placed size differs from the 50 by 25 units now shown, so a reset cannot be mistaken for
  // keeping the current size.
  image->naturalWidth = 30;
  image->naturalHeight = 20;
  gInfoChanged = 0;
  withDialog(kImageInfoDialogId, [&](DialogPtr d) {
    gInfoImage = image;
    imageInfoInit(d);
    setText(d, kInfoWidth, "20");
    setText(d, kInfoHeight, "10");
    ASSERT_EQ(imageInfoApply(d), 1);
  });
  EXPECT_EQ(gInfoChanged, 1);
  EXPECT_DOUBLE_EQ((image->bounds.x0 + image->bounds.x1) / 2, 125);
  EXPECT_DOUBLE_EQ((image->bounds.y0 + image->bounds.y1) / 2, 112.5);
  // 20 cm are 100 units, so the image now runs from 75 to 175 around the unmoved centre at 125.
  EXPECT_DOUBLE_EQ(image->bounds.x1 - image->bounds.x0, 100);
  withDialog(kImageInfoDialogId, [&](DialogPtr d) {
    gInfoImage = image;
    imageInfoInit(d);
    imageInfoReset(d);
    // 30 by 20 units at five to the centimetre are 6 by 4 cm.
    EXPECT_EQ(itemText(d, kInfoWidth), " 6.00");
    EXPECT_EQ(itemText(d, kInfoHeight), " 4.00");
    EXPECT_EQ(itemText(d, kInfoAngle), " 0.00");
    ASSERT_EQ(imageInfoApply(d), 1);
  });
  EXPECT_DOUBLE_EQ(image->bounds.x1 - image->bounds.x0, 30);
  EXPECT_DOUBLE_EQ(image->bounds.y1 - image->bounds.y0, 20);
  EXPECT_EQ(image->angle, 0);
}

TEST_F(ImageCmds, DialogRecordsAnUndoStepOnlyForAChange) {
  ImageObjRec *image = image10x5();
  image->flags |= kImageSel1;
  /* OK on the values as shown: nothing changes. */
  keys("\r");
  EXPECT_EQ(imageInfoCommand(), 0);
  EXPECT_EQ(list()->count, 0);
  /* The width typed over (it is selected when the dialog opens), then OK. */
  keys("20\r");
  EXPECT_EQ(imageInfoCommand(), 1);
  EXPECT_EQ(list()->count, 1);
  EXPECT_DOUBLE_EQ(image->bounds.x1 - image->bounds.x0, 100);
  EXPECT_DOUBLE_EQ(image->bounds.y1 - image->bounds.y0, 50) << "the height followed";
  ASSERT_EQ(undoCmd(gCurPatDoc), 1);
  // The image is fetched from the document again, because undo may have put another record in
  // place of the one held before.
  ImageObjRec *back = (*(*gCurPatDoc)->objLists)->images;
  EXPECT_DOUBLE_EQ(back->bounds.x1 - back->bounds.x0, 50);
}

/* ---------------------------------------------------------------- the typed distance */

class AnchorDistance : public ImageCmds {
 protected:
  void SetUp() override {
    ImageCmds::SetUp();
    /* A square of 20 cm; the image 4 by 4 cm, 6 cm below the top edge and 4 cm from the left
       one: anchor 0 measures to the top, anchor 1 to the left edge. */
    pat = addPat({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    image = addImage("logo.png", 0, 0);
    image->bounds = DRect{20, 30, 40, 50};
    attachImageToPat(image, pat, 0);
    anchorImageToPat(image, pat);
    image->flags |= kImageSel1;
  }
  // Measures the line between the anchor's two ends, so the tests check where the image really
  // lies; dividing by 5 turns units into centimetres.
  double anchorCm(int k) {
    DPoint a, o;
    EXPECT_EQ(getImageAnchor(image, k, &a, &o), 1);
    return sqrt((a.x - o.x) * (a.x - o.x) + (a.y - o.y) * (a.y - o.y)) / 5;
  }
  // Plays one whole entry: starting it switches the edit mode, the value goes straight into the
  // entry field, and applying it must bring the mode back to 0.
  void type(int anchor, double cm) {
    ASSERT_EQ(startAnchorEntry(anchor), 1);
    EXPECT_EQ((*(*gCurPatDoc)->state)->editMode, kEditModeImageDistance);
    gEntryValues[kAnchorEntryField] = cm;
    applyAnchorDistance();
    EXPECT_EQ((*(*gCurPatDoc)->state)->editMode, 0);
  }
  PatRec **pat = nullptr;
  ImageObjRec *image = nullptr;
};

TEST_F(AnchorDistance, TypedDistanceMovesTheImageAndKeepsTheOtherAnchor) {
  ASSERT_NEAR(anchorCm(0), 6, 1e-9);
  ASSERT_NEAR(anchorCm(1), 4, 1e-9);
  type(0, 3);
  EXPECT_NEAR(anchorCm(0), 3, 1e-9);
  EXPECT_NEAR(anchorCm(1), 4, 1e-9);
  // 3 cm are 15 units, so the top edge of the image moves from 30 to 15 below the pattern's top
  // edge at 0.
  EXPECT_DOUBLE_EQ(image->bounds.y0, 15);
  EXPECT_EQ(list()->count, 1);
  type(1, 7.5);
  EXPECT_NEAR(anchorCm(1), 7.5, 1e-9);
  EXPECT_NEAR(anchorCm(0), 3, 1e-9);
  EXPECT_EQ((*gCurPatDoc)->nextPatId, (*pat)->id + 1) << "the temporary duplicate left no id";
}

TEST_F(AnchorDistance, ClickOnADistanceLabelStartsItsEntry) {
  // The table of entries is shared by the whole program, so it is copied here and put back at the
  // end.
  const ToolEntries saved = gToolEntries;
  installImageToolEntries();
  for (int k = 0; k < 2; k++) {
    DPoint from, to;
    Point label;
    Str255 text;
    ASSERT_EQ(imageAnchorLabel(image, k, nullptr, &from, &to, &label, text), 1);
    /* The label's text starts at its point and stands above the baseline. */
    const Point inside = {(short)(label.v - 3), (short)(label.h + 3)};
    EXPECT_EQ(findAnchorLabelAt(inside), k);
    DPoint p;
    // The table's entry takes a model position where the direct call takes a view point, and its
    // result is one higher than the anchor's index.
    viewPtToModel(inside, &p);
    EXPECT_EQ(gToolEntries.findAnchorLabelAt(image, p), k + 1) << "the dispatcher's numbering";
  }
  EXPECT_EQ(findAnchorLabelAt(Point{400, 400}), -1);
  image->flags &= (uint16_t)~kImageSel1;
  EXPECT_EQ(findAnchorLabelAt(Point{0, 0}), -1) << "only the selected image's labels";
  gToolEntries = saved;
}

TEST_F(AnchorDistance, NoCrossingBeepsAndLeavesTheImage) {
  // With a single line there is no crossing to place the image by. The entry still starts; the
  // refusal comes only when the distance is applied.
  image->anchors[1].set = 0;  /* one measuring line only */
  ASSERT_EQ(startAnchorEntry(0), 1);
  gEntryValues[kAnchorEntryField] = 3;
  clearBeepLog();
  applyAnchorDistance();
  EXPECT_EQ(gLastBeepMessage, kBeepAnchorDistance);
  EXPECT_DOUBLE_EQ(image->bounds.y0, 30);
  EXPECT_EQ(list()->count, 0);
  EXPECT_EQ(startAnchorEntry(1), 0) << "an anchor that is not set takes no entry";
}

}  // namespace
