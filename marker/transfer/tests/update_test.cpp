/*
 * update_test.cpp: the source check of a marker (changed, undated, missing, moved beside the
 * marker, the switch and the silenced alerts) and the update that rebuilds a marker from the
 * shirt's files: the placement comes back piece for piece, sizes are matched by name, and a
 * garment file that cannot be read leaves the old marker as it was.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "marker/app/commands/mrksources.h"
#include "marker/app/prefs/mrkprefs.h"
#include "marker/app/shell/mrkhooks.h"
#include "marker/files/mrkaddgarment.h"
#include "marker/files/mrkfabrics.h"
#include "marker/files/tests/mrkfixture.h"
#include "marker/files/tests/shirtfixture.h"
#include "marker/transfer/tests/blockpiece.h"
#include "marker/model/overlapcheck.h"
#include "marker/model/placed.h"
#include "marker/model/placedlists.h"
#include "marker/model/refresh.h"
#include "marker/transfer/sources.h"
#include "marker/transfer/transfer.h"
#include "marker/transfer/update.h"
#include "platform/toolbox/files.h"
#include "services/ui/osdialogs.h"
#include "services/ui/questions.h"
#include "storage/commands/filedialogs.h"
#include "storage/files/fileinfo.h"

namespace fs = std::filesystem;

namespace {

// Answers 0 at once and leaves the reply record alone, so a test that reaches a file question goes
// on as if no file had been picked and never waits for a user.
int noFileChosen(short, ConstStringPtr, FileReplyRec *, Boolean) { return 0; }

// A plain-value copy of a placed piece. It holds indices and numbers but no handles, so a snapshot
// can still be compared after a successful update has disposed the document it was taken from. The
// grouped field says only that the piece has a group link, not which partner it leads to.
struct Placed {
  int32_t piece, size, orientation, bundle;
  double x, y, rotCos, rotSin;
  bool grouped;
};

// Lists the visible pieces in kOrderLeft, so entry i of two snapshots is the same piece as long as
// the positions agree. Pieces are told apart by piece and size index, because the entry handles
// differ between the old and the rebuilt marker.
std::vector<Placed> placement(MrkDoc **doc) {
  std::vector<Placed> out;
  MrkCursor c;
  for (PatInstance **p = getFirstVisPatInstance(kOrderLeft, doc, &c); p; p = getNextVisPatInstance(&c))
    out.push_back({(*(*p)->entry)->pieceIndex, (*(*p)->entry)->sizeIndex, (*p)->orientation,
                   (*p)->bundle, (*p)->position.x, (*p)->position.y, (*p)->rotCos, (*p)->rotSin,
                   (*p)->groupNext != nullptr});
  return out;
}

// Each test gets freshly written shirt files in a temporary folder and a marker whose file record
// points to a subfolder. The two folders must differ: otherwise the search beside the marker could
// not be told from the search in the garment's own folder.
class Update : public MrkFileTest {
 protected:
  void SetUp() override {
    MrkFileTest::SetUp();
    // The process id keeps test processes that run side by side out of each other's folder. A
    // leftover folder of the same name is removed before it is made again.
    dir = fs::temp_directory_path() / ("vestamo-update-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "marker");
    ASSERT_EQ(PathToDirID(dir.c_str(), &vol, &dirID), noErr);
    ASSERT_EQ(PathToDirID((dir / "marker").c_str(), &mvol, &mdirID), noErr);
    // The dialog procedure and the flag are globals that outlive the test, so their values are
    // saved here and put back in TearDown.
    savedDialog = gFileDialogProc;
    gFileDialogProc = noFileChosen;
    savedFlag = gGeneralFlagB;
    // The switch of the source check; with 0 the check reports nothing.
    gGeneralFlagB = 1;
    // Questions are answered yes by default. Without this updateMarkerCmd would return 0 at its
    // first question.
    gQuestionAnswer = 1;
    clearQuestionLog();
    // Puts the real source check behind gWarnSourcesChangedHook, which check() calls. Running it
    // again for each test is harmless, since it does not chain the command handler to itself.
    installMarkerTransfer();
    writeShirtFiles(dir);
    /* The marker lives in a folder of its own. */
    Str255 name;
    CopyCStringToPascal("SHIRT.MRK", name);
    // The update and the source check turn to this folder when the garment file is no longer in
    // its own.
    setFileInfoFolderFlags(&(*(*gCurMarker)->patDoc)->fileInfo, name, mvol, mdirID);
  }
  void TearDown() override {
    gFileDialogProc = savedDialog;
    gGeneralFlagB = savedFlag;
    gQuestionAnswer = 0;
    DisposePtr(gFabricDefault);
    // Cleared after disposal so that the next test does not start with a pointer to freed memory.
    gFabricDefault = nullptr;
    fs::remove_all(dir);
    MrkFileTest::TearDown();
  }
  // Reads the shirt into the current marker, orders two of each size and builds the piece entries
  // that placeSome() takes from. The check inside is an EXPECT because gtest's ASSERT macros work
  // only in functions that return void.
  MGarmentRec **add() {
    Str255 n;
    CopyCStringToPascal("SHIRT.GAR", n);
    MGarmentRec **g = addGarmentFile(n, vol, dirID, 0);
    if (!g) return nullptr;
    for (int s = 0; s < 4; s++) (*g)->sizeQty[s] = 2;
    EXPECT_EQ(refreshMarkerPieces(), 1);
    return g;
  }
  /* Places pieces of the garment: a few codes, a free angle and a group. */
  void placeSome(MGarmentRec **g) {
    MrkDoc **doc = gCurMarker;
    struct Spot { int p, s; double x, y; int32_t code; } spots[] = {
        {0, 0, 50, 40, kOrientNormal}, {2, 1, 400, 60, kOrientHalfTurn},
        {5, 2, 700, 30, kOrientNormal}, {6, 3, 900, 90, kOrientNormal}};
    std::vector<PatInstance **> made;
    for (auto &s : spots) {
      MPieceRec **e = (*g)->entries[s.p][s.s];
      ASSERT_NE(e, nullptr) << s.p << " " << s.s;
      int32_t o = s.code;
      // The orientation goes in by address, and the instance is made with whatever value it holds
      // after the call.
      takePieceFromStock(e, &o);
      PatInstance **p = newPatInstance(e, s.x, s.y, o, 1, doc);
      ASSERT_NE(p, nullptr);
      (*p)->flags &= (uint8_t)~kInstSelected;
      made.push_back(p);
    }
    // 0.4 radians gives a cosine of about 0.921 and a sine of about 0.389. That is no quarter or
    // half turn, so the orientation code alone could not bring it back.
    ASSERT_TRUE(rotatePatInstance(made[2], cos(0.4), sin(0.4)));
    (*made[0])->groupNext = made[3];
    (*made[3])->groupNext = made[0];
  }
  // Sets the file's date relative to now: 3600 makes it an hour newer than anything the garment
  // recorded when it was read, -3600 an hour older than now.
  void touch(const fs::path &p, int seconds) {
    fs::last_write_time(p, fs::file_time_type::clock::now() + std::chrono::seconds(seconds));
  }
  // Keeps only the entries of kind kAlertLogOwn; other logged alerts do not count as source
  // warnings.
  std::vector<short> sourceWarnings() {
    std::vector<short> out;
    for (long i = 0; i < alertLogCount(); i++) {
      AlertLogRec r;
      if (alertLogGet(i, &r) && r.kind == kAlertLogOwn) out.push_back(r.entry);
    }
    return out;
  }
  // Runs one source check from a known state: the log is emptied and the pending bit set first, so
  // the result holds the warnings of this run alone.
  std::vector<short> check() {
    alertLogClear();
    (*(*gCurMarker)->options)->flags |= kMrkOptSourcesPending;
    gWarnSourcesChangedHook(gCurMarker);
    return sourceWarnings();
  }

  fs::path dir;
  int16_t vol = 0, mvol = 0;
  int32_t dirID = 0, mdirID = 0;
  FileDialogProcPtr savedDialog = nullptr;
  uint8_t savedFlag = 1;
};

