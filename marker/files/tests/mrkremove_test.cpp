/*
 * mrkremove_test.cpp: taking garments out of a marker (a piece on the marker blocks it, another
 * garment's pieces stay, the marker's fabric follows), the marker-made entries' default names
 * and pair bookkeeping, the rectangle dialog's margins in both unit systems, and the Marker
 * menu's two marker-made commands reached by name through the command hook.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "mrkfixture.h"
#include "resfixture.h"
#include "shirtfixture.h"
#include "marker/app/edit/foldcmds.h"
#include "marker/app/edit/mrklists.h"
#include "marker/app/edit/placecmds.h"
#include "marker/app/shell/mrkmenus.h"
#include "marker/files/mrkgarmentcmds.h"
#include "marker/files/mrkaddgarment.h"
#include "marker/files/mrkfabrics.h"
#include "marker/files/mrkmarkermade.h"
#include "marker/files/mrkremove.h"
#include "marker/model/placed.h"
#include "marker/model/placedlists.h"
#include "marker/model/refresh.h"
#include "platform/toolbox/files.h"
#include "platform/toolbox/tests/uiTestSupport.h"
#include "services/ui/questions.h"
#include "services/prefs/newdocprefs.h"
#include "services/util/numbertext.h"

namespace fs = std::filesystem;

namespace {
short gRemoveChoice = 0;
short chooseToRemove(short, const Str255 *, short, short, const char *) { return gRemoveChoice; }

/* The headless display with an empty event queue, as a dialog driven by posted keys needs. */
void quietDisplay() {
  displayStart();
  FlushEvents(everyEvent, 0);
  EventRecord e;
  while (GetNextEvent(everyEvent, &e)) {}
  headlessReset();
}

/* Opens marker's garment dialogs and strings compiled into a resource file: its ref, or -1. */
short openGarmentResources(const fs::path &dir) {
  return openMarkerResources(dir, {"garments.txt", "strings.txt"}, "garments.rsrc");
}

int entriesOf(MGarmentRec **g) {
  int n = 0;
  for (MPieceRec **e = (*gCurMarker)->pieces; e; e = (*e)->next) n += (*e)->garment == g;
  return n;
}
}  // namespace

