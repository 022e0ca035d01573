/*
 * sizerange_test.cpp: the size range dialog on the current garment's sizes, driven by posted
 * input on design's own template: pages, insertion and deletion with their size map and dimmed
 * columns, the base size, the in-use boxes and the stored size ranges with their file.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "design/garments/garmentcmds.h"
#include "design/garments/garmentwindow.h"
#include "design/garments/nameprefix.h"
#include "design/garments/sizerange.h"
#include "design/garments/sizerangeapply.h"
#include "design/garments/tests/dialogclicks.h"
#include "geometry/bound.h"
#include "geometry/vertex.h"
#include "patmodel/current.h"
#include "patmodel/garment.h"
#include "patmodel/grule.h"
#include "patmodel/innerpts.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/sizelist.h"
#include "patmodel/sizelists.h"
#include "patmodel/sizename.h"
#include "services/ui/beeps.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/questions.h"
#include "services/ui/strutils.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/offscreen.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/sound.h"
#include "platform/toolbox/windows.h"
#include "shell/prefsdialogs/prefsdialogs.h"
#include "shell/prefsfile/sizesets.h"
#include "services/prefs/prefsglobals.h"

namespace fs = std::filesystem;

namespace {

constexpr short kDialog = kSizeRangeDialogId;
short row(short first, int k) { return (short)(first + 6 * k); }
std::string cstr(const char *s) { return s ? s : ""; }

class SizeRange : public uitest::UiTest {
 protected:
  static void SetUpTestSuite() { initSizeTables(); }
  void SetUp() override {
    UiTest::SetUp();
    root = fs::path(::testing::TempDir()) / ("sizerange_" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "data" / "vestamo");
    fs::create_directories(root / "config" / "Vestamo");
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    std::string source = readSource("sizerange.txt") + readSource("nameprefix.txt") +
                         readSource("strings.txt") + readSource("alerts.txt");
    useResources(source.c_str());
    SetFrameSize(1024, 768);
    Str255 title;
    CopyCStringToPascal("coat.GAR", title);
    ASSERT_EQ(newGarmentWindow(title), 1);
  }
  void TearDown() override {
    FlushEvents(everyEvent, 0);
    if (dialog) closeSizesDialog(dialog);
    dialog = nullptr;
    freeSizeEdit();
    gSizeEdit = SizeEditRec{};
    disposeGarmentWindow();
    gQuestionAnswer = 0;
    fs::remove_all(root);
    UiTest::TearDown();
  }
  /* The garment gets count sizes named 1, 2, ... with the base; the dialog opens on them. */
  void open(int count, int base) {
    std::vector<std::string> n;
    std::vector<char *> p;
    for (int i = 0; i < count; i++) n.push_back(std::to_string(i + 1));
    for (auto &s : n) p.push_back(s.data());
    ASSERT_EQ(setGarmentSizes(count, base, p.data(), gCurGarment), 1);
    gSizeEdit.presetLoadOK = 1;
    dialog = openSizesDialog(0, 0);
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(loadGarmentSizeEdit(dialog), 1);
    showDialogWindow(dialog);
  }
  /* Runs the item loop over the posted input, ended by Cancel. */
  SizeChanges run() {
    clickItem(kDialog, kSizeItemCancel);
    SizeChanges ch;
    EXPECT_EQ(runSizesDialog(dialog, &ch, 0), 0);
    return ch;
  }
  std::vector<std::string> names() const {
    std::vector<std::string> a;
    for (int i = 0; i < gSizeEdit.count; i++) a.push_back(cstr(gSizeEdit.names[i]));
    return a;
  }
  bool shown(short item) const { return IsDialogItemVisible(dialog, item); }

  DialogPtr dialog = nullptr;
  fs::path root;
};

/* The colour of the screen at the dialog's local point (v, h). */
uint32_t screenAt(DialogPtr dialog, int v, int h) {
  Point g{static_cast<short>(v), static_cast<short>(h)};
  LocalToGlobalWindow(dialog, &g);
  PixMapHandle pm = tbGetFramePixMap();
  const auto *base = reinterpret_cast<const unsigned char *>(GetPixBaseAddr(pm));
  return *reinterpret_cast<const uint32_t *>(base + g.v * GetPixRowBytes(pm) + g.h * 4) & 0xFFFFFF;
}