TEST_F(Update, SourceCheckWarnsOnceForChangedUndatedOrMissingFiles) {
  MGarmentRec **g = add();
  ASSERT_NE(g, nullptr);
  EXPECT_TRUE(check().empty());
  // A check that was allowed to run clears the pending bit, which is what keeps the same warning
  // from coming up at each showing.
  EXPECT_FALSE((*(*gCurMarker)->options)->flags & kMrkOptSourcesPending);

  touch(dir / "SHIRT.GAR", 3600);
  EXPECT_EQ(check(), std::vector<short>{kMsgSourceChanged});
  // The garment file goes back to an old date, so the warning that follows can only come from the
  // pattern file.
  touch(dir / "SHIRT.GAR", -3600);
  touch(dir / "SHIRT.PAT", 3600);
  EXPECT_EQ(check(), std::vector<short>{kMsgSourceChanged}) << "a pattern file of an article";

  /* Switched off, or silenced while the nesting driver works: nothing, and the bit stays. */
  gGeneralFlagB = 0;
  EXPECT_TRUE(check().empty());
  // The bit must survive a suppressed check, or the warning would be lost once the switch is on
  // again.
  EXPECT_TRUE((*(*gCurMarker)->options)->flags & kMrkOptSourcesPending);
  gGeneralFlagB = 1;
  gQuietAlerts = 1;
  EXPECT_TRUE(check().empty());
  gQuietAlerts = 0;

  touch(dir / "SHIRT.PAT", -3600);
  // A zero filesWord is what the check reports as undated. The stored word is put back for the
  // steps that follow.
  const int32_t stored = (*g)->filesWord;
  (*g)->filesWord = 0;
  EXPECT_EQ(check(), std::vector<short>{kMsgSourceUndated});
  (*g)->filesWord = stored;

  /* Moved beside the marker file with its pattern file: found there. */
  fs::rename(dir / "SHIRT.GAR", dir / "marker" / "SHIRT.GAR");
  // The garment file was moved, so its old place is empty and the search has to go on beside the
  // marker.
  fs::copy_file(dir / "SHIRT.PAT", dir / "marker" / "SHIRT.PAT");
  // An older date is no change: with both files an hour back the check stays silent.
  touch(dir / "marker" / "SHIRT.GAR", -3600);
  touch(dir / "marker" / "SHIRT.PAT", -3600);
  EXPECT_TRUE(check().empty()) << "found beside the marker file";
  touch(dir / "marker" / "SHIRT.GAR", 3600);
  EXPECT_EQ(check(), std::vector<short>{kMsgSourceChanged}) << "its date is the one compared";
  // Now the garment file is in neither folder.
  fs::remove(dir / "marker" / "SHIRT.GAR");
  EXPECT_EQ(check(), std::vector<short>{kMsgSourceMissing});
}