class RemoveGarment : public MrkFileTest {
 protected:
  void SetUp() override {
    MrkFileTest::SetUp();
    dir = fs::temp_directory_path() / ("vestamo-remove-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    ASSERT_EQ(PathToDirID(dir.c_str(), &vol, &dirID), noErr);
    saved = gNameListDialog;
    gNameListDialog = chooseToRemove;
  }
  void TearDown() override {
    gNameListDialog = saved;
    DisposePtr(gFabricDefault);
    gFabricDefault = nullptr;
    fs::remove_all(dir);
    MrkFileTest::TearDown();
  }
  /* The garment file added and ordered once in every size. */
  MGarmentRec **addOrdered(const char *file) {
    Str255 n;
    CopyCStringToPascal(file, n);
    MGarmentRec **g = addGarmentFile(n, vol, dirID, 0);
    EXPECT_NE(g, nullptr);
    if (!g) return nullptr;
    for (int s = 0; s < 4; s++) (*g)->sizeQty[s] = 1;
    EXPECT_EQ(refreshMarkerPieces(), 1);
    return g;
  }
  /* The shirt ordered once in every size with one back selected on the marker at (100, 200),
     and the rectangle asked for around the selection with 7.5 units (1.5 cm) on every side. */
  PatInstance **layShirtBack(MGarmentRec ***shirt) {
    writeShirtFiles(dir);
    *shirt = addOrdered("SHIRT.GAR");
    MPieceRec **back = *shirt ? (**shirt)->entries[2][1] : nullptr;
    EXPECT_NE(back, nullptr);
    if (!back) return nullptr;
    int32_t orientation = kOrientNormal;
    takePieceFromStock(back, &orientation);
    for (double &m : gRectMargins) m = 7.5;
    gRectAroundBox = 1;
    return newPatInstance(back, 100, 200, orientation, 1, gCurMarker);
  }
  fs::path dir;
  int16_t vol = 0;
  int32_t dirID = 0;
  NameListDialogProc saved = nullptr;
};

// A cotton and a denim shirt: a piece of the denim one on the marker keeps it (error 52,
// nothing changed); once it is off, removing it leaves the cotton shirt's 32 piece entries and
// gives the marker its fabric back; removing the last gives the default fabric.
TEST_F(RemoveGarment, PlacedPiecesBlockAndOtherGarmentsStay) {
  writeShirtFiles(dir);
  ShirtOptions denim;
  denim.garFile = "DENIM.GAR";
  denim.patFile = "DENIM.PAT";
  for (ShirtArticle &a : denim.articles) a.fabric = "Denim";
  writeShirtFiles(dir, denim);
  MGarmentRec **cotton = addOrdered("SHIRT.GAR");
  gQuestionAnswer = 1;
  MGarmentRec **d = addOrdered("DENIM.GAR");
  gQuestionAnswer = 0;
  ASSERT_TRUE(cotton && d);
  EXPECT_STREQ((*(*gCurMarker)->params)->fabricName, "VariousFabrics");
  EXPECT_EQ(entriesOf(cotton), 32);
  EXPECT_EQ(entriesOf(d), 32);

  MPieceRec **onMarker = (*d)->entries[2][1];
  ASSERT_NE(onMarker, nullptr);
  (*onMarker)->remaining -= 1;  /* as a placed piece leaves its entry */
  alertLogClear();
  gRemoveChoice = 1;
  EXPECT_EQ(doRemoveGarment(), 0);
  EXPECT_EQ(shownErrors(), std::vector<short>{kMsgGarmentPlaced});
  EXPECT_EQ((*gCurMarker)->garmentCount, 2);
  EXPECT_EQ(entriesOf(d), 32);

  (*onMarker)->remaining += 1;
  EXPECT_EQ(doRemoveGarment(), 1);
  EXPECT_EQ((*gCurMarker)->garmentCount, 1);
  EXPECT_EQ((*gCurMarker)->garments, cotton);
  EXPECT_EQ(entriesOf(cotton), 32);
  EXPECT_EQ((*gCurMarker)->pieceCount, 32);
  EXPECT_STREQ((*(*gCurMarker)->params)->fabricName, "Cotton");

  setFabricFromCStr(&gFabricDefault, "Default cloth", 0);
  gRemoveChoice = 0;
  EXPECT_EQ(doRemoveGarment(), 1);
  EXPECT_EQ((*gCurMarker)->garments, nullptr);
  EXPECT_EQ((*gCurMarker)->pieces, nullptr);
  EXPECT_STREQ((*(*gCurMarker)->params)->fabricName, "Default cloth");
  EXPECT_EQ(doRemoveGarment(), 0) << "nothing left to remove";
}

// Three marker-made entries make the next default name end in 4; their piece entries turn to
// pairs and back as the fabric presentation changes.
TEST_F(RemoveGarment, MarkerMadeNamesAndPairs) {
  for (int i = 0; i < 3; i++) {
    PatDoc **pats = newPatDoc();
    ASSERT_NE(appendMGarment(pats, gCurMarker), (MGarmentRec **)-1);
  }
  MGarmentRec **g = (*gCurMarker)->garments;
  for (MGarmentRec **x = g; x; x = (*x)->next) (*x)->flags |= kGarmentMarkerMade;
  char name[256];
  nextMarkerMadeName(name);
  ASSERT_GT(strlen(name), 0u);
  EXPECT_EQ(name[strlen(name) - 1], '4');

  MPieceRec **e = newMPiece();
  ASSERT_NE(e, nullptr);
  (*e)->garment = g;
  (*e)->sizeIndex = 0;
  (*e)->pieceIndex = 0;
  (*g)->sizeQty[0] = 1;
  (*e)->perGarment = 1;
  (*e)->total = (*e)->requested = 1;
  (*e)->remaining = 1;
  (*gCurMarker)->pieces = e;
  setMarkerMadePairs();
  EXPECT_EQ((*e)->perGarment, 2);
  EXPECT_EQ((*e)->total, 2);
  EXPECT_EQ((*e)->remaining, 2);
  EXPECT_EQ((*e)->requested, 2);
  setMarkerMadeSingles();
  EXPECT_EQ((*e)->perGarment, 1);
  EXPECT_EQ((*e)->total, 1);
  EXPECT_EQ((*e)->remaining, 1);
  EXPECT_EQ(countFlaggedMGarments(gCurMarker), 3);
}

// The flag bit of a marker-made entry is the set-aside bit: the two readings are one concept,
// not two meanings of one bit. A marker-made entry among ordinary garments is never the first
// active garment, is counted as the inactive one, and the ordinary garments stay active.
TEST_F(RemoveGarment, AMarkerMadeEntryIsTheSetAsideGarment) {
  for (int i = 0; i < 3; i++) {
    PatDoc **pats = newPatDoc();
    ASSERT_NE(appendMGarment(pats, gCurMarker), (MGarmentRec **)-1);
  }
  MGarmentRec **first = getMGarmentByIndex(0, gCurMarker);
  MGarmentRec **made = getMGarmentByIndex(1, gCurMarker);
  MGarmentRec **last = getMGarmentByIndex(2, gCurMarker);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(hasInactiveGarment(gCurMarker), 0);
  (*made)->flags |= kGarmentMarkerMade;
  EXPECT_TRUE((*made)->flags & kGarmentSetAside);
  EXPECT_EQ(countFlaggedMGarments(gCurMarker), 1);
  EXPECT_EQ(hasInactiveGarment(gCurMarker), 1);
  EXPECT_EQ(getFirstActiveMGarment(gCurMarker), first);
  EXPECT_EQ(getNextActiveMGarment(first), last) << "the marker-made entry is passed over";
  (*first)->flags |= kGarmentMarkerMade;
  EXPECT_EQ(getFirstActiveMGarment(gCurMarker), last);
}

// 1.5 typed in a centimetre document is 7.5 marker units and shows as 1.5 again; in an inch
// document the same margin shows as 0.6.
TEST_F(RemoveGarment, RectangleMargins) {
  Str255 typed, shown;
  CopyCStringToPascal("1.5", typed);
  uint8_t (*savedUnits)(void) = gCurDocUnits;
  gCurDocUnits = +[]() -> uint8_t { return kUnitsMetric; };
  double units = 0;
  EXPECT_EQ(rectMarginFromText(typed, &units), 1);
  EXPECT_DOUBLE_EQ(units, 7.5);
  rectMarginText(units, 0, shown);
  EXPECT_EQ(std::string((const char *)shown + 1, shown[0]), "1.5");
  rectMarginText(units, 1, shown);
  EXPECT_EQ(std::string((const char *)shown + 1, shown[0]), "0.6");
  CopyCStringToPascal("one", typed);
  EXPECT_EQ(rectMarginFromText(typed, &units), 0);
  gCurDocUnits = savedUnits;
}

// A rectangle around a placed shirt piece with 1.5 cm margins is a marker-made piece placed at
// once, 7.5 units larger on every side; its copy is unplaced. Removing the marker-made entries
// after question 65 takes the copy and keeps the placed rectangle (error 52); the shirt stays.
TEST_F(RemoveGarment, RectanglePieceCopiesAndTheirRemoval) {
  MGarmentRec **shirt = nullptr;
  PatInstance **laid = layShirtBack(&shirt);
  ASSERT_NE(laid, nullptr);
  strcpy(gRectPieceName, "Block");
  ASSERT_EQ(makeRectPiece(0, 0), 1);
  ASSERT_EQ((*gCurMarker)->garmentCount, 2);
  MGarmentRec **rect = (*shirt)->next;
  EXPECT_TRUE((*rect)->flags & kGarmentMarkerMade);
  EXPECT_STREQ((*(*rect)->garmentRec)->styleName, "Block");
  EXPECT_EQ(std::string((*(*rect)->piecePats[0])->name).rfind("Block               ", 0), 0u)
      << "the name stamped to be unique";
  VertexRec *v = (*(*rect)->piecePats[0])->outline;
  double l = 1e300, t = 1e300, r = -1e300, b = -1e300;
  do {
    l = std::min(l, v->pos.x), t = std::min(t, v->pos.y);
    r = std::max(r, v->pos.x), b = std::max(b, v->pos.y);
    v = v->next;
  } while (v != (*(*rect)->piecePats[0])->outline);
  const PatInstance *p = *laid;
  EXPECT_DOUBLE_EQ(l, p->left - 7.5);
  EXPECT_DOUBLE_EQ(t, p->top - 7.5);
  EXPECT_DOUBLE_EQ(r, p->right + 7.5);
  EXPECT_DOUBLE_EQ(b, p->bottom + 7.5);
  MPieceRec **rectEntry = (*rect)->entries[0][0];
  ASSERT_NE(rectEntry, nullptr);
  EXPECT_EQ((*rectEntry)->remaining, 0) << "placed at once";

  MGarmentRec **copy = duplicateMarkerMadeGarment(rect);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ((*gCurMarker)->garmentCount, 3);
  EXPECT_STREQ((*(*copy)->garmentRec)->styleName, "Block");
  EXPECT_EQ((*(*copy)->entries[0][0])->remaining, 1);
  EXPECT_EQ(countFlaggedMGarments(gCurMarker), 2);

  gQuestionAnswer = 1;
  alertLogClear();
  EXPECT_EQ(doRemoveMarkerMadeGarments(), 1);
  gQuestionAnswer = 0;
  EXPECT_EQ(shownErrors(), std::vector<short>{kMsgGarmentPlaced});
  EXPECT_EQ((*gCurMarker)->garmentCount, 2);
  EXPECT_EQ((*shirt)->next, rect);
  EXPECT_EQ((*rect)->next, nullptr);
}

// On folded fabric, a rectangle round a selected folded piece whose box lies on a fabric edge
// line loses its margin there, is opened at that edge (its last and first points on the line)
// and is made as a single piece; the top line wins when the box lies on both. Without a folded
// piece selected, or off the lines, it keeps every margin and is made as a pair. Rebuilt from its
// own piece it stays as it was made.
TEST_F(RemoveGarment, RectanglePieceOnAFabricEdgeLine) {
  MGarmentRec **shirt = nullptr;
  PatInstance **laid = layShirtBack(&shirt);
  ASSERT_NE(laid, nullptr);
  (*(*gCurMarker)->params)->fabricLayout = kFabricFolded;
  const double top = (*laid)->top, bottom = (*laid)->bottom;
  struct Case {
    const char *what;
    bool folded;
    double firstLine, secondLine;
    double topMargin, bottomMargin;
    int32_t perGarment;
    double openedOn;  /* the y of the edge the outline is opened at; NAN when not opened */
  } cases[] = {
      {"on the first line", true, top, bottom + 40, 0, 7.5, 1, top},
      {"within 0.0001 of it", true, top + 0.00009, bottom + 40, 0, 7.5, 1, top},
      {"on the second line", true, top - 40, bottom, 7.5, 0, 1, bottom},
      {"on both lines", true, top, bottom, 0, 7.5, 1, top},
      {"0.0002 off the line", true, top - 0.0002, bottom + 40, 7.5, 7.5, 2, NAN},
      {"nothing folded selected", false, top, bottom + 40, 7.5, 7.5, 2, NAN},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    MrkStateRec **st = (*(*gCurMarker)->patDoc)->state;
    (*st)->selectionKind = c.folded ? ((*st)->selectionKind | kMrkSelFolded)
                                    : ((*st)->selectionKind & ~(uint32_t)kMrkSelFolded);
    MrkDRect &fabric = (*(*gCurMarker)->options)->fabricRect;
    fabric.top = c.firstLine;
    fabric.bottom = c.secondLine;
    ASSERT_EQ(makeRectPiece(0, 0), 1);
    MGarmentRec **rect = (*shirt)->next;
    ASSERT_NE(rect, nullptr);
    PatRec **pat = (*rect)->piecePats[0];
    double t = 1e300, b = -1e300;
    const VertexRec *v = (*pat)->outline;
    do {
      t = std::min(t, v->pos.y), b = std::max(b, v->pos.y);
      v = v->next;
    } while (v != (*pat)->outline);
    EXPECT_DOUBLE_EQ(t, top - c.topMargin);
    EXPECT_DOUBLE_EQ(b, bottom + c.bottomMargin);
    EXPECT_EQ((*(*rect)->entries[0][0])->perGarment, c.perGarment);
    if (!std::isnan(c.openedOn)) {
      const VertexRec *first = (*pat)->outline;
      EXPECT_DOUBLE_EQ(first->pos.y, c.openedOn);
      EXPECT_DOUBLE_EQ(first->prev->pos.y, c.openedOn);
    }
    /* Rebuilt from its own piece (as Update and Append do), it stays single or a pair. */
    MGarmentRec **rebuilt = rebuildSetAsideGarment(rect);
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ((*(*rebuilt)->entries[0][0])->perGarment, c.perGarment);
    ASSERT_EQ(removeMGarment(rebuilt, 0), 1);
    ASSERT_EQ(removeMGarment(rect, 0), 1);
    (*laid)->flags |= kInstSelected;
  }
}

// Folding switched on and off with a rectangle piece laid: the piece stays on the marker (its
// entry becomes a pair of the two layers, so the fold change finds the stock for it) and comes
// back to one piece per garment when the fabric is opened again; its stock is 0 throughout.
TEST_F(RemoveGarment, ARectanglePieceStaysWhenFoldingIsSwitchedOnAndOff) {
  MGarmentRec **shirt = nullptr;
  ASSERT_NE(layShirtBack(&shirt), nullptr);
  ASSERT_EQ(makeRectPiece(0, 0), 1);
  MGarmentRec **rect = (*shirt)->next;
  ASSERT_NE(rect, nullptr);
  MPieceRec **e = (*rect)->entries[0][0];
  auto rectLaid = [&] {
    int n = 0;
    MrkCursor c;
    for (PatInstance **p = getFirstVisPatInstance(kOrderLeft, gCurMarker, &c); p; p = getNextVisPatInstance(&c))
      n += (*p)->entry == e;
    return n;
  };
  const MrkPlaceHooks saved = gMrkPlaceHooks;
  installMarkerMadeHooks();
  struct Step {
    int32_t layout, perGarment, total;
  } steps[] = {{kFabricFolded, 2, 2}, {kFabricTubular, 2, 2}, {kFabricOpen, 1, 1}, {kFabricTubular, 2, 2}, {kFabricOpen, 1, 1}};
  for (const Step &s : steps) {
    SCOPED_TRACE(s.layout);
    setFoldMode(s.layout);
    EXPECT_EQ(rectLaid(), 1);
    EXPECT_EQ((*e)->perGarment, s.perGarment);
    EXPECT_EQ((*e)->total, s.total);
    EXPECT_EQ((*e)->remaining, 0);
  }
  gMrkPlaceHooks = saved;
}

// A garment's placed pieces go with it: a piece deleted from the marker (hidden, kept for its
// undo) does not block the removal, and one laid when the removal is not refused is taken off
// too; the lists and the marker's piece count hold only the other garment's, and purging the
// hidden pieces afterwards touches nothing freed.
TEST_F(RemoveGarment, PlacedPiecesGoWithTheirGarment) {
  MGarmentRec **shirt = nullptr;
  PatInstance **laid = layShirtBack(&shirt);
  ASSERT_NE(laid, nullptr);
  MGarmentRec **other = addOrdered("SHIRT.GAR");
  ASSERT_NE(other, nullptr);
  int32_t o = kOrientNormal;
  takePieceFromStock((*other)->entries[0][0], &o);
  PatInstance **kept = newPatInstance((*other)->entries[0][0], 400, 100, o, 1, gCurMarker);
  ASSERT_NE(kept, nullptr);
  (*kept)->groupNext = laid;
  (*laid)->groupNext = kept;
  const int32_t before = (*gCurMarker)->instanceCount;
  /* Deleted from the marker: hidden, its stock back. */
  ASSERT_EQ(removePatInstance(laid, gCurMarker, 0), 1);
  ASSERT_EQ(removeMGarment(shirt, 1), 1);
  EXPECT_EQ((*gCurMarker)->instanceCount, before - 1);
  EXPECT_EQ((*kept)->groupNext, nullptr) << "a group of one is no group";
  purgeHiddenInstances(gCurMarker);
  int pieces = 0;
  for (MrkListNode **n = (*gCurMarker)->listByBottom; n; n = (*n)->next, pieces++)
    EXPECT_EQ((PatInstance **)(*n)->item, kept);
  EXPECT_EQ(pieces, 1);

  /* Laid, and the removal not refused. */
  EXPECT_EQ(removeMGarment(other, 0), 1);
  EXPECT_EQ((*gCurMarker)->instanceCount, before - 2);
  EXPECT_EQ((*gCurMarker)->listByBottom, nullptr);
  EXPECT_EQ((*gCurMarker)->listByLeft, nullptr);
  EXPECT_NEAR((*(*gCurMarker)->params)->usedArea, 0, 1e-9);
}

// Rectangle Piece... and Remove All Marker-Made Pieces by the names the Marker menu sends: the
// dialog taken with Return makes a rectangle under the default name around the placed piece;
// a copy of it goes only once question 65 is answered yes, and the placed rectangle stays.
TEST_F(RemoveGarment, MenuCommandsByName) {
  const MrkCmdHooks savedHooks = gMrkCmdHooks;
  installGarmentCommands();
  /* The dialog machinery keeps what its first dialog makes for the rest of the program: one
     dialog cancelled beforehand keeps that out of this test's own blocks. */
  const long cold = tbMemLiveBlocks();
  short resources = openGarmentResources(dir);
  ASSERT_GT(resources, 0);
  quietDisplay();
  uitest::postKey(27, 0x35);  /* Escape: Cancel */
  EXPECT_EQ(gMrkCmdHooks.run("doAddRectPiece", 0), 0);
  EXPECT_EQ((*gCurMarker)->garmentCount, 0);
  CloseResFile(resources);
  live += tbMemLiveBlocks() - cold;

  MGarmentRec **shirt = nullptr;
  ASSERT_NE(layShirtBack(&shirt), nullptr);
  resources = openGarmentResources(dir);
  ASSERT_GT(resources, 0);
  char expected[256];
  nextMarkerMadeName(expected);
  quietDisplay();
  uitest::postKey(13, 0x24);  /* Return: OK with the proposed name and margins */
  EXPECT_EQ(gMrkCmdHooks.run("doAddRectPiece", 0), 1);
  ASSERT_EQ((*gCurMarker)->garmentCount, 2);
  MGarmentRec **rect = (*shirt)->next;
  EXPECT_TRUE((*rect)->flags & kGarmentMarkerMade);
  EXPECT_STREQ((*(*rect)->garmentRec)->styleName, expected);
  ASSERT_NE(duplicateMarkerMadeGarment(rect), nullptr);

  gQuestionAnswer = 0;
  EXPECT_EQ(gMrkCmdHooks.run("doRemoveMarkerMadeGarments", 0), 0);
  EXPECT_EQ(countFlaggedMGarments(gCurMarker), 2) << "question 65 answered no";
  gQuestionAnswer = 1;
  alertLogClear();
  EXPECT_EQ(gMrkCmdHooks.run("doRemoveMarkerMadeGarments", 0), 1);
  gQuestionAnswer = 0;
  const std::vector<short> shown = shownErrors();
  EXPECT_EQ(std::count(shown.begin(), shown.end(), kMsgGarmentPlaced), 1);
  EXPECT_EQ(countFlaggedMGarments(gCurMarker), 1);
  EXPECT_EQ((*rect)->next, nullptr);
  gMrkCmdHooks = savedHooks;
  quietDisplay();
  CloseResFile(resources);
}

// The two name-list dialogs (the fabric chooser and Remove Garments) show the name they are
// given and answer it on OK: their pop-up's menu is in the menu list while they are up, and
// gone afterwards.
TEST_F(RemoveGarment, NameListDialogsOfferTheGivenName) {
  Str255 names[3];
  CopyCStringToPascal("SHIRT.GAR", names[0]);
  CopyCStringToPascal("TROUSERS.GAR", names[1]);
  CopyCStringToPascal("COAT.GAR", names[2]);
  /* The first run of a dialog in the process keeps what the toolbox loads once; count the
     blocks from after one run of each, so that what is checked is that a run leaves nothing
     behind, whichever test ran first. */
  const long beforeFirstRuns = tbMemLiveBlocks();
  const short warmup = openGarmentResources(dir);
  ASSERT_GT(warmup, 0);
  for (short id : {(short)415, (short)416}) {
    quietDisplay();
    uitest::postKey(27, 0x35);
    EXPECT_EQ(runNameListDialog(id, names, 3, 0, nullptr), -1);
  }
  quietDisplay();
  CloseResFile(warmup);
  live += tbMemLiveBlocks() - beforeFirstRuns;
  const short resources = openGarmentResources(dir);
  ASSERT_GT(resources, 0);
  for (short id : {(short)415, (short)416}) {
    SCOPED_TRACE(id);
    for (short index : {(short)0, (short)1, (short)2}) {
      quietDisplay();
      uitest::postKey(13, 0x24);  /* Return: OK with the shown name */
      EXPECT_EQ(runNameListDialog(id, names, 3, index, "x"), index);
      EXPECT_EQ(GetMenuHandle(id), nullptr);
    }
    quietDisplay();
    uitest::postKey(27, 0x35);  /* Escape: Cancel */
    EXPECT_EQ(runNameListDialog(id, names, 3, 1, nullptr), -1);
  }
  quietDisplay();
  CloseResFile(resources);
}
