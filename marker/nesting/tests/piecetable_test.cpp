/*
 * piecetable_test.cpp: the piece table built from fixture markers (columns by the marker's
 * zones, dividing lines and fold, size columns over garments with different sizes in use),
 * read back (groups, zones, partners, counts), the two count buttons, and the command run with
 * OK and Cancel.
 */
#include "marker/nesting/piecetable.h"

#include <gtest/gtest.h>

#include <memory>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "marker/app/palette/piecepalette.h"
#include "marker/app/tables/mrktable.h"
#include "marker/model/mgarment.h"
#include "marker/model/versions.h"
#include "marker/nesting/nestjobstop.h"
#include "nestfixture.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/pictures.h"
#include "platform/toolbox/polygons.h"
#include "platform/toolbox/tests/uiTestSupport.h"
#include "services/ui/questions.h"

namespace {

// Holds the five handles a table is built into. A test sets up garments and entries, calls
// build(), edits cells with set() and reads the table back with applyPieceTable.
class PieceTable : public NestTest {
 protected:
  explicit PieceTable(int32_t layout = kFabricOpen) : NestTest(layout) {}
  void TearDown() override {
    // A test that never built a table leaves these null.
    for (Handle h : {widths, kinds, titles, cells, pictures})
      if (h) DisposeHandle(h);
    NestTest::TearDown();
  }
  /* The entry of piece p in size s of garment g, with its counts. */
  MPieceRec **entryIn(MGarmentRec **g, int32_t p, int32_t s, int32_t perGarment = 1) {
    // The count is only ever raised, so entries can be added in any order of pieces.
    if ((*g)->pieceCount <= p) (*g)->pieceCount = p + 1;
    EXPECT_EQ(makePieceEntry(newEmptyPieceOutline(), g, perGarment, 0, 0, s, p, 0, fx.doc), 1);
    // The counts set next come from sizeQty, so a test must set the garment's quantities before it
    // calls this: quantity 2 with 2 per garment gives 4 pieces.
    MPieceRec **e = (*g)->entries[p][s];
    (*e)->total = (*e)->requested = (*g)->sizeQty[s] * perGarment;
    return e;
  }
  // Each build starts from new empty handles and reads the marker as it is now, so cell texts set
  // before it are gone.
  int32_t build() {
    for (Handle *h : {&widths, &kinds, &titles, &cells, &pictures}) {
      if (*h) DisposeHandle(*h);
      *h = NewHandle(0);
    }
    return buildPieceTable(widths, kinds, titles, cells, pictures, &cols, &rows);
  }
  // Cells lie row by row, 256 bytes each, with the length in the first byte: with 7 columns, row 1
  // column 3 is cell 10, at byte 2560.
  std::string cell(int32_t r, int32_t c) const {
    const unsigned char *s = (const unsigned char *)*cells + 256 * (size_t)(r * cols + c);
    return std::string((const char *)s + 1, s[0]);
  }
  // The length must fit one byte, so text may have at most 255 characters; nothing here checks
  // that or the row and column.
  void set(int32_t r, int32_t c, const std::string &text) {
    unsigned char *s = (unsigned char *)*cells + 256 * (size_t)(r * cols + c);
    s[0] = (unsigned char)text.size();
    memcpy(s + 1, text.data(), text.size());
  }
  std::vector<int32_t> kindsOf() const { return std::vector<int32_t>((int32_t *)*kinds, (int32_t *)*kinds + cols); }

