/*
 * append_test.cpp: Marker > Append and Marker > Merge on markers of the shirt's files: an equal
 * garment adds its quantities and its pieces take copy numbers after those placed, another
 * fabric copies the garment in as a new one, a cancelled file dialog keeps the saved versions,
 * and a marker without a placed piece is refused with its message.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "marker/app/commands/splitpiece.h"
#include "marker/app/palette/piecepalette.h"
#include "marker/app/shell/mrkhooks.h"
#include "marker/files/mrkaddgarment.h"
#include "marker/files/mrkfabrics.h"
#include "marker/files/mrkfile.h"
#include "marker/files/tests/mrkfixture.h"
#include "marker/files/tests/shirtfixture.h"
#include "marker/transfer/tests/blockpiece.h"
#include "marker/model/markerhooks.h"
#include "marker/model/placed.h"
#include "marker/model/placedhooks.h"
#include "marker/model/placedlists.h"
#include "marker/model/refresh.h"
#include "marker/model/versions.h"
#include "marker/transfer/merge.h"
#include "platform/toolbox/files.h"
#include "services/ui/alerts.h"
#include "services/ui/osdialogs.h"
#include "services/ui/questions.h"
#include "storage/commands/filedialogs.h"
#include "storage/files/docfiles.h"

namespace fs = std::filesystem;

namespace {

/* The file the open dialog answers with; none: cancelled. */
Str255 gChosen;
int16_t gChosenVol = 0;
int32_t gChosenDir = 0;
int answerChosen(short, ConstStringPtr, FileReplyRec *reply, Boolean) {
  if (gChosen[0] == 0) return 0;
  reply->good = 1;
  reply->vol = gChosenVol;
  reply->dirID = gChosenDir;
  memcpy(reply->name, gChosen, (size_t)gChosen[0] + 1);
  return 1;
}
int keepVersions(MrkDoc **) { return 1; }