TEST_F(Update, UnchangedSourcesGiveTheSamePlacement) {
  MGarmentRec **g = add();
  ASSERT_NE(g, nullptr);
  placeSome(g);
  GuideLineRec **line = (GuideLineRec **)NewHandleClear((Size)sizeof(GuideLineRec));
  (*line)->position = 321.5;
  (*line)->flags = kGuideAlong;
  addGuideLine(line, gCurMarker);
  (*gCurMarker)->costing.fabricWeight = 187.25;
  (*gCurMarker)->costing.orderQuantity = 1200;
  (*gCurMarker)->nestSetting3 = 77;
  // Taken before the update, which disposes the old document when it succeeds. From then on old
  // serves only as an address to compare.
  const std::vector<Placed> before = placement(gCurMarker);
  const double area = (*(*gCurMarker)->params)->usedArea;
  MrkDoc **old = gCurMarker;
  ASSERT_EQ(updateMarkerCmd(), 1);
  ASSERT_NE(gCurMarker, old);
  const std::vector<Placed> after = placement(gCurMarker);
  // Fatal on a mismatch, because the loop below indexes both lists with the same i.
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < before.size(); i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(after[i].piece, before[i].piece);
    EXPECT_EQ(after[i].size, before[i].size);
    EXPECT_EQ(after[i].orientation, before[i].orientation);
    EXPECT_EQ(after[i].bundle, before[i].bundle);
    EXPECT_NEAR(after[i].x, before[i].x, 1e-9);
    EXPECT_NEAR(after[i].y, before[i].y, 1e-9);
    EXPECT_NEAR(after[i].rotCos, before[i].rotCos, 1e-9);
    EXPECT_NEAR(after[i].rotSin, before[i].rotSin, 1e-9);
    EXPECT_EQ(after[i].grouped, before[i].grouped);
  }
  // The update sets the used area to 0 and the pieces add to it again as they are placed, hence a
  // tolerance for the sum.
  EXPECT_NEAR((*(*gCurMarker)->params)->usedArea, area, 1e-6);
  ASSERT_NE((*gCurMarker)->guides, nullptr);
  // Guide lines move over and settings are copied, neither is recomputed, so these values must
  // match exactly.
  EXPECT_EQ((*(*gCurMarker)->guides)->position, 321.5);
  EXPECT_EQ((*gCurMarker)->costing.fabricWeight, 187.25);
  EXPECT_EQ((*gCurMarker)->costing.orderQuantity, 1200);
  EXPECT_EQ((*gCurMarker)->nestSetting3, 77);
  EXPECT_EQ(gLastQuestion, kAskUpdateMarker);
}