  Handle widths = nullptr, kinds = nullptr, titles = nullptr, cells = nullptr, pictures = nullptr;
  int32_t cols = 0, rows = 0;
};

class FoldedPieceTable : public PieceTable {
 protected:
  FoldedPieceTable() : PieceTable(kFabricFolded) {}
};

// The first garment has three sizes in use and the second five, so the table gets five size
// columns after its six fixed ones.
TEST_F(PieceTable, SizeColumnsRunOverTheGarmentWithMostSizesInUse) {
  MGarmentRec **a = fx.garment;
  for (int32_t s : {0, 2, 4}) (*a)->sizeQty[s] = 1;
  entryIn(a, 0, 0);
  entryIn(a, 0, 2, 0);  /* no pieces of it in this size */
  entryIn(a, 0, 4, 2);
  appendMGarment(nullptr, fx.doc);
  MGarmentRec **b = (*a)->next;
  for (int32_t s = 0; s < 5; s++) (*b)->sizeQty[s] = 3;
  for (int32_t s = 0; s < 5; s++) entryIn(b, 0, s);
  entryIn(b, 1, 0);
  nestGarmentRec(b)->pieceExcluded[1] = 1;
  ASSERT_EQ(build(), 1);
  EXPECT_EQ(cols, 6 + 5);
  EXPECT_EQ(rows, 2) << "the excluded piece has no row";
  EXPECT_EQ(kindsOf(), (std::vector<int32_t>{1, 32, 1, 2, 2, 2, 2, 2, 2, 2, 2}));
  EXPECT_EQ(cell(0, 3), "180");
  EXPECT_EQ(cell(0, 5), "1");
  std::vector<std::string> first, second;
  for (int32_t c = 6; c < cols; c++) {
    first.push_back(cell(0, c));
    second.push_back(cell(1, c));
  }
  // Size columns go by a garment's sizes in use, not by size number: sizes 0, 2 and 4 fill the
  // first three columns, and size 2 has no pieces. By size number the 2 would stand in the last
  // column.
  EXPECT_EQ(first, (std::vector<std::string>{"1", "---", "2", "---", "---"}));
  EXPECT_EQ(second, (std::vector<std::string>{"3", "3", "3", "3", "3"}));
  /* A marker without garments has no table. */
  MrkDoc **empty = newMarkerDoc();
  // buildPieceTable takes no marker argument and works on gCurMarker, which must point back at the
  // fixture's marker before the empty one is disposed.
  gCurMarker = empty;
  EXPECT_EQ(build(), 0);
  gCurMarker = fx.doc;
  disposeMarkerDoc(empty);
}

TEST_F(PieceTable, OptionalColumnsComeWithZonesLinesAndAKeepOutBand) {
  (*fx.garment)->sizeQty[0] = 2;
  entryIn(fx.garment, 0, 0);
  // The optional columns stand between the six fixed ones and the sizes, in the order zones (64),
  // dividing lines (4), keep-out band (16). One zone adds no column, and neither does a band as
  // narrow as 0.00005.
  struct Case {
    int32_t zones, lines;
    double keepOut;
    std::vector<int32_t> kinds;
  } aCase[] = {
      {1, 0, 0.0, {1, 32, 1, 2, 2, 2, 2}},
      {4, 0, 0.0, {1, 32, 1, 2, 2, 2, 64, 2}},
      {1, 2, 0.0, {1, 32, 1, 2, 2, 2, 4, 2}},
      {1, 0, 0.00005, {1, 32, 1, 2, 2, 2, 2}},
      {4, 1, 12.0, {1, 32, 1, 2, 2, 2, 64, 4, 16, 2}},
  };
  for (const Case &c : aCase) {
    nm().sectionDefCount = c.zones;
    nm().dividingLineCount = c.lines;
    nm().keepOutWidth = c.keepOut;
    ASSERT_EQ(build(), 1);
    EXPECT_EQ(kindsOf(), c.kinds) << c.zones << " zones, " << c.lines << " lines, band " << c.keepOut;
  }
  // The last case's settings still hold here, so column 6 is the zones, 7 the dividing lines and 8
  // the band.
  ng().pieceSectionMask[0] = 0;
  ASSERT_EQ(build(), 1);
  EXPECT_EQ(cell(0, 6), "0");
  // Bit n of the mask stands for zone n, so bits 1 and 3 read "1,3"; bit 0 is not used for a zone
  // here.
  ng().pieceSectionMask[0] = (1u << 1) | (1u << 3);
  ASSERT_EQ(build(), 1);
  EXPECT_EQ(cell(0, 6), "1,3");
  EXPECT_EQ(cell(0, 8), "               ");
}

TEST_F(FoldedPieceTable, ReadingBackStoresGroupsZonesAndCountsAndKeepsPartnersEqual) {
  MGarmentRec **g = fx.garment;
  (*g)->sizeQty[0] = 2;
  (*g)->sizeQty[1] = 1;
  // Partners are linked size by size and in both directions; the third piece has none and shows
  // what happens without a partner.
  MPieceRec **left = entryIn(g, 0, 0, 2), **right = entryIn(g, 1, 0, 2);
  (*left)->partner = right;
  (*right)->partner = left;
  MPieceRec **left1 = entryIn(g, 0, 1, 2), **right1 = entryIn(g, 1, 1, 2);
  (*left1)->partner = right1;
  (*right1)->partner = left1;
  MPieceRec **plain = entryIn(g, 2, 0);
  nm().sectionDefCount = 4;
  // The pair starts in zones 2 and 4, so finding 1 and 3 afterwards proves that the typed list
  // replaces the mask instead of adding to it.
  ng().pieceSectionMask[0] = ng().pieceSectionMask[1] = (1u << 2) | (1u << 4);
  ASSERT_EQ(build(), 1);
  ASSERT_EQ(cols, 6 + 1 + 1 + 2);  /* zones, fold, two sizes */
  set(0, 3, "90");
  set(0, 4, "5");
  set(0, 5, "-2");
  set(0, 6, "1,3");
  set(0, 7, "  X");
  set(0, 8, "2");    /* left size 0: its per-garment count, so the right gets its own */
  set(0, 9, "-4");   /* negative: none; the right gets the same */
  set(2, 5, "0");
  set(2, 8, "---");
  // This compares the cells with the entries' requested counts, so it has to be asked before
  // applyPieceTable stores them; afterwards the difference is gone.
  EXPECT_EQ(sizeCountsChanged(cells, cols), 1);
  applyPieceTable(cells, cols);
  EXPECT_EQ((*g)->rotationStep[0], 90);
  // Row 1, the right piece's own, was not edited and still holds the old texts: the values typed
  // in row 0 reach the partner and are not overwritten by its row.
  EXPECT_EQ((*g)->rotationStep[1], 90);
  EXPECT_EQ(ng().pieceRotTolerance[1], 5);
  // The typed -2 is stored without its sign.
  EXPECT_EQ(ng().piecePlaceGroup[0], 2);
  EXPECT_EQ(ng().piecePlaceGroup[1], 2);
  EXPECT_EQ(ng().piecePlaceGroup[2], 1) << "group 0 stores 1";
  for (int32_t p : {0, 1})
    EXPECT_EQ(ng().pieceSectionMask[p], (1u << 1) | (1u << 3)) << "piece " << p;
  EXPECT_EQ(ng().pieceOnFold[0], 1);
  EXPECT_EQ(ng().pieceOnFold[1], 1);
  EXPECT_EQ((*left)->requested, 2);
  EXPECT_EQ((*right)->requested, 2);
  EXPECT_EQ((*left1)->requested, 0);
  EXPECT_EQ((*right1)->requested, 0);
  // "---" reads back as 0, although this entry asked for 2 pieces before.
  EXPECT_EQ((*plain)->requested, 0);
  ASSERT_EQ(build(), 1);
  EXPECT_EQ(sizeCountsChanged(cells, cols), 0);
}

// Numbers typed beyond what the fields hold are not wrapped around past the table's rules: a
// count stays a count (never negative), a group stays a group of 1 or more, and rotation and
// tolerance keep their sign.
TEST_F(PieceTable, NumbersBeyondTheFieldsRangeKeepTheirSign) {
  MGarmentRec **g = fx.garment;
  (*g)->sizeQty[0] = 1;
  MPieceRec **e = entryIn(g, 0, 0);
  struct Case {
    const char *zRotation, *zTolerance, *zGroup, *zCount;
  };
  // The values are chosen to go wrong when cut to a narrower integer: 4294967476 is 2^32 + 180,
  // 4294967296 and 65536 become 0 in 32 and 16 bits, 3000000000 and 40000 turn negative there,
  // -32768 has no positive counterpart in 16 bits, and the twenty-digit numbers do not fit 64
  // bits.
  const Case aCase[] = {
      {"4294967476", "3000000000", "65536", "3000000000"},
      {"-4294967476", "-3000000000", "-32768", "99999999999999999999"},
      {"99999999999999999999", "-99999999999999999999", "40000", "4294967296"},
  };
  for (const Case &c : aCase) {
    SCOPED_TRACE(c.zCount);
    ASSERT_EQ(build(), 1);
    set(0, 3, c.zRotation);
    set(0, 4, c.zTolerance);
    set(0, 5, c.zGroup);
    set(0, 6, c.zCount);
    applyPieceTable(cells, cols);
    // Only the sign is checked, taken from the first typed character; the value a number is
    // limited to is left open.
    EXPECT_EQ((*g)->rotationStep[0] > 0, c.zRotation[0] != '-');
    EXPECT_EQ(ng().pieceRotTolerance[0] > 0, c.zTolerance[0] != '-');
    EXPECT_GE(ng().piecePlaceGroup[0], 1);
    EXPECT_GT((*e)->requested, 0) << "a large count is not a negative one";
  }
}

TEST_F(PieceTable, WithoutAFoldColumnAPartnerKeepsItsFoldFlag) {
  MGarmentRec **g = fx.garment;
  (*g)->sizeQty[0] = 1;
  MPieceRec **left = entryIn(g, 0, 0), **right = entryIn(g, 1, 0);
  (*left)->partner = right;
  (*right)->partner = left;
  // Only the right piece has the flag, so copying the left piece's fold setting to its partner
  // would clear it.
  ng().pieceOnFold[1] = 1;
  ASSERT_EQ(build(), 1);
  set(0, 3, "360");
  applyPieceTable(cells, cols);
  // The rotation does reach the partner, so the pair was handled and only the fold flag was left
  // out.
  EXPECT_EQ((*g)->rotationStep[1], 360);
  EXPECT_EQ(ng().pieceOnFold[0], 0);
  EXPECT_EQ(ng().pieceOnFold[1], 1);
}

TEST_F(PieceTable, TheButtonsFillTheCountsWithFullCountsOrZero) {
  // The full count of the first piece is 3 garments x 2 pieces = 6 while its entry asks for 1, so
  // the cell tells current, cleared and reset counts apart.
  MGarmentRec **g = fx.garment;
  (*g)->sizeQty[0] = 3;
  MPieceRec **a = entryIn(g, 0, 0, 2);
  entryIn(g, 1, 0, 0);
  (*a)->requested = 1;
  ASSERT_EQ(build(), 1);
  int32_t top = 0;
  TableModelRec *model = newTableModel(rows, cols, widths, kinds, titles, nullptr, nullptr, nullptr, 0, 0, cells,
                                       pictures, &top);
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(cell(0, 6), "1");
  // The buttons work on the cells handed to the model, which is why the fixture's cell() sees the
  // result.
  EXPECT_EQ(clearSizeCountsButton(model), 0);
  EXPECT_EQ(cell(0, 6), "0");
  // A size in which the piece has no pieces keeps its dashes through both buttons, so it never
  // looks like a count of 0 or a count to fill.
  EXPECT_EQ(cell(1, 6), "---");
  EXPECT_EQ(resetSizeCountsButton(model), 0);
  EXPECT_EQ(cell(0, 6), "6");
  EXPECT_EQ(cell(1, 6), "---");
  // The buttons leave the entries alone: the cell says 6 and the entry still asks for 1 until the
  // table is applied.
  EXPECT_EQ(sizeCountsChanged(cells, cols), 1);
  disposeTableModel(model);
}

/* The outline cell holds a picture of the piece's palette outline at its own origin; the
   palette counts the excluded pieces too. */
TEST_F(PieceTable, TheOutlineCellPicturesThePalettePolygonAtItsOrigin) {
  displayStart();
  Rect bounds = {50, 50, 300, 400};
  // Recording a polygon with OpenPoly, MoveTo and LineTo needs a current port, which this window
  // supplies.
  WindowPtr w = NewCWindow(nullptr, &bounds, (ConstStringPtr) "\0", 1, 0, kWindowInFront, 0, 0);
  ASSERT_NE(w, nullptr);
  SetPortWindowPort(w);
  (*fx.garment)->sizeQty[0] = 1;
  for (int32_t p = 0; p < 3; p++) entryIn(fx.garment, p, 0);
  ng().pieceExcluded[1] = 1;
  (*fx.doc)->paletteEntries = NewHandleClear((Size)(3 * sizeof(PaletteEntryRec)));
  (*fx.doc)->paletteEntryCount = 3;
  // Triangles 30 wide, 40 apart and 20, 30 and 40 high: the height tells which palette entry a
  // picture was made from, and none starts at the origin.
  for (int32_t p = 0; p < 3; p++) {
    PolyHandle poly = OpenPoly();
    MoveTo((short)(100 + 40 * p), 20);
    LineTo((short)(130 + 40 * p), 20);
    LineTo((short)(130 + 40 * p), (short)(40 + 10 * p));
    LineTo((short)(100 + 40 * p), 20);
    ClosePoly();
    ((PaletteEntryRec *)*(*fx.doc)->paletteEntries)[p].outline = poly;
  }
  ASSERT_EQ(build(), 1);
  ASSERT_EQ(rows, 2);
  PicHandle *pics = (PicHandle *)*pictures;
  for (int32_t r = 0; r < rows; r++) {
    ASSERT_NE(pics[r * cols + 1], nullptr) << "row " << r;
    for (int32_t c = 0; c < cols; c++)
      if (c != 1) {
        EXPECT_EQ(pics[r * cols + c], nullptr);
      }
    Rect frame;
    QDGetPictureBounds(pics[r * cols + 1], &frame);
    EXPECT_EQ(frame.left, 0);
    EXPECT_EQ(frame.top, 0);
    EXPECT_EQ(frame.right, 30);
    // Row 1 skips the excluded piece 1, but the palette index must not: taking the row number as
    // the index would give height 30.
    EXPECT_EQ(frame.bottom, r == 0 ? 20 : 40) << "row 1 is piece 2, the palette's third entry";
    // Disposing the pictures handle frees only the array, so each picture is killed here and its
    // slot cleared.
    KillPicture(pics[r * cols + 1]);
    pics[r * cols + 1] = nullptr;
  }
  // Moving the outline to the origin for its picture must not move the palette's own polygon.
  const Rect first = (*((PaletteEntryRec *)*(*fx.doc)->paletteEntries)[0].outline)->polyBBox;
  EXPECT_EQ(first.left, 100) << "the palette's polygon is left where it was";
  // The polygons go before the handle that lists them; the marker's field and count are then
  // cleared so that nothing refers to the freed block.
  for (int32_t p = 0; p < 3; p++) KillPoly(((PaletteEntryRec *)*(*fx.doc)->paletteEntries)[p].outline);
  DisposeHandle((*fx.doc)->paletteEntries);
  (*fx.doc)->paletteEntries = nullptr;
  (*fx.doc)->paletteEntryCount = 0;
  DisposeWindow(w);
}

TEST_F(PieceTable, FirstPieceEntryIsTheFirstSizeThatHasOne) {
  MGarmentRec **g = fx.garment;
  (*g)->sizeQty[3] = (*g)->sizeQty[5] = 1;
  // Sizes 0 to 2 have no entry, so the search must pass over them; a piece without entries and a
  // null garment both give null.
  MPieceRec **e3 = entryIn(g, 0, 3);
  entryIn(g, 0, 5);
  EXPECT_EQ(firstPieceEntry(g, 0), e3);
  EXPECT_EQ(firstPieceEntry(g, 1), nullptr);
  EXPECT_EQ(firstPieceEntry(nullptr, 0), nullptr);
}

// A file that cannot be opened gives an empty string, not an error.
std::string markerSource(const char *name) {
  std::ifstream in(std::string(VESTAMO_SOURCE_DIR) + "/resources/marker/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

/* The command in the table control: OK reads the table back, Cancel leaves the marker. */
class PieceTableCmd : public uitest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    useResources((markerSource("alerts.txt") + markerSource("strings.txt") + markerSource("tables.txt") +
                  markerSource("nestjobs.txt"))
                     .c_str());
    SetFrameSize(1024, 768);
    // The marker is made after the display and resources are up and released before they go; its
    // nesting records are forgotten while the document still exists.
    fx = std::make_unique<MarkerFixture>();
    (*fx->garment)->sizeQty[0] = 2;
    fx->entry(0, 50, 50);
    e = (*fx->garment)->entries[0][0];
    (*e)->requested = 1;
  }
  void TearDown() override {
    forgetNestRecords(fx->doc);
    fx.reset();
    UiTest::TearDown();
  }
  std::unique_ptr<MarkerFixture> fx;
  MPieceRec **e = nullptr;
};

TEST_F(PieceTableCmd, OkReadsTheTableBackAndCancelLeavesTheMarker) {
  (*fx->garment)->rotationStep[0] = 90;
  nestGarmentRec(fx->garment)->piecePlaceGroup[0] = -3;  /* stored so by an older file */
  // The key is posted before the command, which runs the table until it is closed and takes the
  // event from the queue.
  uitest::postKey(0x1B, 0x35);
  EXPECT_EQ(pieceTableCmd(), 0);
  // The sign is still there, so Cancel read nothing back; OK below turns the same -3 into 3 even
  // though no cell was edited.
  EXPECT_EQ(nestGarmentRec(fx->garment)->piecePlaceGroup[0], -3);
  uitest::postKey('\r', 0x24);
  EXPECT_EQ(pieceTableCmd(), 1);
  EXPECT_EQ((*fx->garment)->rotationStep[0], 90);
  EXPECT_EQ(nestGarmentRec(fx->garment)->piecePlaceGroup[0], 3) << "read back as a group number";
  EXPECT_EQ((*e)->requested, 1);
  EXPECT_EQ(gTableWindow, nullptr);
}

/* Saved versions go only when the counts change and the user agrees: a size where the piece
   has no pieces reads back as 0, so an entry still asking for pieces there is a change. */
TEST_F(PieceTableCmd, ChangedCountsOnAMarkerWithVersionsAskFirst) {
  MPieceRec **none = nullptr;
  // Made with 0 pieces per garment, so its cell reads back as 0 whatever the entry asks for.
  ASSERT_EQ(makePieceEntry(newEmptyPieceOutline(), fx->garment, 0, 0, 0, 0, 1, 0, fx->doc), 1);
  (*fx->garment)->pieceCount = 2;
  none = (*fx->garment)->entries[1][0];
  struct Case {
    int32_t stale;  /* what the entry without pieces asks for */
    int answer, nQuestions, versionsLeft, requested;
  } aCase[] = {
      {0, 1, 0, 1, 0},  /* nothing changed: no question, versions kept */
      {2, 0, 1, 1, 2},  /* changed, the user keeps the versions: nothing read back */
      {2, 1, 1, 0, 0},  /* changed, the user lets them go: read back */
  };
  for (const Case &c : aCase) {
    // Each case needs a saved version to lose, so one is added whenever the marker has none.
    if (!(*fx->doc)->versions) {
      ASSERT_NE(addMarkerVersion(fx->doc, 0), nullptr);
    }
    (*none)->requested = c.stale;
    // The answer is set beforehand for the question the command may ask, and the log is cleared so
    // that the count covers this case alone.
    gQuestionAnswer = c.answer;
    clearQuestionLog();
    uitest::postKey('\r', 0x24);
    // The command returns 1 for OK even when the user then keeps the versions and nothing is read
    // back.
    EXPECT_EQ(pieceTableCmd(), 1);
    EXPECT_EQ(gQuestionCount, c.nQuestions) << c.stale << " " << c.answer;
    if (c.nQuestions) {
      EXPECT_EQ(gLastQuestion, kNestAskDiscardVersions);
    }
    EXPECT_EQ((*fx->doc)->versions != nullptr, c.versionsLeft != 0) << c.stale << " " << c.answer;
    EXPECT_EQ((*none)->requested, c.requested) << c.stale << " " << c.answer;
  }
  // The answer is a global, put back so that later tests do not inherit it.
  gQuestionAnswer = 0;
}

}  // namespace