class Append : public MrkFileTest {
 protected:
  void SetUp() override {
    MrkFileTest::SetUp();
    dir = fs::temp_directory_path() / ("vestamo-append-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    ASSERT_EQ(PathToDirID(dir.c_str(), &vol, &dirID), noErr);
    writeShirtFiles(dir);
    savedDialog = gFileDialogProc;
    gFileDialogProc = answerChosen;
    savedVersions = gConfirmDiscardVersionsHook;
    gConfirmDiscardVersionsHook = keepVersions;
    gChosen[0] = 0;
    gQuestionAnswer = 1;
    clearQuestionLog();
    /* The palette cells of garments come and go with them, as in the program. */
    savedShell = gMrkShellHooks;
    savedDrop = gDropGarmentFromPaletteHook;
    gMrkShellHooks.disposePaletteEntries = disposePaletteEntries;
    gDropGarmentFromPaletteHook = removeGarmentFromPalette;
  }
  void TearDown() override {
    gFileDialogProc = savedDialog;
    gConfirmDiscardVersionsHook = savedVersions;
    gDropGarmentFromPaletteHook = savedDrop;
    gQuestionAnswer = 0;
    DisposePtr(gFabricDefault);
    gFabricDefault = nullptr;
    fs::remove_all(dir);
    MrkFileTest::TearDown();
    gMrkShellHooks = savedShell;
  }
  /* The shirt in the current marker, one garment of each size ordered. */
  MGarmentRec **addShirt() {
    Str255 n;
    CopyCStringToPascal("SHIRT.GAR", n);
    MGarmentRec **g = addGarmentFile(n, vol, dirID, 0);
    if (!g) return nullptr;
    for (int s = 0; s < 4; s++) (*g)->sizeQty[s] = 1;
    EXPECT_EQ(refreshMarkerPieces(), 1);
    return g;
  }
  PatInstance **place(MGarmentRec **g, int p, int s, double x) {
    MPieceRec **e = (*g)->entries[p][s];
    EXPECT_NE(e, nullptr);
    int32_t o = 0;
    takePieceFromStock(e, &o);
    PatInstance **made = newPatInstance(e, x, 40, o, 1, gCurMarker);
    if (made) (*made)->flags &= (uint8_t)~kInstSelected;
    return made;
  }
  /* The current marker written as name in the test's folder, which the open dialog then
     answers with; the current marker is a new empty one afterwards. */
  void saveAsSource(const char *name) {
    CopyCStringToPascal(name, gChosen);
    gChosenVol = vol;
    gChosenDir = dirID;
    ASSERT_EQ(createDocFile(kMarkerFileKind, gChosen, vol, dirID), 1);
    ASSERT_EQ(saveMarkerFile(gChosen, vol, dirID), 1);
    freshMarker();
  }
  std::vector<PatInstance **> visible() {
    std::vector<PatInstance **> out;
    MrkCursor c;
    for (PatInstance **p = getFirstVisPatInstance(kOrderLeft, gCurMarker, &c); p; p = getNextVisPatInstance(&c))
      out.push_back(p);
    return out;
  }
  int garments() {
    int n = 0;
    for (MGarmentRec **g = (*gCurMarker)->garments; g; g = (*g)->next) n++;
    return n;
  }

  fs::path dir;
  int16_t vol = 0;
  int32_t dirID = 0;
  FileDialogProcPtr savedDialog = nullptr;
  int (*savedVersions)(MrkDoc **) = nullptr;
  MrkShellHooks savedShell{};
  void (*savedDrop)(MGarmentRec **, MrkDoc **) = nullptr;
};

TEST_F(Append, AnEqualGarmentAddsItsQuantitiesAndItsPiecesFollowThePlacedCopies) {
  MGarmentRec **g = addShirt();
  ASSERT_TRUE(g);
  ASSERT_TRUE(place(g, 0, 1, 50));
  ASSERT_TRUE(place(g, 1, 1, 200));
  saveAsSource("SRC.MRK");
  g = addShirt();
  ASSERT_TRUE(g);
  PatInstance **own = place(g, 0, 1, 30);
  ASSERT_TRUE(own);
  const int32_t ownCopy = (*own)->bundle;
  (*(*gCurMarker)->options)->markerLength = 500.0;
  ASSERT_EQ(appendMarkerCmd(), 1);
  EXPECT_EQ(garments(), 1) << "the same garment file and fabric: no new garment";
  for (int s = 0; s < 4; s++) EXPECT_EQ((*g)->sizeQty[s], 2) << s;
  auto pieces = visible();
  ASSERT_EQ(pieces.size(), 3u);
  int behind = 0;
  for (PatInstance **p : pieces) {
    if (p == own) continue;
    EXPECT_GE((*p)->position.x, 500.0 - 1e-9) << "behind the end of the marker";
    behind++;
    if ((*p)->entry == (*own)->entry) {
      EXPECT_GT((*p)->bundle, ownCopy) << "after the copy placed";
    }
  }
  EXPECT_EQ(behind, 2);
}

TEST_F(Append, SplitHalvesReadFromTheFileComeBackAsCopiesOfTheirOutlines) {
  /* The file keeps the halves, their partners and areas but not how they were cut: the
     appended halves take the outlines the file holds. */
  MGarmentRec **g = addShirt();
  ASSERT_TRUE(g);
  PatInstance **whole = place(g, 0, 1, 50);
  ASSERT_TRUE(whole);
  gSplitSide = 3;
  gSplitPos = ((*whole)->right - (*whole)->left) / 2.0;
  PatInstance **a = nullptr, **b = nullptr;
  ASSERT_EQ(splitPatInstance(whole, 2.5, &a, &b), 1);
  (*a)->flags &= (uint8_t)~kInstSelected;
  (*b)->flags &= (uint8_t)~kInstSelected;
  const double widthA = (*(*a)->outline)->box[2] - (*(*a)->outline)->box[0];
  const double widthB = (*(*b)->outline)->box[2] - (*(*b)->outline)->box[0];
  gPlacedHooks.purgeHiddenInstances(gCurMarker);
  saveAsSource("SPLIT.MRK");
  g = addShirt();
  ASSERT_TRUE(g);
  (*(*gCurMarker)->options)->markerLength = 500.0;
  ASSERT_EQ(appendMarkerCmd(), 1);
  auto pieces = visible();
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ((*pieces[0])->link, pieces[1]);
  EXPECT_EQ((*pieces[1])->link, pieces[0]);
  for (PatInstance **h : pieces) {
    EXPECT_EQ((*h)->orientation, kOrientFree);
    EXPECT_EQ((*h)->splitSide, 0) << "not kept in the file";
    const double *box = (*(*h)->outline)->box;
    EXPECT_NEAR(box[2] - box[0], (*h)->linkCounts ? widthA : widthB, 1e-6);
  }
  MPieceRec **e = (*g)->entries[0][1];
  EXPECT_EQ((*e)->remaining, (*e)->total - 1);
  EXPECT_EQ((*gCurMarker)->instanceCount, 2);
}

TEST_F(Append, AGarmentOfAnotherFabricIsCopiedInAndRemovedAgainWhenItsPiecesCannotBeBuilt) {
  /* The source's shirt for Denim, which no article of the shirt's file is cut from: the append
     copies it in as a garment of its own, whose pieces cannot be built (error 23), removes it
     again and carries nothing. */
  MGarmentRec **g = addShirt();
  ASSERT_TRUE(g);
  ASSERT_TRUE(place(g, 0, 0, 50));
  ASSERT_EQ(setEntryFabric(g, "Denim"), 1);
  saveAsSource("DENIM.MRK");
  g = addShirt();
  ASSERT_TRUE(g);
  const int32_t before = (*g)->sizeQty[0];
  EXPECT_EQ(appendMarkerCmd(), 0);
  EXPECT_EQ(garments(), 1);
  EXPECT_EQ((*g)->sizeQty[0], before) << "the Cotton shirt is not merged with the Denim one";
  EXPECT_TRUE(visible().empty());
}

TEST_F(Append, ACancelledFileDialogKeepsTheMarkerAndItsVersions) {
  MGarmentRec **g = addShirt();
  ASSERT_TRUE(g);
  ASSERT_TRUE(addMarkerVersion(gCurMarker, 0));
  gConfirmDiscardVersionsHook = savedVersions;  /* the real question would drop them */
  gChosen[0] = 0;
  ASSERT_EQ(appendMarkerCmd(), 0);
  EXPECT_NE((*gCurMarker)->versions, nullptr);
  EXPECT_EQ(gQuestionCount, 0);
}

TEST_F(Append, AMarkerWithoutAPlacedPieceIsRefusedWithItsMessage) {
  ASSERT_TRUE(addShirt());
  saveAsSource("EMPTY.MRK");
  MrkDoc **target = gCurMarker;
  alertLogClear();
  EXPECT_EQ(doMergeMarker(), 0);
  EXPECT_EQ(gCurMarker, target) << "the current marker stays current";
  bool told = false;
  for (long i = 0; i < alertLogCount(); i++) {
    AlertLogRec r;
    if (alertLogGet(i, &r) && r.entry == kMsgNoVisiblePieces) told = true;
  }
  EXPECT_TRUE(told);
  EXPECT_EQ(appendMarkerCmd(), 0);
  EXPECT_EQ(garments(), 0);
}

}  // namespace