// The strip's overlap light after an update shows whether the carried pieces overlap: the
// rebuild must not put it out over pieces that lie on each other, nor leave it on over
// pieces that do not.
TEST_F(Update, TheOverlapLightFollowsTheCarriedPieces) {
  MGarmentRec **g = add();
  ASSERT_NE(g, nullptr);
  const double xs[] = {50, 400};
  for (int k = 0; k < 2; k++) {
    MPieceRec **e = (*g)->entries[0][k];
    ASSERT_NE(e, nullptr);
    int32_t o = kOrientNormal;
    takePieceFromStock(e, &o);
    ASSERT_NE(newPatInstance(e, xs[k], 40, o, 1, gCurMarker), nullptr);
  }
  // Looks up gCurMarker on each call, so it reads the new document after an update.
  auto light = [] { return ((*(*gCurMarker)->options)->flags & kMrkOptOverlap) != 0; };
  // Confirms the starting state; the light is then switched on wrongly, and the update has to put
  // it out.
  ASSERT_EQ(anyPiecesOverlap(gCurMarker), 0);
  (*(*gCurMarker)->options)->flags |= kMrkOptOverlap;
  ASSERT_EQ(updateMarkerCmd(), 1);
  EXPECT_FALSE(light()) << "pieces apart";
  /* The second piece laid over the first. */
  MrkCursor c;
  // The instances from before the update went with the old document, so they are fetched again
  // from the new one.
  PatInstance **first = getFirstVisPatInstance(kOrderLeft, gCurMarker, &c);
  PatInstance **second = getNextVisPatInstance(&c);
  ASSERT_NE(second, nullptr);
  // The shift is relative: with the pieces at 50 and 400 it is 50 + 10 - 400 = -340, which puts
  // the second at 60.
  movePatInstance(second, (*first)->position.x + 10 - (*second)->position.x, 0);
  ASSERT_NE(anyPiecesOverlap(gCurMarker), 0);
  (*(*gCurMarker)->options)->flags |= kMrkOptOverlap;
  ASSERT_EQ(updateMarkerCmd(), 1);
  EXPECT_TRUE(light()) << "pieces on each other";
}

// Sizes are matched by name, not by position. M keeps its 5, while XXL equals no old name and so
// does not inherit the 7 that XL had in the same place.
TEST_F(Update, RenamedSizeStartsFromTheNewFile) {
  MGarmentRec **g = add();
  ASSERT_NE(g, nullptr);
  (*g)->sizeQty[1] = 5;   /* M */
  (*g)->sizeQty[3] = 7;   /* XL, renamed below */
  ASSERT_EQ(refreshMarkerPieces(), 1);
  ShirtOptions o;
  o.sizes = {"S", "M", "L", "XXL"};
  writeShirtFiles(dir, o);
  /* What a fresh garment of the new file starts with in its last size. */
  ASSERT_EQ(updateMarkerCmd(), 1);
  MGarmentRec **n = (*gCurMarker)->garments;
  ASSERT_NE(n, nullptr);
  EXPECT_EQ((*n)->sizeQty[1], 5);
  EXPECT_NE((*n)->sizeQty[3], 7);
  EXPECT_STREQ((*(*n)->garmentRec)->sizeNames[3], "XXL");
}