std::vector<uint32_t> screenIn(DialogPtr dialog, const Rect &r) {
  std::vector<uint32_t> px;
  for (int v = r.top; v < r.bottom; v++)
    for (int h = r.left; h < r.right; h++) px.push_back(screenAt(dialog, v, h));
  return px;
}

Rect itemBox(DialogPtr dialog, short item) {
  short kind = 0;
  Handle h = nullptr;
  Rect box;
  GetDialogItem(dialog, item, &kind, &h, &box);
  return box;
}

/* The updates a program's event loop would handle. */
void settle(DialogPtr dialog) {
  EventRecord e;
  while (GetNextEvent(updateMask, &e)) {
    BeginUpdate(GetEventWindow(&e));
    DrawDialog(dialog);
    EndUpdate(GetEventWindow(&e));
  }
}

// A deleted row goes from the screen, its line with it, and the insert column that the
// deletion dims is drawn dimmed: the page shows what the working copy holds.
TEST_F(SizeRange, ADeletedRowLeavesTheScreenAndTheInsertColumnShowsDimmed) {
  open(5, 2);
  settle(dialog);
  const Rect never = itemBox(dialog, row(kSizeItemName, 13));  /* a row the five sizes never used */
  const uint32_t ground = screenAt(dialog, (never.top + never.bottom) / 2, (never.left + never.right) / 2);
  auto inked = [&](const Rect &r) {
    const std::vector<uint32_t> px = screenIn(dialog, r);
    return std::count_if(px.begin(), px.end(), [&](uint32_t p) { return p != ground; });
  };
  const std::vector<uint32_t> active = screenIn(dialog, itemBox(dialog, row(kSizeItemInsert, 0)));
  const Rect line = itemBox(dialog, row(kSizeItemRowLine, 5));
  const Rect lineAndBelow = {line.top, line.left, static_cast<short>(line.bottom + 1), line.right};
  ASSERT_GT(inked(lineAndBelow), 0) << "the first empty row's line";
  clickItem(kDialog, row(kSizeItemDelete, 4));
  run();
  settle(dialog);
  ASSERT_EQ(gSizeEdit.count, 4);
  struct Place {
    const char *what;
    Rect r;
  };
  const Rect name = itemBox(dialog, row(kSizeItemName, 4));
  for (const Place &c : {Place{"radio", itemBox(dialog, row(kSizeItemBase, 4))},
                         Place{"name", {static_cast<short>(name.top - 2), static_cast<short>(name.left - 3),
                                        static_cast<short>(name.bottom + 1), static_cast<short>(name.right + 3)}},
                         Place{"in-use box", itemBox(dialog, row(kSizeItemInUse, 4))},
                         Place{"delete button", itemBox(dialog, row(kSizeItemDelete, 4))},
                         Place{"the sixth row's line", lineAndBelow}}) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(inked(c.r), 0) << "left on the screen";
  }
  /* The first empty row's insert button came with the deletion, dimmed: the others look so. */
  const std::vector<uint32_t> dimmed = screenIn(dialog, itemBox(dialog, row(kSizeItemInsert, 4)));
  EXPECT_FALSE(dimmed == active);
  for (int k = 0; k < 4; k++)
    EXPECT_TRUE(screenIn(dialog, itemBox(dialog, row(kSizeItemInsert, k))) == dimmed) << "row " << k;
}

// Deleting the only size of the last page keeps that page, now empty, on screen with the
// first row's insert button (which appends), without item 90, and the next page unreachable.
TEST_F(SizeRange, DeletingTheLastPagesOnlySizeKeepsThePage) {
  open(15, 0);
  EXPECT_EQ(gSizeEdit.lastPage, 2);
  clickItem(kDialog, kSizeItemNextPage);
  clickItem(kDialog, row(kSizeItemDelete, 0));
  clickItem(kDialog, kSizeItemNextPage);  /* dimmed: the page stays */
  SizeChanges ch = run();
  EXPECT_TRUE(ch.changed && ch.count && ch.names);
  EXPECT_EQ(gSizeEdit.count, 14);
  EXPECT_EQ(gSizeEdit.page, 2);
  EXPECT_EQ(gSizeEdit.lastPage, 1);
  EXPECT_TRUE(shown(row(kSizeItemInsert, 0)));
  EXPECT_TRUE(shown(row(kSizeItemRowLine, 0)));
  EXPECT_FALSE(shown(row(kSizeItemName, 0)));
  EXPECT_FALSE(shown(row(kSizeItemDelete, 0)));
  EXPECT_FALSE(shown(kSizeItemAppend));
  EXPECT_EQ(gSizeEdit.map[14], 1);  /* the 15th size as loaded goes */
}