// A rectangle piece made in the source marker comes in as a garment of its own beside the
// merged shirt, rebuilt from its own piece (name, marks, outline) and laid behind the end.
TEST_F(Append, AGarmentMadeInTheMarkerIsRebuiltFromItsOwnPiece) {
  MGarmentRec **g = addShirt();
  ASSERT_TRUE(g);
  PatInstance **back = place(g, 2, 1, 120);
  ASSERT_TRUE(back);
  MGarmentRec **block = blockRound(back);
  ASSERT_TRUE(block);
  const std::vector<DPoint> outline = outlineOf((*block)->piecePats[0]);
  saveAsSource("BLOCK.MRK");
  g = addShirt();
  ASSERT_TRUE(g);
  ASSERT_TRUE(place(g, 0, 0, 30));
  (*(*gCurMarker)->options)->markerLength = 500.0;
  ASSERT_EQ(appendMarkerCmd(), 1);
  EXPECT_EQ(garments(), 2) << "the shirt merged, the rectangle its own";
  MGarmentRec **now = lastGarment(gCurMarker);
  ASSERT_NE(now, g);
  expectBlock(now, outline);
  const std::vector<PatInstance **> laid = placedOf(gCurMarker, now);
  ASSERT_EQ(laid.size(), 1u);
  EXPECT_GE((*laid[0])->left, 500 - 1) << "behind the end of the marker";
  /* Only a garment made in the marker is rebuilt so; one read from its file is not. */
  EXPECT_EQ(rebuildSetAsideGarment(g), nullptr);
  EXPECT_EQ(garments(), 2);
}
