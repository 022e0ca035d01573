// The piece palette: entries built per garment at one scale with the 2-pixel minimum, the hit
// tests of cells and size rows with the beep and the question for an empty size, cell and band
// resizing within their limits and 16-pixel steps, the scroll bars stepping by whole cells, a
// garment removed, and the drawn band: names, counts, marks, separators and the row frame.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "marker/app/prefs/bufdialog.h"
#include "palettefixture.h"
#include "platform/toolbox/menus.h"

namespace {

using uitest::pt;

/* Runs the lines as the program's event script, fed one after the other as they are taken. */
void runScript(const std::string &text) {
  static int n = 0;
  const std::string path = ::testing::TempDir() + "palette_" + std::to_string(getpid()) + "_" +
                           std::to_string(n++) + ".script";
  std::ofstream(path) << text;
  FlushEvents(everyEvent, 0);
  displayRunScript(path.c_str());
}

std::string at(Point p) { return std::to_string(p.h) + " " + std::to_string(p.v); }

class Palette : public PaletteTest {
 protected:
  /* Takes the press that starts a scripted gesture, as the event loop does. */
  EventRecord takePress() {
    EventRecord e{};
    for (int i = 0; i < 20 && !GetNextEvent(mDownMask, &e); i++) {
    }
    return e;
  }
  /* The script's press at the window point taken, then the click routine called there. */
  std::string gesture(Point from, Point to) {
    Point g0 = globalOf(window, from), g1 = globalOf(window, to);
    return "press " + at(g0) + "\nmove " + at(g1) + "\nrelease " + at(g1) + "\n";
  }
};

/* ---------------------------------------------------------------- entries and hit tests */

TEST_F(Palette, RowsCountOnlyTheSizesInWhichThePieceExists) {
  MGarmentRec **g = addGarment("SHIRT", {"XS", "S", "M", "L", "XL", "XXL"},
                               {{"FRONT", 100, 60, {0, 2, 5}}, {"BACK", 100, 60, {0, 1, 2, 3, 4, 5}},
                                {"FACING", 40, 10, {1}, 0}});
  build();
  ASSERT_EQ(paletteEntryCount(doc), 3);
  int32_t size = 0;
  nthSizeOfEntry(&entry(0), 3, &size);
  EXPECT_EQ(size, 5);
  nthSizeOfEntry(&entry(0), 4, &size);
  EXPECT_EQ(size, -1);
  EXPECT_EQ(entry(0).size, 0);
  EXPECT_EQ(entry(2).size, 1) << "the first size with a piece entry";
  EXPECT_TRUE(entry(0).flags & kPalEntryHasSizes);

  const short rowsTop = (short)(cellH() + kPaletteImageTop);
  struct Case {
    Point p;
    MPieceRec **want;
  } cases[] = {
      {pt((short)(rowsTop + 2 * 16 + 3), 5), pieceEntry(g, 0, 5)},       /* row 3 of FRONT */
      {pt((short)(rowsTop + 1), (short)(cellW() - 1)), pieceEntry(g, 0, 0)},
      {pt((short)(rowsTop + 3 * 16 + 3), 5), nullptr},                   /* no row 4 */
      {pt((short)(rowsTop + 16 + 3), (short)(cellW() + 5)), pieceEntry(g, 1, 1)},
      {pt((short)(rowsTop + 1), (short)entry(2).right), nullptr},        /* right of the last */
  };
  for (const Case &c : cases) EXPECT_EQ(tablePieceEntryAt(c.p), c.want) << c.p.h << "," << c.p.v;
  EXPECT_EQ(paletteEntryIndexAtH(pt(0, -30)), 0) << "left of the first cell's right edge";

  /* A size without pieces per garment only beeps. */
  const long beeps = tbSoundBeepCount();
  EXPECT_EQ(tablePieceEntryAt(pt((short)(rowsTop + 1), (short)(entry(1).right + 2))), nullptr);
  EXPECT_EQ(tbSoundBeepCount(), beeps + 1);
}

TEST_F(Palette, ASizeWithNothingLeftAsksQuestionFiveAndGivesThePieceOnlyOnYes) {
  MGarmentRec **g = addGarment("SHIRT", {"S", "M"}, {{"FRONT", 100, 60, {0, 1}}});
  build();
  MPieceRec **m = pieceEntry(g, 0, 1);
  (*m)->remaining = 0;
  const Point row2 = pt((short)(cellH() + kPaletteImageTop + 16 + 3), 5);
  for (int answer : {0, 1}) {
    gQuestionAnswer = answer;
    clearQuestionLog();
    EXPECT_EQ(tablePieceEntryAt(row2), answer ? m : nullptr);
    EXPECT_EQ(gQuestionCount, 1);
    EXPECT_EQ(gLastQuestion, kQuestionExtraPiece);
  }
  /* With pieces left nothing is asked. */
  clearQuestionLog();
  EXPECT_EQ(tablePieceEntryAt(pt((short)(cellH() + kPaletteImageTop + 3), 5)), pieceEntry(g, 0, 0));
  EXPECT_EQ(gQuestionCount, 0);
}

TEST_F(Palette, AGarmentsPiecesShareOneScaleAndAThinPieceKeepsTwoPixels) {
  /* 1000 x 1000 fixes the scale at 36 / 1000; the 10 x 1 strip would be under a pixel there and
     is drawn at scale 2 instead, which its cell still holds; the 400 x 1 strip of the second
     garment cannot be made thicker without leaving its cell. */
  addGarment("A", {"S"}, {{"BIG", 1000, 1000, {0}}, {"HALF", 500, 250, {0}}, {"STRIP", 10, 1, {0}}});
  addGarment("B", {"S"}, {{"LONG", 400, 1, {0}}});
  build();
  ASSERT_EQ(paletteEntryCount(doc), 4);
  auto box = [&](int i) { return (*entry(i).outline)->polyBBox; };
  EXPECT_EQ(box(0).right - box(0).left, 36);
  EXPECT_EQ(box(0).bottom - box(0).top, 36);
  EXPECT_EQ(box(1).right - box(1).left, 18) << "the same scale as BIG";
  EXPECT_EQ(box(2).bottom - box(2).top, 2);
  EXPECT_EQ(box(2).right - box(2).left, 20);
  EXPECT_EQ(box(3).right - box(3).left, 74);
  EXPECT_LT(box(3).bottom - box(3).top, 2) << "never beyond the cell's fit";
  /* Centred in the cell less 3 pixels a side and in the image area from y 23. */
  for (int i = 0; i < 4; i++) {
    const int32_t left = i ? entry(i - 1).right : 0;
    EXPECT_EQ(entry(i).right, left + cellW());
    EXPECT_NEAR((box(i).left + box(i).right) / 2.0, left + 3 + (cellW() - 6) / 2.0, 1.0) << i;
    EXPECT_NEAR((box(i).top + box(i).bottom) / 2.0, 23 + cellH() / 2.0, 1.0) << i;
    EXPECT_EQ(entry(i).sizeArea.top, cellH() + 23);
    EXPECT_EQ(entry(i).sizeArea.bottom, bandH() - 21);
  }
  EXPECT_EQ((*paletteScrollOf(window)).hTotal, entry(3).right + 10);
}

TEST_F(Palette, RemovingAGarmentKeepsTheOthersSelectionAndTheLastOneFreesTheArray) {
  MGarmentRec **a = addGarment("A", {"S"}, {{"A1", 100, 60, {0}}, {"A2", 100, 60, {0}}});
  MGarmentRec **b = addGarment("B", {"S"}, {{"B1", 100, 60, {0}}, {"B2", 100, 60, {0}}});
  build();
  ASSERT_EQ(paletteEntryCount(doc), 4);
  entry(3).flags |= kPalEntrySelected;
  /* Scrolled to the end, the bar is limited when the cells shrink. */
  ScrollInfoRec *info = paletteScrollOf(window);
  SetControlValue(info->hBar, GetControlMaximum(info->hBar));
  removeGarmentFromPalette(a, doc);
  ASSERT_EQ(paletteEntryCount(doc), 2);
  EXPECT_EQ(entry(0).garment, b);
  EXPECT_EQ(entry(0).right, cellW());
  EXPECT_FALSE(entry(0).flags & kPalEntrySelected);
  EXPECT_TRUE(entry(1).flags & kPalEntrySelected);
  EXPECT_EQ(info->hTotal, 2 * cellW() + 10);
  EXPECT_LE(GetControlValue(info->hBar), std::max(0, (int)info->hTotal - (int)info->hVisible));
  removeGarmentFromPalette(b, doc);
  EXPECT_EQ((*doc)->paletteEntries, nullptr);
  EXPECT_EQ(paletteEntryCount(doc), 0);
}

/* The buffer dialog takes the selected cells in palette order, each knowing whether the cell
   before it is selected too; only the table mode has a selection to give. */
TEST_F(Palette, TheBufferDialogGetsTheSelectedCellsInPaletteOrder) {
  MGarmentRec **a = addGarment("A", {"S"}, {{"A1", 100, 60, {0}}, {"A2", 100, 60, {0}}});
  MGarmentRec **b = addGarment("B", {"S"}, {{"B1", 100, 60, {0}}, {"B2", 100, 60, {0}}});
  build();
  ASSERT_EQ(paletteEntryCount(doc), 4);
  BufferSelection sel[4] = {};
  EXPECT_EQ(gBufferSelectionHook(sel, 4), 0) << "nothing selected";
  for (int i : {1, 2, 3}) entry(i).flags |= kPalEntrySelected;
  ASSERT_EQ(gBufferSelectionHook(sel, 4), 3);
  EXPECT_EQ(sel[0].garment, a);
  EXPECT_EQ(sel[0].piece, 1);
  EXPECT_FALSE(sel[0].prevSelected);
  EXPECT_EQ(sel[1].garment, b);
  EXPECT_EQ(sel[1].piece, 0);
  EXPECT_TRUE(sel[1].prevSelected);
  EXPECT_EQ(sel[2].piece, 1);
  EXPECT_TRUE(sel[2].prevSelected);
  EXPECT_EQ(gBufferSelectionHook(sel, 2), 2) << "no more than the room given";
  setMode(kPaletteModeChooser);
  EXPECT_EQ(gBufferSelectionHook(sel, 4), 0);
}

TEST_F(Palette, PictureModeHasNoEntriesAndAStockChangeBeeps) {
  MGarmentRec **g = addGarment("A", {"S"}, {{"A1", 100, 60, {0}}});
  setMode(kPaletteModePictures);
  build();
  EXPECT_EQ(paletteEntryCount(doc), 0);
  const long beeps = tbSoundBeepCount();
  notePieceStockChange(pieceEntry(g, 0, 0));
  EXPECT_EQ(tbSoundBeepCount(), beeps + 1);
  clickPieceBar(pt(100, 200), 0, 0);  /* nothing to click */
  EXPECT_EQ(paletteScrollOf(window)->vBar, nullptr) << "the size rows' bar is table mode's";
}

/* ---------------------------------------------------------------- resizing */

TEST_F(Palette, CellEdgesResizeWithinTheirLimitsAndADoubleClickRestoresThePreference) {
  addGarment("A", {"S", "M"}, {{"A1", 100, 60, {0, 1}}, {"A2", 100, 60, {0, 1}}});
  build();
  const Point right = pt(40, (short)(kPaletteListWidth + entry(0).right));
  struct Case {
    int vertical;
    int drag;
    int32_t want;  /* 0: min(200, H - 63) */
  } cases[] = {
      {0, 30, 110}, {0, 500, 200}, {0, -500, 60}, {1, 10, 50}, {1, 400, 0}, {1, -400, 20},
  };
  for (const Case &c : cases) {
    setPaletteCellWidth(doc, 80);
    setPaletteCellHeight(doc, 40);
    relayoutPaletteCells(window, -1);
    const Point from = c.vertical ? pt((short)(cellH() + 23), 300) : right;
    const Point to = c.vertical ? pt((short)(from.v + c.drag), from.h) : pt(from.v, (short)(from.h + c.drag));
    runScript(gesture(from, to));
    takePress();
    ASSERT_TRUE(trackCellResize(from, 0, 0, c.vertical)) << c.vertical << " " << c.drag;
    const int32_t want = c.want ? c.want : std::min(200, (int)bandH() - 63);
    EXPECT_EQ(c.vertical ? cellH() : cellW(), want) << c.vertical << " " << c.drag;
    if (!c.vertical) {
      EXPECT_EQ(entry(1).right, 2 * cellW()) << "the cells laid out again";
    }
  }
  EXPECT_FALSE(trackCellResize(pt(200, 300), 0, 0, 1)) << "off the edge the click is not taken";
  EXPECT_FALSE(trackCellResize(pt(200, 330), 0, 0, 0));
  relayoutPaletteCells(window, -1);
  setPaletteCellWidth(doc, 150);
  EXPECT_TRUE(trackCellResize(pt(40, (short)(kPaletteListWidth + entry(0).right)), 0, 1, 0));
  EXPECT_EQ(cellW(), gPaletteSize);
  setPaletteCellHeight(doc, 77);
  EXPECT_TRUE(trackCellResize(pt((short)(cellH() + 23 + 3), 300), 0, 1, 1));
  EXPECT_EQ(cellH(), gPaneSize);
}

TEST_F(Palette, TheBandMovesInWholeRowsAndAClickFitsItToTheSizeRows) {
  addGarment("A", {"XS", "S", "M", "L", "XL"}, {{"A1", 100, 60, {0, 1, 2, 3, 4}}});
  build();
  struct ViewSeen {
    int calls = 0;
    double zoom = 0, base = 0;
  };
  static ViewSeen seen;
  seen = ViewSeen{};
  gPaletteViewHooks.setRememberedViews = [](WindowPtr, double zoom, double base) {
    seen.calls++;
    seen.zoom = zoom;
    seen.base = base;
  };
  const int32_t H0 = bandH();
  resizePieceBar(7);
  EXPECT_EQ(bandH(), H0) << "7 pixels round to no row";
  EXPECT_EQ(seen.calls, 0);
  resizePieceBar(8);
  EXPECT_EQ(bandH(), H0 + 16);
  EXPECT_EQ(gMrkPanes[0].top, H0 + 16) << "the window laid out again";
  ASSERT_EQ(seen.calls, 1);
  const MrkOptionRec *o = options();
  const double paneHeight = gMrkPanes[0].bottom - gMrkPanes[0].top;
  EXPECT_DOUBLE_EQ(seen.base, (paneHeight - 75.0) / (o->fabricRect.bottom - o->fabricRect.top));
  EXPECT_DOUBLE_EQ(seen.zoom, state()->scale);
  EXPECT_EQ(entry(0).sizeArea.bottom, bandH() - 21);
  resizePieceBar(-8);
  EXPECT_EQ(bandH(), H0) << "halves round away from zero";

  /* A click on the divider fits the band to the five rows, one row more than the least band. */
  const Point divider = pt((short)(gMrkPanes[5].top + 2), (short)(gMrkPanes[5].left + 2));
  runScript("press " + at(globalOf(window, divider)) + "\nrelease " + at(globalOf(window, divider)) + "\n");
  takePress();
  clickPaletteDivider(divider, 0);
  const int32_t minDelta = cellH() + 44 - H0;
  const int32_t fitted = minDelta + 5 * 16 + 16;
  EXPECT_EQ(bandH(), H0 + 16 * ((fitted + 8) / 16));
  EXPECT_GE(bandH(), cellH() + 44 + 16);

  /* A drag of 40 pixels down moves the band by 48 (3 rows of 16, rounded). */
  const int32_t H1 = bandH();
  const Point d0 = pt((short)(gMrkPanes[5].top + 2), (short)(gMrkPanes[5].left + 2));
  runScript(gesture(d0, pt((short)(d0.v + 40), d0.h)));
  takePress();
  trackPaletteDivider(d0);
  EXPECT_EQ(bandH(), H1 + 48);
}

TEST_F(Palette, AWindowTooShortForTheBandStillGetsTheSmallestBand) {
  addGarment("A", {"XS", "S", "M", "L", "XL"}, {{"A1", 100, 60, {0, 1, 2, 3, 4}}});
  build();
  SizeWindow(window, 900, 150, 1);
  layoutMarkerWindow(window);
  const Point divider = pt((short)(gMrkPanes[5].top + 2), (short)(gMrkPanes[5].left + 2));
  runScript("press " + at(globalOf(window, divider)) + "\nrelease " + at(globalOf(window, divider)) + "\n");
  takePress();
  trackPaletteDivider(divider);
  /* The smallest band leaves one size row: cellHeight + 60, in whole rows from 175. */
  EXPECT_EQ(bandH(), 175 - 64);
  EXPECT_GE(bandH(), cellH() + 60 - 8);
}

/* ---------------------------------------------------------------- scroll bars */

TEST_F(Palette, AnArrowScrollsOneCellAndAPageWholeCellsWithinTheView) {
  std::vector<PieceSpec> pieces;
  for (int i = 0; i < 30; i++) pieces.push_back({"P", 100, 60, {0}});
  addGarment("A", {"S"}, pieces);
  build();
  ScrollInfoRec *info = paletteScrollOf(window);
  ASSERT_NE(info, nullptr);
  Rect bar;
  GetControlBounds(info->hBar, &bar);
  const Point rightArrow = pt((short)(bar.top + 10), (short)(bar.right - 5));
  const Point page = pt((short)(bar.top + 10), (short)(bar.right - 40));
  const int32_t view = info->hView.right - info->hView.left;
  struct Case {
    Point p;
    int32_t want;
  } cases[] = {{rightArrow, cellW()}, {page, cellW() + (view / cellW()) * cellW()}};
  for (const Case &c : cases) {
    runScript("press " + at(globalOf(window, c.p)) + "\nrelease " + at(globalOf(window, c.p)) + "\n");
    EventRecord e = takePress();
    ASSERT_TRUE(clickPaletteScrollBars(window, &e, c.p));
    EXPECT_EQ(paletteHScroll(window), c.want);
    EXPECT_EQ(gCurScrollInfo, (*mrkWindowRec(window))->scroll) << "the pane's record current again";
  }
  EXPECT_FALSE(clickPaletteScrollBars(window, nullptr, pt(300, 300)));
  /* Scrolled by two cells, the second cell is the first visible one. */
  SetControlValue(info->hBar, (short)(2 * cellW()));
  int32_t index = -1;
  firstVisibleGarment(&index);
  EXPECT_EQ(index, 2);
  EXPECT_EQ(paletteHScroll(window), 2 * cellW());
}

/* ---------------------------------------------------------------- clicks */

TEST_F(Palette, ClicksSelectCellsAndTheGarmentListScrollsToAGarment) {
  std::vector<PieceSpec> twelve;
  static const char *names[] = {"P1", "P2", "P3", "P4", "P5", "P6", "P7", "P8", "P9", "P10", "P11", "P12"};
  for (const char *n : names) twelve.push_back({n, 100, 60, {0}});
  MGarmentRec **a = addGarment("A", {"S"}, twelve);
  MGarmentRec **b = addGarment("B", {"S"}, twelve);
  build();
  const short imageV = 30, L = kPaletteListWidth;
  clickPieceBar(pt(imageV, (short)(L + 5)), 0, 0);
  EXPECT_EQ(getSelPaletteEntry(), &entry(0));
  clickPieceBar(pt(imageV, (short)(L + cellW() + 5)), kModShift, 0);
  EXPECT_TRUE(entry(0).flags & kPalEntrySelected);
  EXPECT_TRUE(entry(1).flags & kPalEntrySelected);
  clickPieceBar(pt(imageV, (short)(L + cellW() + 5)), kModShift, 0);
  EXPECT_FALSE(entry(1).flags & kPalEntrySelected) << "shift toggles";
  clickPieceBar(pt(imageV, (short)(L + 2 * cellW() + 5)), 0, 0);
  EXPECT_FALSE(entry(0).flags & kPalEntrySelected);
  EXPECT_TRUE(entry(2).flags & kPalEntrySelected);
  EXPECT_EQ(garmentAtListPt(pt(imageV, 10)), a) << "the heading's garment is the selection's";
  EXPECT_EQ(garmentAtListPt(pt((short)(cellH() + 39 + 16 + 2), 10)), nullptr) << "past the last";
  /* Garment B's line brings its first cell to the view's left edge. */
  clickPieceBar(pt((short)(cellH() + 39 + 2), 10), 0, 0);
  EXPECT_EQ(garmentAtListPt(pt((short)(cellH() + 39 + 2), 10)), b);
  EXPECT_EQ(paletteHScroll(window), 12 * cellW());
  int32_t index = -1;
  EXPECT_EQ(firstVisibleGarment(&index), b);
  EXPECT_EQ(index, 12);
  selectAllPaletteEntries();
  for (int i = 0; i < 24; i++) EXPECT_TRUE(entry(i).flags & kPalEntrySelected);
}

TEST_F(Palette, ADragPlacesAPieceAndAReleaseOutsideThePaneGivesItBack) {
  MGarmentRec **g = addGarment("A", {"S", "M"}, {{"FRONT", 100, 60, {0, 1}}});
  build();
  MPieceRec **m = pieceEntry(g, 0, 1);
  ASSERT_EQ((*m)->remaining, 2);
  const Point row2 = pt((short)(cellH() + kPaletteImageTop + 16 + 6), (short)(kPaletteListWidth + 10));
  const Point inPane = pt((short)(gMrkPanes[0].top + 60), 300);
  const Point onStrip = pt((short)(gMrkPanes[6].top + 5), (short)(gMrkPanes[6].left + 20));
  /* Released over the status strip: nothing placed, the count as before. */
  runScript(gesture(row2, onStrip));
  EventRecord e = takePress();
  clickPieceBar(row2, (int16_t)e.modifiers, 0);
  EXPECT_EQ((*m)->remaining, 2);
  EXPECT_EQ((*doc)->instanceCount, 0);
  /* Into the pane: one piece of size M placed and selected. */
  runScript(gesture(row2, inPane));
  e = takePress();
  clickPieceBar(row2, (int16_t)e.modifiers, 0);
  EXPECT_EQ((*m)->remaining, 1);
  EXPECT_EQ((*doc)->instanceCount, 1);
  /* With shift the piece is placed at once where it fits, without a drag. */
  runScript("press " + at(globalOf(window, row2)) + " shift\nrelease " + at(globalOf(window, row2)) + "\n");
  e = takePress();
  clickPieceBar(row2, (int16_t)e.modifiers, 0);
  EXPECT_EQ((*m)->remaining, 0);
  EXPECT_EQ((*doc)->instanceCount, 2);
}

/* ---------------------------------------------------------------- drawing */

TEST_F(Palette, TheBandShowsNamesCountsMarksAndSeparators) {
  MGarmentRec **a = addGarment("A", {"S", "M"}, {{"A1", 100, 60, {0, 1}}, {"A2", 100, 60, {0}, 0}});
  addGarment("B", {"S"}, {{"B1", 100, 60, {0}}});
  build();
  (*pieceEntry(a, 0, 1))->remaining = 0;
  const uint32_t line = rgbOf(gPaletteLineColor);
  auto column = [&](short h) { return Rect{5, h, (short)(bandH() - 25), (short)(h + 1)}; };
  auto rowAt = [&](short v) { return Rect{v, kPaletteListWidth + 5, (short)(v + 1), 700}; };
  const short L = kPaletteListWidth;

  options()->flags &= ~(uint32_t)kMrkOptPaletteNames;
  redraw();
  EXPECT_LT(countColour(rowAt(20), line), 50) << "no line at y 20 without names";
  const int inkNoNames = countInk(Rect{2, (short)(L + 2), 19, (short)(L + 3 * cellW())});
  options()->flags |= kMrkOptPaletteNames;
  redraw();
  EXPECT_GT(countColour(rowAt(20), line), 300);
  EXPECT_GT(countInk(Rect{2, (short)(L + 2), 19, (short)(L + 3 * cellW())}), inkNoNames + 20)
      << "the names' row";
  EXPECT_GT(countColour(rowAt((short)(cellH() + 23)), line), 300);
  /* The double line at each garment's first cell: B's first cell starts at 2 cell widths. */
  EXPECT_GT(countColour(column((short)(L + 2 * cellW() + 1)), line), 50);
  EXPECT_GT(countColour(column((short)(L + 2 * cellW() - 1)), line), 50);
  EXPECT_LT(countColour(column((short)(L + cellW() + 1)), line), 20) << "no double line inside A";
  /* Row 2 of A1 is finished: picture 506 after the count; row 1 has none. */
  const uint32_t done = 0x108020;
  const short pictureLeft = (short)(L + cellW() * 0.4 + 5);
  const short row1 = (short)(cellH() + 23 + 16), row2 = (short)(row1 + 16);
  EXPECT_GT(countColour(Rect{(short)(row2 - 12), pictureLeft, row2, (short)(pictureLeft + 12)}, done), 10);
  EXPECT_EQ(countColour(Rect{(short)(row1 - 12), pictureLeft, row1, (short)(pictureLeft + 12)}, done), 0);
  /* A2's size has no pieces per garment: "---" has no ink in the upper half of the row. */
  const short cellA2 = (short)(L + cellW());
  const Rect a2Upper = {(short)(row1 - 11), (short)(cellA2 + 36), (short)(row1 - 6), (short)(cellA2 + cellW() - 2)};
  const Rect a1Upper = {(short)(row1 - 11), (short)(L + 36), (short)(row1 - 6), (short)(L + cellW() - 2)};
  EXPECT_EQ(countInk(a2Upper), 0);
  EXPECT_GT(countInk(a1Upper), 0) << "\"2:2\" reaches up";
  /* The marks of the piece flag byte at the cell frame's corners. */
  const Rect sCorner = {(short)(cellH() + 23 - 14), (short)(L + cellW() - 20), (short)(cellH() + 22),
                        (short)(L + cellW() - 1)};
  const int plain = countInk(sCorner);
  (*a)->pieceByte3[0] = 0x01;
  redraw();
  EXPECT_GT(countInk(sCorner), plain + 5) << "\"S\"";
  (*a)->pieceByte3[0] = 0x02;
  redraw();
  EXPECT_GT(countInk(sCorner), plain + 10) << "\"ST\"";
  const Rect pct = {22, (short)(L + cellW() - 12), 36, (short)(L + cellW() - 1)};
  const int noPct = countInk(pct);
  (*a)->pieceByte3[0] = 0x04;
  redraw();
  EXPECT_GT(countInk(pct), noPct + 5) << "\"%\"";
}

TEST_F(Palette, TheFirstVisibleGarmentIsBoldAndTheSelectedRowIsFramedOnlyForOnePiece) {
  std::vector<PieceSpec> ten(10, PieceSpec{"B", 100, 60, {0}});
  std::vector<PieceSpec> withA1 = ten;
  withA1[0] = PieceSpec{"A1", 100, 60, {0, 1}};
  MGarmentRec **a = addGarment("SAME", {"S", "M"}, withA1);
  addGarment("SAME", {"S"}, ten);
  build();
  redraw();
  const short y0 = (short)(cellH() + 23 + 16);
  const Rect first = {(short)(y0 - 12), 2, (short)(y0 + 3), 120};
  const Rect second = {(short)(y0 + 16 - 12), 2, (short)(y0 + 16 + 3), 120};
  EXPECT_GT(countInk(first), countInk(second)) << "the same name, bold";
  SetControlValue(paletteScrollOf(window)->hBar, (short)(10 * cellW()));
  invalPieceBar(window);
  redraw();
  EXPECT_LT(countInk(first), countInk(second)) << "scrolled: the second garment is bold";
  SetControlValue(paletteScrollOf(window)->hBar, 0);

  /* One placed piece of A1 in size M selected: its row gets the 2-pixel frame. */
  MPieceRec **m = pieceEntry(a, 0, 1);
  int32_t orientation = 0;
  takePieceFromStock(m, &orientation);
  PatInstance **p = newPatInstance(m, 200, 80, orientation, 1, doc);
  ASSERT_NE(p, nullptr);
  const short row2 = (short)(y0 + 16);
  const Rect frameLeft = {(short)(row2 - 13), (short)(kPaletteListWidth + 2), (short)(row2 + 1),
                          (short)(kPaletteListWidth + 4)};
  for (int kind : {-1, 11}) {
    (*p)->flags |= kInstSelected;
    state()->selectionType = kind;
    invalPieceBar(window);
    redraw();
    const int black = countColour(frameLeft, 0x000000);
    if (kind == 11) EXPECT_GT(black, 20);
    else EXPECT_LT(black, 5);
  }
}

/* ---------------------------------------------------------------- chooser */

TEST_F(Palette, TheChoosersMenuListsTheSizesThatExistAndOptionSetsTheWholeGarment) {
  setMode(kPaletteModeChooser);
  MGarmentRec **g = addGarment("A", {"XS", "S", "M", "L", "XL"},
                               {{"FRONT", 100, 60, {1, 3, 4}}, {"BACK", 100, 60, {1, 3}}});
  build();
  ASSERT_EQ(paletteEntryCount(doc), 2);
  EXPECT_EQ(entry(0).size, 1) << "the first size that exists";
  MenuHandle menu = NewMenu(kSizeMenuId, (const unsigned char *)"\0");
  fillSizeMenu(&entry(0), menu);
  EXPECT_EQ(CountMItems(menu), 3);
  Str255 text;
  GetMenuItemText(menu, 2, text);
  EXPECT_EQ(std::string((const char *)text + 1, text[0]), "L: 2");
  DisposeMenu(menu);
  int32_t size = -1;
  menuItemToSize(&entry(0), 2, &size);
  EXPECT_EQ(size, 3);
  short item = 0;
  sizeToMenuItem(&entry(0), 3, &item);
  EXPECT_EQ(item, 2);

  /* The pop-up: the box pressed, released one item lower (items are 18 pixels). */
  focusPieceBar(window);
  Point box = {(short)(entry(0).sizeArea.top + 5), (short)(entry(0).sizeArea.left + 5)};
  Point down = box, up = box;
  LocalToGlobal(&down);
  up = down;
  up.v = (short)(up.v + 18);
  resetOriginAndClip(window);
  runScript("press " + at(down) + "\nmove " + at(up) + "\nrelease " + at(up) + "\n");
  takePress();
  focusPieceBar(window);
  clickSizeBox(box, 0);
  resetOriginAndClip(window);
  EXPECT_EQ(entry(0).size, 3);
  EXPECT_EQ(entry(1).size, 1) << "without Option only that cell";
  /* With Option every cell of the garment, also one whose piece lacks the size. */
  runScript("press " + at(down) + " option\nmove " + at(up) + " option\nrelease " + at(up) + " option\n");
  takePress();
  focusPieceBar(window);
  clickSizeBox(box, (int16_t)0x800);
  resetOriginAndClip(window);
  EXPECT_EQ(entry(0).size, 4);
  EXPECT_EQ(entry(1).size, 4);
  EXPECT_EQ(chooserPieceEntryAt(pt(30, (short)(entry(1).right - 2))), nullptr) << "BACK has no XL";
  EXPECT_EQ(chooserPieceEntryAt(pt(30, 2)), pieceEntry(g, 0, 4));
  /* Choosing the size already chosen changes nothing. */
  runScript("press " + at(down) + "\nrelease " + at(down) + "\n");
  takePress();
  focusPieceBar(window);
  EXPECT_FALSE(popUpSizeMenu(0));
  resetOriginAndClip(window);
  EXPECT_EQ(entry(0).size, 4);
}

TEST_F(Palette, TheChoosersTotalCountsPositiveRemainsAndItsBoxHasAShadow) {
  setMode(kPaletteModeChooser);
  MGarmentRec **g = addGarment("A", {"S", "M", "L"}, {{"FRONT", 100, 60, {0, 1, 2}}});
  build();
  (*pieceEntry(g, 0, 0))->remaining = -1;
  (*pieceEntry(g, 0, 1))->remaining = 3;
  EXPECT_EQ(chooserTotal(&entry(0)), 5);
  (*pieceEntry(g, 0, 1))->remaining = 0;
  (*pieceEntry(g, 0, 2))->remaining = 0;
  EXPECT_EQ(chooserTotal(&entry(0)), 0);
  redraw();
  Point corner = windowOf(Point{entry(0).sizeArea.bottom, entry(0).sizeArea.right});
  EXPECT_EQ(pixelAt(corner.h, (short)(corner.v - 3)), 0x000000u) << "the shadow's right side";
  EXPECT_EQ(pixelAt((short)(corner.h - 5), corner.v), 0x000000u) << "the shadow's bottom";
  /* The size box sits at the band's bottom less 40 pixels, under the outline rows. */
  EXPECT_EQ(entry(0).sizeArea.top, bandH() - 40);
  EXPECT_EQ((*entry(0).outline)->polyBBox.top, 20);
}

}  // namespace