// Fourteen sizes fill page 1 and show item 90; appending moves to page 2 with the new size
// (named after item 90's caption) alone on it.
TEST_F(SizeRange, FourteenSizesAppendToPageTwo) {
  open(14, 3);
  EXPECT_TRUE(shown(kSizeItemAppend));
  clickItem(kDialog, kSizeItemAppend);
  run();
  EXPECT_EQ(gSizeEdit.count, 15);
  EXPECT_EQ(gSizeEdit.page, 2);
  EXPECT_EQ(names().back(), "New");
  EXPECT_EQ(gSizeEdit.map[14], 1);
  EXPECT_TRUE(shown(row(kSizeItemName, 0)));
  EXPECT_FALSE(shown(row(kSizeItemName, 1)));
  EXPECT_FALSE(shown(kSizeItemAppend));
  EXPECT_EQ(gSizeEdit.base, 3);
}

// Without alternate size lists the dialog drops its bottom strip; every item still shown,
// the caption that names the selected patterns' sizes among them, lies wholly inside it.
TEST_F(SizeRange, ShownItemsFitTheDialogWithoutItsBottomStrip) {
  open(5, 2);
  Rect port;
  GetWindowPortBounds(dialog, &port);
  for (short item = 1; item <= CountDITL(dialog); item++) {
    if (!shown(item)) continue;
    short kind = 0;
    Handle h = nullptr;
    Rect r;
    GetDialogItem(dialog, item, &kind, &h, &r);
    EXPECT_LE(r.bottom, port.bottom) << "item " << item;
    /* A line drawn along a user item's bottom must not double the dialog's bottom edge. */
    if ((kind & 0x7F) == userItem) {
      EXPECT_LT(r.bottom, port.bottom) << "item " << item;
    }
  }
}

// Inserting before the base row moves the base down with its name; afterwards the delete
// buttons stay dimmed on every page (a click on one does nothing); deleting a row above the
// base moves it up.
TEST_F(SizeRange, InsertionMovesTheBaseAndDimsTheDeleteColumn) {
  open(5, 2);
  clickItem(kDialog, row(kSizeItemInsert, 2));
  clickItem(kDialog, row(kSizeItemDelete, 0));
  run();
  EXPECT_EQ(names(), (std::vector<std::string>{"1", "2", "New", "3", "4", "5"}));
  EXPECT_EQ(gSizeEdit.base, 3);
  EXPECT_EQ(gSizeEdit.dimmed, kSizeDimDelete);
  const uint8_t map[6] = {0, 0, 1, 0, 0, 0};
  EXPECT_EQ(memcmp(gSizeEdit.map, map, 6), 0);

  closeSizesDialog(dialog);
  dialog = nullptr;
  open(5, 2);
  clickItem(kDialog, row(kSizeItemDelete, 0));
  clickItem(kDialog, row(kSizeItemDelete, 1));  /* now the base row: refused */
  clickItem(kDialog, row(kSizeItemInsert, 0));  /* dimmed after a deletion */
  const long beeps = tbSoundBeepCount();
  run();
  EXPECT_EQ(tbSoundBeepCount(), beeps + 1);
  EXPECT_EQ(names(), (std::vector<std::string>{"2", "3", "4", "5"}));
  EXPECT_EQ(gSizeEdit.base, 1);
  EXPECT_EQ(gSizeEdit.map[0], 1);
}

// With the option key, a click on an unticked box ticks every box of the page; a plain click
// turns only its own box over. Either reports a flags change only.
TEST_F(SizeRange, OptionClickTicksThePage) {
  open(5, 0);
  for (int i = 0; i < 5; i++) (*gCurGarment)->sizeFlags[i] = 0;
  loadGarmentSizeEdit(dialog);
  click(kDlog, kDialog, row(kSizeItemInUse, 1), optionKey);
  SizeChanges ch = run();
  EXPECT_TRUE(ch.flags);
  EXPECT_FALSE(ch.count || ch.base || ch.names);
  readSizePage(dialog);
  for (int i = 0; i < 5; i++) EXPECT_EQ(gSizeEdit.inUse[i], 1) << i;
  clickItem(kDialog, row(kSizeItemInUse, 3));
  run();
  readSizePage(dialog);
  EXPECT_EQ(gSizeEdit.inUse[3], 0);
  EXPECT_EQ(gSizeEdit.inUse[2], 1);
}