TEST_F(Update, UnreadableGarmentLeavesTheOldMarker) {
  MGarmentRec **g = add();
  ASSERT_NE(g, nullptr);
  placeSome(g);
  const std::vector<Placed> before = placement(gCurMarker);
  const double area = (*(*gCurMarker)->params)->usedArea;
  // Copied into a string of its own, because undoing an update frees the record's fabric name and
  // puts another block in its place.
  const std::string fabric = (*(*gCurMarker)->params)->fabricName;
  MrkDoc **old = gCurMarker;
  fs::remove(dir / "SHIRT.GAR");
  EXPECT_EQ(updateMarkerCmd(), 0);
  EXPECT_EQ(gCurMarker, old);
  EXPECT_EQ(placement(old).size(), before.size());
  EXPECT_NEAR((*(*old)->params)->usedArea, area, 1e-9);
  EXPECT_EQ(std::string((*(*old)->params)->fabricName), fabric);
  // The same handle, not an equal garment: a failed update leaves the old garment list in place.
  EXPECT_EQ((*old)->garments, g);

  /* Refusing to let the saved versions go, asked once the rebuild is done, undoes it. */
  writeShirtFiles(dir);
  (*old)->versionCount = 1;
  int asked = 0;
  auto savedConfirm = gConfirmDiscardVersionsHook;
  // A lambda without captures converts to a plain function pointer, so it reaches the counter
  // through a static.
  static int *sAsked;
  sAsked = &asked;
  gConfirmDiscardVersionsHook = [](MrkDoc **) { ++*sAsked; return 0; };
  EXPECT_EQ(updateMarkerCmd(), 0);
  gConfirmDiscardVersionsHook = savedConfirm;
  (*old)->versionCount = 0;
  // Asked exactly once, after the garments could be read again.
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(gCurMarker, old);
  EXPECT_EQ(placement(old).size(), before.size());
  EXPECT_NEAR((*(*old)->params)->usedArea, area, 1e-9);

  /* Declining the question changes nothing either. */
  writeShirtFiles(dir);
  // With this answer the command returns before it makes a new document.
  gQuestionAnswer = 0;
  EXPECT_EQ(updateMarkerCmd(), 0);
  EXPECT_EQ(gCurMarker, old);
}

}  // namespace

// Update rebuilds the shirt from its files and a rectangle piece made in the marker from its own
// piece: both garments are there again, the rectangle with its name, second mark and outline,
// placed where it lay.
TEST_F(Update, AGarmentMadeInTheMarkerIsRebuiltFromItsOwnPiece) {
  MGarmentRec **g = add();
  ASSERT_NE(g, nullptr);
  MPieceRec **e = (*g)->entries[2][1];
  ASSERT_NE(e, nullptr);
  int32_t o = kOrientNormal;
  takePieceFromStock(e, &o);
  PatInstance **back = newPatInstance(e, 120, 80, o, 1, gCurMarker);
  ASSERT_NE(back, nullptr);
  MGarmentRec **block = blockRound(back);
  ASSERT_NE(block, nullptr);
  // The outline and the position are copied as values, since the block and its instance belong to
  // the document that the update disposes.
  const std::vector<DPoint> outline = outlineOf((*block)->piecePats[0]);
  std::vector<PatInstance **> laid = placedOf(gCurMarker, block);
  ASSERT_EQ(laid.size(), 1u);
  const DPoint at = (*laid[0])->position;
  const std::vector<Placed> before = placement(gCurMarker);
  MrkDoc **old = gCurMarker;
  ASSERT_EQ(updateMarkerCmd(), 1);
  ASSERT_NE(gCurMarker, old);
  EXPECT_EQ((*gCurMarker)->garmentCount, 2);
  MGarmentRec **now = lastGarment(gCurMarker);
  expectBlock(now, outline);
  laid = placedOf(gCurMarker, now);
  ASSERT_EQ(laid.size(), 1u) << "its piece comes back on the marker";
  EXPECT_NEAR((*laid[0])->position.x, at.x, 1e-9);
  EXPECT_NEAR((*laid[0])->position.y, at.y, 1e-9);
  EXPECT_EQ(placement(gCurMarker).size(), before.size()) << "the shirt's back too";
}