// 80 sizes refuse an insertion with a beep and keep their count.
TEST_F(SizeRange, EightySizesRefuseAnInsertion) {
  open(kMaxSizes, 0);
  const long beeps = tbSoundBeepCount();
  clickItem(kDialog, row(kSizeItemInsert, 4));
  SizeChanges ch = run();
  EXPECT_EQ(tbSoundBeepCount(), beeps + 1);
  EXPECT_EQ(gSizeEdit.count, kMaxSizes);
  EXPECT_FALSE(ch.count);
}

// A stored size range saved under an existing name replaces it (dialog 425's second button)
// without a second row, and the size-set file reads back equal. An empty name beeps. Loading
// a stored range makes both edit columns active again and clears the size map.
TEST_F(SizeRange, StoredRangesReplaceByNameAndLoad) {
  open(4, 1);
  const long beeps = tbSoundBeepCount();
  clickItem(kDialog, kSizeItemSavePreset);  /* no name yet */
  clickItem(kDialog, kSizeItemPresetName);
  type("Petite");
  clickItem(kDialog, kSizeItemSavePreset);
  clickItem(kDialog, row(kSizeItemInsert, 0));
  clickItem(kDialog, kSizeItemSavePreset);   /* the same name again: asks */
  clickItem(kReplaceSizeSetDialog, 2);
  run();
  EXPECT_EQ(tbSoundBeepCount(), beeps + 1);
  EXPECT_EQ(sizePresetCount(), 1);
  long count = 0;
  SizeSetRec *sets = readSizeSets(&count);
  ASSERT_EQ(count, 1);
  ASSERT_NE(sets, nullptr);
  EXPECT_EQ(cstr(sets->setName), "Petite");
  EXPECT_EQ(sets->count, 5);
  EXPECT_EQ(sets->baseSize, 2);
  EXPECT_EQ(cstr(sets->sizeNames[0]), "New");
  EXPECT_EQ(cstr(sets->sizeNames[4]), "4");
  disposeSizeSets(sets);

  /* The row is selected and remembered: loading it brings the delete column back. */
  EXPECT_EQ(gSizeEdit.dimmed, kSizeDimDelete);
  clickItem(kDialog, kSizeItemLoadPreset);
  clickItem(kDialog, row(kSizeItemDelete, 0));
  run();
  EXPECT_EQ(names(), (std::vector<std::string>{"1", "2", "3", "4"}));
  EXPECT_EQ(gSizeEdit.map[0], 1);
  EXPECT_EQ(gSizeEdit.dimmed, kSizeDimInsert);
}

// With alternate grading the dialog starts on list 1; the second button shows list 2, and a
// name typed there and confirmed lands in list 2 while list 1 keeps its names; the garment's
// own list is their grid again.
TEST_F(SizeRange, AlternateListsSwitchInTheDialog) {
  ASSERT_EQ(enableGarmentAltGrading(), 1);
  char s[] = "S", m[] = "M", l[] = "L", a[] = "A", b[] = "B";
  char *one[] = {s, m, l}, *two[] = {a, b};
  ASSERT_EQ(setSizeListFromNames(3, 1, one, gCurGarment, 1), 1);
  ASSERT_EQ(setSizeListFromNames(2, 0, two, gCurGarment, 2), 1);
  ASSERT_EQ(combineGarmentAltLists(), 1);
  (*gCurGarment)->altSizesOn = 1;
  clickItem(kDialog, kSizeItemSet2);
  type("Tall");  /* over the selected first name */
  clickItem(kDialog, kSizeItemOK);
  EXPECT_EQ(doGarmentSizesDialog(0), 1);
  GarmentRec *g = *gCurGarment;
  EXPECT_EQ(cstr(g->altSizes2->names[0]), "Tall");
  EXPECT_EQ(cstr(g->altSizes2->names[1]), "B");
  EXPECT_EQ(cstr(g->altSizes1->names[0]), "S");
  EXPECT_EQ(g->sizeCount, 6);
}

// Dialog 450 refuses an empty prefix (a beep, the dialog stays); a prefix typed and confirmed
// is kept with its mode; Cancel keeps the earlier ones.
TEST_F(SizeRange, PrefixDialogRefusesAnEmptyPrefix) {
  gPatNamePrefix[0] = 0;
  gPatNamePrefixAdd = 0;
  gQuestionAnswer = 1;
  const long beeps = tbSoundBeepCount();
  clickItem(kNamePrefixDialogId, kPrefixItemAdd);
  clickItem(kNamePrefixDialogId, kPrefixItemOK);   /* empty: refused */
  type("X-");
  clickItem(kNamePrefixDialogId, kPrefixItemOK);
  runModalDialog(kNamePrefixDialogId, renameArticlePatsDialogProc);
  EXPECT_EQ(tbSoundBeepCount(), beeps + 1);
  EXPECT_EQ(gPatNamePrefixOK, 1);
  EXPECT_EQ(gPatNamePrefix[0], 2);
  EXPECT_EQ(gPatNamePrefixAdd, 1);
  type("Y");
  clickItem(kNamePrefixDialogId, kPrefixItemRemove);
  clickItem(kNamePrefixDialogId, kPrefixItemCancel);
  runModalDialog(kNamePrefixDialogId, renameArticlePatsDialogProc);
  EXPECT_EQ(gPatNamePrefixOK, 0);
  EXPECT_EQ(gPatNamePrefix[1], 'X');
  EXPECT_EQ(gPatNamePrefixAdd, 1);
  EXPECT_EQ(renameArticlePats("", 1), 0);  /* nothing is renamed by an empty prefix */
}

// The preferences' default size list through the dialog: a size appended and confirmed
// becomes part of the first default list, and a new garment starts with it; the current
// garment keeps its own sizes.
TEST_F(SizeRange, DefaultSizesOfThePreferences) {
  open(4, 1);
  closeSizesDialog(dialog);
  dialog = nullptr;
  /* The first default list is program-wide: it is given back as it was at the end. */
  struct Kept {
    int32_t count = gDefSizeCount1, base = gDefBaseSize1;
    char *names[kMaxSizes];
    uint8_t flags[kMaxSizes];
    Kept() {
      for (int i = 0; i < kMaxSizes; i++) {
        names[i] = gDefSizeNames1[i] ? newCStrCopy(gDefSizeNames1[i]) : nullptr;
        flags[i] = gDefSizeFlags1[i];
      }
    }
    ~Kept() {
      for (int i = 0; i < kMaxSizes; i++) {
        if (gDefSizeNames1[i]) DisposePtr(gDefSizeNames1[i]);
        gDefSizeNames1[i] = names[i];
        gDefSizeFlags1[i] = flags[i];
      }
      gDefSizeCount1 = count;
      gDefBaseSize1 = base;
    }
  } kept;
  const int32_t before = 3;
  const char *aName[] = {"S", "M", "L"};
  for (int32_t i = 0; i < before; i++) {
    if (gDefSizeNames1[i]) DisposePtr(gDefSizeNames1[i]);
    gDefSizeNames1[i] = newCStrCopy(aName[i]);
    gDefSizeFlags1[i] = 1;
  }
  gDefSizeCount1 = before;
  gDefBaseSize1 = 1;
  long (*const savedHook)(int32_t) = gEditGarmentSizesHook;
  gEditGarmentSizesHook = editGarmentSizes;
  clickItem(kDialog, row(kSizeItemInsert, before));  /* appends */
  clickItem(kDialog, kSizeItemOK);
  doPrefsDialog(7);
  gEditGarmentSizesHook = savedHook;
  EXPECT_EQ(gDefSizeCount1, before + 1);
  EXPECT_STREQ(gDefSizeNames1[before], "New");
  EXPECT_EQ((*gCurGarment)->sizeCount, 4);
  EXPECT_EQ(gSizeCount, 4);
  GarmentRec **fresh = newGarment(1);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ((*fresh)->sizeCount, before + 1);
  EXPECT_STREQ((*fresh)->sizeNames[before], "New");
  disposeGarment(fresh);
}

// The flags of an alternate list and the switched-off bytes of the combined list map both
// ways: a size of one list is in use when any combination with it is; writing one list keeps
// the other list's flags.
TEST(SizeRangeFlags, AlternateListsMapBothWays) {
  /* Lists of 3 and 2 sizes: combination (i, j) at 2i + j. */
  uint8_t off[kMaxSizes] = {0, 1, 1, 1, 0, 1};
  uint8_t one[kMaxSizes], two[kMaxSizes];
  readAltInUse(off, 3, 2, 1, one);
  readAltInUse(off, 3, 2, 2, two);
  EXPECT_EQ(std::vector<int>(one, one + 3), (std::vector<int>{1, 0, 1}));
  EXPECT_EQ(std::vector<int>(two, two + 2), (std::vector<int>{1, 0}));
  const uint8_t newOne[3] = {1, 1, 0};
  writeAltInUse(off, 3, 2, 1, newOne);
  EXPECT_EQ(std::vector<int>(off, off + 6), (std::vector<int>{0, 1, 0, 1, 1, 1}));
  const uint8_t newTwo[2] = {1, 1};
  writeAltInUse(off, 3, 2, 2, newTwo);
  EXPECT_EQ(std::vector<int>(off, off + 6), (std::vector<int>{0, 0, 0, 0, 1, 1}));
}

/* A 40 by 40 square pattern added to the current document; nil when it could not be. */
PatRec **squarePat(void) {
  PatRec **pat = newPat();
  const DPoint pts[4] = {{0, 0}, {40, 0}, {40, 40}, {0, 40}};
  Handle h = NewHandle((Size)sizeof pts);
  memcpy(*h, pts, sizeof pts);
  VertexRec *ring = makeBoundFromPts(pat, 4, h);
  DisposeHandle(h);
  return addPatWithBound(gCurPatDoc, pat, ring, 0) == 1 ? pat : nullptr;
}

// A pattern with alternate sets but no rules in set 2 gets a rule of set 2's sizes at its
// reference point, and keeps the shown set's as its current rule; in the combined mode the
// current rule is the combination of both.
TEST_F(SizeRange, APatternWithoutRulesGetsOneInEachAlternateSet) {
  char a[] = "S", b[] = "M", c[] = "L", x[] = "short", y[] = "tall";
  char *sizes1[] = {a, b, c}, *sizes2[] = {x, y};
  ASSERT_EQ(setGarmentSizes(3, 1, sizes1, gCurGarment), 1);
  ASSERT_EQ(allocAltSizeLists(), 1);
  ASSERT_EQ(setSizeListFromNames(3, 1, sizes1, gCurGarment, 1), 1);
  ASSERT_EQ(setSizeListFromNames(2, 0, sizes2, gCurGarment, 2), 1);
  (*gCurGarment)->altSizesOn = 1;
  PatDoc **kept = gCurPatDoc;
  gCurPatDoc = newPatDoc();
  ASSERT_NE(gCurPatDoc, nullptr);
  for (int32_t mode : {1, 0}) {
    SCOPED_TRACE(mode);
    (*(*gCurPatDoc)->state)->gradeMode = mode;
    PatRec **pat = squarePat();
    ASSERT_NE(pat, nullptr);
    VertexRec *ref = addPatRefPoint(pat);
    ASSERT_NE(ref, nullptr);
    (*pat)->upkeep |= kUpkeepAltSets;
    ensurePatSizeRule(pat);
    ASSERT_NE(ref->gRuleAlt1, nullptr);
    ASSERT_NE(ref->gRuleAlt2, nullptr);
    EXPECT_EQ((*ref->gRuleAlt1)->sizeCount, 3);
    EXPECT_EQ((*ref->gRuleAlt2)->sizeCount, 2);
    ASSERT_NE(ref->gRule, nullptr);
    if (mode == 1) EXPECT_EQ(ref->gRule, ref->gRuleAlt1);
    else EXPECT_EQ((*ref->gRule)->sizeCount, 6);
  }
  disposePatDoc(gCurPatDoc);
  gCurPatDoc = kept;
}

// A size's flag reads two ways, each in its own list: a garment's list (and the size dialog)
// holds 1 for a size in use, a pattern's own list 1 for a size switched off. The dialog reads
// and writes each list its own way, and a pattern's change leaves the garment's flags alone.
TEST_F(SizeRange, APatternsSwitchedOffSizeIsOffInTheDialogAndBackInItsList) {
  char a[] = "S", b[] = "M", c[] = "L";
  char *sizes[] = {a, b, c};
  ASSERT_EQ(setGarmentSizes(3, 1, sizes, gCurGarment), 1);
  PatDoc **kept = gCurPatDoc;
  gCurPatDoc = newPatDoc();
  ASSERT_NE(gCurPatDoc, nullptr);
  PatRec **pat = squarePat();
  ASSERT_NE(pat, nullptr);
  if (!(*pat)->sizeList) (*pat)->sizeList = newSizeList();
  ASSERT_NE((*pat)->sizeList, nullptr);
  SizeListRec *own = (*pat)->sizeList;
  if (own->count == 0) {
    own->count = 3;
    own->baseSize = 1;
    for (int i = 0; i < 3; i++) own->names[i] = dupSizeName(sizes[i], nullptr);
  }
  memset(own->sizeFlags, 0, sizeof own->sizeFlags);
  own->sizeFlags[1] = 1;  // M switched off for this pattern
  ASSERT_EQ(loadGarmentSizeEdit(nullptr), 1);
  EXPECT_EQ(std::vector<int>(gSizeEdit.inUse, gSizeEdit.inUse + 3), (std::vector<int>{1, 1, 1}));
  freeSizeEdit();
  ASSERT_EQ(loadPatSizeEdit(nullptr, pat), 1);
  EXPECT_EQ(std::vector<int>(gSizeEdit.inUse, gSizeEdit.inUse + 3), (std::vector<int>{1, 0, 1}));
  gSizeEdit.inUse[1] = 1;
  gSizeEdit.inUse[2] = 0;  // M back on, L off
  ASSERT_EQ(applyPatSizeChanges(pat, 0, 0, 0, 1, 0), 1);
  EXPECT_EQ(std::vector<int>(own->sizeFlags, own->sizeFlags + 3), (std::vector<int>{0, 0, 1}));
  EXPECT_EQ(std::vector<int>((*gCurGarment)->sizeFlags, (*gCurGarment)->sizeFlags + 3),
            (std::vector<int>{1, 1, 1}));
  disposePatDoc(gCurPatDoc);
  gCurPatDoc = kept;
}

/* A selected square pattern of the current document whose corners carry rules over names (the
   base first); without names, no rules. */
PatRec **selectedPatOf(std::initializer_list<const char *> names) {
  PatRec **pat = squarePat();
  if (!pat) return nullptr;
  VertexRec *const ring = (*pat)->outline;
  if (names.size() > 0) {
    VertexRec *v = ring;
    do {
      GRuleRec **r = newGRule(0, (int32_t)names.size());
      int32_t i = 0;
      for (const char *n : names) (*r)->sizeNames[i++] = dupSizeName(n, nullptr);
      v->gRule = r;
      v = v->next;
    } while (v != ring);
  }
  selectPat(pat, 1);
  return pat;
}

// The selected patterns qualify for one size range when each has the first one's size list and
// its alternate grading: the first comes back, with the no-rules flag cleared when any carries
// rules; a disagreement in names, count or alternate grading beeps 89 and gives none.
TEST_F(SizeRange, SelectedPatternsMustShareTheirSizes) {
  PatDoc **kept = gCurPatDoc;
  struct Case {
    const char *what;
    std::initializer_list<const char *> second;
    bool altSecond;
    bool qualifies;
  };
  const Case cases[] = {
      {"the same sizes", {"S", "M", "L"}, false, true},
      {"other names", {"S", "M", "XL"}, false, false},
      {"fewer sizes", {"S", "M"}, false, false},
      {"alternate grading on the second only", {"S", "M", "L"}, true, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    gCurPatDoc = newPatDoc();
    ASSERT_NE(gCurPatDoc, nullptr);
    PatRec **first = selectedPatOf({"S", "M", "L"});
    PatRec **second = selectedPatOf(c.second);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    if (c.altSecond) (*second)->upkeep |= kUpkeepAltSets;
    clearBeepLog();
    int noRules = 1;
    PatRec **got = getSelPatsForSizes(&noRules);
    if (c.qualifies) {
      EXPECT_EQ(got, (*gCurPatDoc)->firstPat);
      EXPECT_EQ(noRules, 0);
      EXPECT_EQ(gBeepCount, 0);
    } else {
      EXPECT_EQ(got, nullptr);
      EXPECT_EQ(gBeepCount, 1);
      EXPECT_EQ(gLastBeepMessage, kBeepSizeListsDisagree);
    }
    disposePatDoc(gCurPatDoc);
  }
  gCurPatDoc = kept;
}

}  // namespace
