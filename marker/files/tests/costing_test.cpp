/*
 * costing_test.cpp: the fabric cost calculation against hand-worked figures (measures and
 * waste, consumption and cost by weight and by length, the model table, surplus pieces, the
 * consumption the nesting compares), the size and count lines, and the information dialog
 * driven on marker's own templates: units both ways, Cancel and OK, the model pop-up, the set
 * wording and the question about unplaced pieces.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "marker/app/prefs/mrkprefs.h"
#include "marker/files/costdialog.h"
#include "marker/files/mrkcost.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "patmodel/garment.h"
#include "patmodel/sizelists.h"
#include "platform/toolbox/dialogs.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/menus.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/tests/uiTestSupport.h"
#include "services/prefs/newdocprefs.h"
#include "services/ui/dialogitems.h"
#include "services/ui/questions.h"

namespace {

// Reads a Pascal string: s[0] is the length and the characters start at s[1]. Building by length
// means no terminating zero is needed, so a Str255 filled to its end converts too.
std::string text(ConstStringPtr s) { return std::string((const char *)s + 1, s[0]); }

// The function static runs initSizeTables once per process, however often it is called; both the
// CostMarker constructor and the dialog fixture call it, because either may come first. The comma
// expression is there to give the static a value.
void sizeTablesOnce() {
  static const bool made = (initSizeTables(), true);
  (void)made;
}

/* A current marker of 10 m on 1500 mm with 12 m² placed, and helpers that add garments with
   sizes and piece entries by hand. */
struct CostMarker {
  // The placed area is written straight into the parameters, so the entries tests add later do not
  // change it: 120000 cm² on 1000 cm by 150 cm is 80 percent used whatever garments follow.
  CostMarker() {
    sizeTablesOnce();
    saved = gCurMarker;
    doc = newMarkerDoc();
    gCurMarker = doc;
    // The expected figures below use 1499.9999 where 1500 is stored here, so a usable width 0.0001
    // mm under the stored one is part of what is being checked.
    params()->fabricWidth = 1500.0;
    params()->usedArea = 120000.0;
    (*(*doc)->options)->markerLength = 5000.0;  /* 10 m at 5 units to the cm */
    (*(*doc)->patDoc)->units = kUnitsMetric;
  }
  // The former marker becomes current again before this one is freed, so gCurMarker does not point
  // at a disposed document. Two CostMarkers in one test unwind in reverse order and each puts back
  // the one it found.
  ~CostMarker() {
    disposeCostModels(&gCostWork);
    gCurMarker = saved;
    disposeMarkerDoc(doc);
  }
  MrkParamRec *params() { return *(*doc)->params; }
  // A reference to the costing block inside the document: changes through it reach the figures at
  // the next fresh() or dialog opening, not a MarkerCostRec copied earlier.
  MarkerCostRec &own() { return (*doc)->costing; }

  // Appends a garment with its sizes to the marker. The order of calls matters, because tests
  // address the model table by it: the first garment added is models[0], the second models[1].
  MGarmentRec **addGarment(const char *name, std::vector<const char *> sizes) {
    MGarmentRec **g = newMGarment();
    GarmentRec **rec = newGarment(1);
    std::vector<char *> names;
    for (const char *s : sizes) names.push_back(const_cast<char *>(s));
    EXPECT_EQ(setGarmentSizes((int32_t)names.size(), 0, names.data(), rec), 1);
    CopyCStringToPascal(name, (*rec)->fileInfo.name);
    (*g)->garmentRec = rec;
    (*g)->index = ++lastIndex;
    // The walk holds the address of a link rather than a node, so the first garment, which goes
    // into the empty head, needs no case of its own.
    MGarmentRec ***tail = &(*doc)->garments;
    while (*tail) tail = &(**tail)->next;
    *tail = g;
    (*doc)->garmentCount++;
    return g;
  }
  /* An entry of size s needing total pieces, remaining still to place. */
  MPieceRec **addEntry(MGarmentRec **g, int32_t s, int32_t total, int32_t remaining,
                       int32_t perGarment, double area) {
    // Entries are put in at the head of the list. The size's quantity is total / perGarment, so 6
    // pieces at 2 per garment make 3; a perGarment of 0 divides by 1. A later entry of the same
    // size overwrites the quantity instead of adding to it. A negative remaining stands for more
    // pieces placed than required.
    MPieceRec **e = newMPiece();
    (*e)->garment = g;
    (*e)->sizeIndex = s;
    (*e)->total = total;
    (*e)->remaining = remaining;
    (*e)->perGarment = perGarment;
    (*e)->area = area;
    (*e)->next = (*doc)->pieces;
    (*doc)->pieces = e;
    (*doc)->pieceCount++;
    (*g)->sizeQty[s] = total / (perGarment > 0 ? perGarment : 1);
    return e;
  }
  /* Garment g complete n times in size s (two pieces each). */
  void placeGarments(MGarmentRec **g, int32_t s, int32_t n, double area = 100.0) {
    // With n = 3 this is one entry of 6 pieces, none remaining, 2 per garment, so the size counts
    // 3 garments and the placed area is 6 times area.
    addEntry(g, s, 2 * n, 0, 2, area);
  }

  MrkDoc **doc, **saved;
  int32_t lastIndex = 0;
};

// Calculates on a copy, leaving the marker's own block as it was. The calculation gives the copy a
// model table, so the caller ends with disposeCostModels. computeMarkerCosts gets only the record,
// so m has to be the current marker, which its constructor made it.
MarkerCostRec fresh(CostMarker &m) {
  MarkerCostRec rec = {};
  copyMarkerCostRec(&m.own(), &rec);
  EXPECT_EQ(computeMarkerCosts(&rec), 1);
  return rec;
}

// Second case by hand: 5000 units / 5 = 1000 cm = 10 m, and 20 cm more gives 10.2 m laid;
// 1.4999999 m and 2 cm more give 1.5199999 m. The 12 m² then cover about 77.4 percent of the laid
// fabric, a waste near 22.6, while the marker's own waste stays near 20 because the extras do not
// enter it.
TEST(MarkerCosting, MeasuresAndWasteOfTheMarkerAndTheLaidFabric) {
  struct Case {
    double usedUnits, extraLength, extraWidth;
    double length, waste, laidLength, laidWidth, laidWaste;
  } cases[] = {
      {5000, 0, 0, 10.0, 100 - 120000.0 / 1499.9999, 10.0, 1.4999999,
       100 - 120000.0 * 10000 / (10.0 * 1000 * 1.4999999 * 1000)},
      {5000, 20, 2, 10.0, 100 - 120000.0 / 1499.9999, 10.2, 1.5199999,
       100 - 120000.0 * 10000 / (10.2 * 1000 * 1.5199999 * 1000)},
      {0, 20, 2, 0.0, 0.0, 0.2, 1.5199999, 0.0},  /* an empty marker */
  };
  // A new marker for each case keeps the extras of one from reaching the next. The empty marker
  // has to report a waste of 0, since its area would otherwise be a zero divisor.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.usedUnits + c.extraLength);
    CostMarker m;
    (*(*m.doc)->options)->markerLength = c.usedUnits;
    m.own().extraLength = c.extraLength;
    m.own().extraWidth = c.extraWidth;
    MarkerCostRec rec = fresh(m);
    EXPECT_NEAR(rec.markerLength, c.length, 1e-12);
    EXPECT_NEAR(rec.wastePercentMarker, c.waste, 1e-9);
    EXPECT_NEAR(rec.laidLength, c.laidLength, 1e-12);
    EXPECT_NEAR(rec.laidWidth, c.laidWidth, 1e-12);
    EXPECT_NEAR(rec.wastePercentLaid, c.laidWaste, 1e-9);
    disposeCostModels(&rec);
  }
  CostMarker m;
  MarkerCostRec rec = fresh(m);
  // The exact figure is 19.9999947, because the width is taken 0.0001 mm short; the tolerance of
  // 1e-4 lets the round 20 stand for it.
  EXPECT_NEAR(rec.wastePercentMarker, 20.0, 1e-4);
}

// The marker has no garments, so the override of 20 supplies the divisor. By weight: 200 g/m² ×
// 10.2 m × 1.52 m = 3100.8 g, / 20 = 155.04 g for a garment, and at 8.00 per kg that costs 1.24.
TEST(MarkerCosting, ConsumptionCostAndFabricToOrderByWeightAndByLength) {
  CostMarker m;
  m.own().extraLength = 20;
  m.own().extraWidth = 2;
  m.own().fabricWeight = 200;
  m.own().pricePerKg = 8.0;
  m.own().bundleOverride = 20;
  m.own().useBundleOverride = 1;
  m.own().orderQuantity = 1000;
  m.own().extraOrderPercent = 5;
  m.own().dyeingWaste = 10;
  m.own().pricePerMetre = 3.0;
  MarkerCostRec rec = fresh(m);
  computeWeightCosts(&rec);
  const double grams = 200 * 10.2 * 1519.9999 / 1000 / 20;
  EXPECT_NEAR(rec.consumption, grams, 1e-9);
  EXPECT_NEAR(rec.consumption, 155.04, 1e-3);
  EXPECT_NEAR(rec.cost, 1.24, 0.005);
  // 1000 garments at 155.04 g and 5 percent extra need 162.79 kg. The dyeing loss divides: 162.79
  // / 0.9 = 180.88 kg, where adding 10 percent would give only 179.07.
  EXPECT_NEAR(rec.finishedFabricRequired, 1000 * grams * 105 / 100000, 1e-9);
  EXPECT_NEAR(rec.greigeFabricRequired, rec.finishedFabricRequired / 0.9, 1e-9);

  /* By length: open and folded fabric, an allowance in centimetres. */
  const double greige = rec.greigeFabricRequired;
  // The same record is calculated again by length: 10.2 m / 20 = 0.51 m, at 3.00 per metre 1.53,
  // and 535.5 m to order. Both prices can stay filled in, as each routine takes its own.
  computeLengthCosts(&rec);
  EXPECT_NEAR(rec.consumption, 10.2 / 20, 1e-12);
  EXPECT_NEAR(rec.cost, 3.0 * 10.2 / 20, 1e-12);
  EXPECT_NEAR(rec.finishedFabricRequired, 1000 * (10.2 / 20) * 105 / 100, 1e-9);
  EXPECT_EQ(rec.greigeFabricRequired, greige) << "by length leaves the greige figure";
  // The layout is changed in the marker and not in rec, so the calculation has to look it up
  // there. Folded fabric counts twice: 2 × 10.2 / 20 = 1.02 m, and the allowance of 5 cm makes
  // 1.07 m.
  m.params()->fabricLayout = kFabricFolded;
  rec.extraPerModel = 5;
  computeLengthCosts(&rec);
  EXPECT_NEAR(rec.consumption, 2 * 10.2 / 20 + 0.05, 1e-12);

  /* No garments: nothing is divided by zero. */
  rec.useBundleOverride = 0;
  // Without the override the count falls back to the marker's garments, here none. The consumption
  // has to be exactly 0 even though the allowance of 5 is still set, so the allowance is not added
  // to an undefined share.
  computeWeightCosts(&rec);
  EXPECT_EQ(rec.bundleCount, 0);
  EXPECT_EQ(rec.consumption, 0.0);
  computeLengthCosts(&rec);
  EXPECT_EQ(rec.consumption, 0.0);
  /* A dyeing loss of everything orders no greige fabric instead of an unbounded amount. */
  rec.dyeingWaste = 100;
  rec.useBundleOverride = 1;
  computeWeightCosts(&rec);
  EXPECT_EQ(rec.greigeFabricRequired, 0.0);
  disposeCostModels(&rec);
}

// Three shirts of 2 × 100 cm² and one pair of trousers of 2 × 300 cm² take 600 cm² each, so both
// models get half the marker despite their different counts. That keeps sharing by area apart from
// sharing by number.
TEST(MarkerCosting, ModelsShareTheMarkerByPlacedAreaAndClearTheOverrideFromTwoOn) {
  CostMarker m;
  m.own().fabricWeight = 200;
  m.own().pricePerKg = 10;
  m.own().useBundleOverride = 1;
  m.own().bundleOverride = 7;
  MGarmentRec **a = m.addGarment("SHIRT", {"S", "M"});
  m.placeGarments(a, 0, 3, 100.0);  /* 3 shirts of 2 × 100 cm² */
  {
    // With a single model the counted number, 3, and the override of 7 stand side by side in the
    // record: the override is kept and does not replace bundleCount.
    MarkerCostRec rec = fresh(m);
    EXPECT_EQ(rec.modelCount, 1);
    EXPECT_EQ(rec.useBundleOverride, 1) << "one model keeps the user's number";
    EXPECT_EQ(rec.bundleCount, 3);
    EXPECT_EQ(text(rec.models[0].modelName), "SHIRT");
    disposeCostModels(&rec);
  }
  MGarmentRec **b = m.addGarment("TROUSERS", {"S", "M"});
  m.placeGarments(b, 1, 1, 300.0);  /* 1 pair of 2 × 300 cm² */
  // Five garments are placed here on purpose: if the set-aside garment counted, there would be 9
  // garments instead of 4 and its 1000 cm² would lower both shares below one half.
  MGarmentRec **set = m.addGarment("ASIDE", {"S"});
  (*set)->flags = kGarmentSetAside;  /* never a model */
  m.placeGarments(set, 0, 5);
  MarkerCostRec rec = fresh(m);
  ASSERT_EQ(rec.modelCount, 2);
  EXPECT_EQ(rec.useBundleOverride, 0);
  EXPECT_EQ(rec.bundleCount, 4);
  EXPECT_EQ(rec.models[0].bundles, 3);
  EXPECT_EQ(rec.models[1].bundles, 1);
  EXPECT_NEAR(rec.models[0].usedFraction, 600.0 / 1200.0, 1e-12);
  EXPECT_NEAR(rec.models[1].usedFraction, 600.0 / 1200.0, 1e-12);
  rec.extraPerModel = 4;
  computeWeightCosts(&rec);
  // The whole marker weighs about 3000 g. Shirts: 3000 / 3 × 0.5 + 4 = 504 g; trousers: 3000 / 1 ×
  // 0.5 + 4 = 1504 g, which cost 15.04 at 10 per kg. By length the same allowance of 4 is read as
  // centimetres and adds 0.04 m.
  const double grams = 200 * 10.0 * 1499.9999 / 1000;
  EXPECT_NEAR(rec.models[0].modelConsumption, grams / 3 * 0.5 + 4, 1e-9);
  EXPECT_NEAR(rec.models[1].modelConsumption, grams / 1 * 0.5 + 4, 1e-9);
  EXPECT_NEAR(rec.models[1].modelCost, 10 * rec.models[1].modelConsumption / 1000, 1e-12);
  computeLengthCosts(&rec);
  EXPECT_NEAR(rec.models[0].modelConsumption, 0.5 * 10.0 / 3 + 0.04, 1e-12);
  disposeCostModels(&rec);

  /* Sets: the same sizes with the same counts count as one garment; the allowance is shared. */
  CostMarker s;
  // The option alone makes no set: the garments must also agree in their counts per size. Two tops
  // and two bottoms in S give 2 sets, and the allowance of 10 is split into 5 for each of the two
  // models.
  s.params()->setsOption = 1;
  MGarmentRec **top = s.addGarment("TOP", {"S", "M"});
  MGarmentRec **bottom = s.addGarment("BOTTOM", {"S", "M"});
  s.placeGarments(top, 0, 2);
  s.placeGarments(bottom, 0, 2);
  MarkerCostRec sr = fresh(s);
  EXPECT_EQ(gGarmentsAreSets, 1);
  EXPECT_EQ(sr.bundleCount, 2) << "a set is one garment";
  sr.extraPerModel = 10;
  computeWeightCosts(&sr);
  EXPECT_NEAR(sr.models[0].modelExtra, 5.0, 1e-12);
  disposeCostModels(&sr);
  // A bottom in M without a top in M breaks the match. The option is still on, so gGarmentsAreSets
  // has to be worked out again at each calculation rather than kept from the one before.
  s.placeGarments(bottom, 1, 1);
  sr = fresh(s);
  EXPECT_EQ(gGarmentsAreSets, 0) << "different counts form no set";
  disposeCostModels(&sr);
}

// One piece required and three placed leave remaining at -2, so 2 × 250 = 500 cm² are surplus. The
// second entry still lacks a piece; its positive remaining must not be taken off that sum.
TEST(MarkerCosting, PiecesBeyondTheirCountAreSurplusAndCanBeDeducted) {
  CostMarker m;
  m.own().fabricWeight = 100;
  m.own().useBundleOverride = 1;
  m.own().bundleOverride = 10;
  MGarmentRec **g = m.addGarment("SHIRT", {"S"});
  m.addEntry(g, 0, 1, -2, 1, 250.0);  /* three placed where one is required */
  m.addEntry(g, 0, 4, 1, 1, 80.0);
  MarkerCostRec rec = fresh(m);
  EXPECT_NEAR(rec.surplusArea, 500.0, 1e-12);
  computeWeightCosts(&rec);
  const double plain = rec.consumption;
  rec.deductSurplus = 1;
  computeWeightCosts(&rec);
  // The fabric is 15 m² and the surplus 0.05 m², a share of 1/300. The plain 150 g for each of the
  // 10 garments becomes 149.5 g.
  EXPECT_NEAR(rec.consumption, plain * (1 - 500.0 / 10 / (10.0 * 1499.9999)), 1e-9);
  disposeCostModels(&rec);
}

// 100 g/m² × 15 m² / 5 garments = 300 g. The ignored inputs are chosen to show if they slip in:
// the allowance would make it 350, the override of 1 would make it 1500.
TEST(MarkerCosting, TheConsumptionTheNestingComparesLeavesTheMarkerAlone) {
  CostMarker m;
  MGarmentRec **g = m.addGarment("SHIRT", {"S"});
  m.placeGarments(g, 0, 5);
  m.own().fabricWeight = 0;       /* taken as 100 g/m² */
  m.own().extraPerModel = 50;     /* left out */
  m.own().useBundleOverride = 1;  /* left out */
  m.own().bundleOverride = 1;
  const MarkerCostRec before = m.own();
  // Another marker is made current so that markerConsumption must work on the document it is given
  // and put the current one back. That document is disposed only after gCurMarker has left it.
  MrkDoc **other = newMarkerDoc();
  gCurMarker = other;
  double c = 0;
  ASSERT_EQ(markerConsumption(m.doc, &c), 1);
  EXPECT_EQ(gCurMarker, other) << "the current marker is put back";
  gCurMarker = m.doc;
  disposeMarkerDoc(other);
  EXPECT_NEAR(c, 100 * 10.0 * 1499.9999 / 1000 / 5, 1e-9);
  EXPECT_EQ(memcmp(&before, &m.own(), sizeof before), 0);
  m.params()->costType = 1;
  ASSERT_EQ(markerConsumption(m.doc, &c), 1);
  EXPECT_NEAR(c, 10.0 / 5, 1e-12);
  EXPECT_EQ(markerConsumption(nullptr, &c), 0);
}

// Metric weights show two decimals and metric lengths four. Imperial values are converted first:
// 0.9144 m is one yard, 453.59237 g is 16 ounces. formatConsumption takes no unit argument, so the
// loop switches the current marker's units.
TEST(MarkerCosting, ConsumptionTextInEitherUnitSystem) {
  struct Case {
    uint8_t units;
    double value;
    int byLength;
    const char *shown;
  } cases[] = {
      {kUnitsMetric, 155.04, 0, "155.04"},   {kUnitsMetric, 0.51, 1, "0.5100"},
      {kUnitsImperial, 0.9144, 1, "1.0000"}, {kUnitsImperial, 453.59237, 0, "16.00"},
  };
  CostMarker m;
  for (const Case &c : cases) {
    (*(*m.doc)->patDoc)->units = c.units;
    Str255 out;
    formatConsumption(c.value, c.byLength, out);
    EXPECT_EQ(text(out), c.shown);
  }
}

TEST(MarkerCosting, SizeAndCountLinesOfTheViews) {
  CostMarker m;
  MGarmentRec **g = m.addGarment("SHIRT", {"Small", "M", "XL"});
  m.placeGarments(g, 0, 3);
  m.placeGarments(g, 2, 12);
  MarkerCostRec rec = fresh(m);
  Str255 sizes, counts;
  // A column is as wide as the longer of its two texts plus four blanks, so the lines align:
  // "Small" and "3" both fill 9 places, "XL" and "12" both fill 6. Size M has nothing placed and
  // gets no column.
  sizeCountLines(&rec, 1, sizes, counts);
  EXPECT_EQ(text(sizes), "Small    XL    ");
  EXPECT_EQ(text(counts), "3        12    ");
  disposeCostModels(&rec);

  MGarmentRec **h = m.addGarment("SKIRT", {"M"});
  m.placeGarments(h, 0, 1);
  rec = fresh(m);
  // View 1 is the whole marker and view 3 the second model. Two garments that form no set share no
  // list of sizes, so the whole-marker lines stay empty while the model's own lines are still
  // given.
  sizeCountLines(&rec, 1, sizes, counts);
  EXPECT_EQ(text(sizes), "");
  EXPECT_EQ(text(counts), "") << "the whole marker of garments that are no set";
  sizeCountLines(&rec, 3, sizes, counts);
  EXPECT_EQ(text(sizes), "M    ");
  EXPECT_EQ(text(counts), "1    ");
  disposeCostModels(&rec);

  /* 80 sizes of 20 characters, each placed: the lines stay within 255 characters. */
  CostMarker big;
  std::vector<std::string> names;
  // 18 letters, a digit and an x make 20 characters. With the four blanks after each, 80 columns
  // would need 1920 characters, far beyond a Pascal string. The lower bound of 200 shows that the
  // line is shortened and not dropped.
  for (int i = 0; i < 80; i++) names.push_back(std::string(18, 'A' + i % 26) + std::to_string(i % 10) + "x");
  // The pointers are taken in a second loop, when names has stopped growing, because a growing
  // vector moves its strings.
  std::vector<const char *> ptrs;
  for (auto &n : names) ptrs.push_back(n.c_str());
  MGarmentRec **b = big.addGarment("BIG", ptrs);
  for (int s = 0; s < 80; s++) big.placeGarments(b, s, 1);
  rec = fresh(big);
  sizeCountLines(&rec, 1, sizes, counts);
  EXPECT_LE(sizes[0], 255);
  EXPECT_GT(sizes[0], 200);
  EXPECT_LE(counts[0], 255);
  disposeCostModels(&rec);
}

// Counts of 1 to 3 and areas of 10 to 69 give the sixty models different shares. Their sum of 1
// shows that no entry is lost or counted twice, and the last name that the order holds to the end.
TEST(MarkerCosting, SixtyGarmentEntriesAreEachAModel) {
  CostMarker m;
  for (int i = 0; i < 60; i++) {
    MGarmentRec **g = m.addGarment(("G" + std::to_string(i)).c_str(), {"S"});
    m.placeGarments(g, 0, 1 + i % 3, 10.0 + i);
  }
  MarkerCostRec rec = fresh(m);
  ASSERT_EQ(rec.modelCount, 60);
  m.own().fabricWeight = rec.fabricWeight = 150;
  computeWeightCosts(&rec);
  double share = 0;
  for (int i = 0; i < 60; i++) {
    share += rec.models[i].usedFraction;
    EXPECT_GT(rec.models[i].modelConsumption, 0.0);
  }
  EXPECT_NEAR(share, 1.0, 1e-12);
  EXPECT_EQ(text(rec.models[59].modelName), "G59");
  disposeCostModels(&rec);
}

/* ---- the dialog ---- */

std::string readSource(const char *zName) {
  std::ifstream in(std::string(VESTAMO_SOURCE_DIR) + "/resources/marker/" + zName);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The tests use the dialog in two ways: keys are queued first and then consumed by
// doMarkerCostInfo, or opened() makes the dialog without an event loop and the test calls its
// routines directly.
class CostDialog : public uitest::UiTest {
 protected:
  void SetUp() override {
    port_ = tbCurrentPort();
    UiTest::SetUp();
    sizeTablesOnce();
    useResources((readSource("costinfo.txt") + readSource("strings.txt") + readSource("alerts.txt")).c_str());
    // With the question about unplaced pieces off, queued keys go straight to the dialog. A test
    // that wants the question switches it on, and TearDown sets the flag to 1 for whatever runs
    // next.
    gWarnUnplacedBeforeOutput = 0;
    clearQuestionLog();
  }
  void TearDown() override {
    /* A dialog a test filled keeps the model pop-up's menu installed. */
    if (MenuHandle menu = GetMenuHandle(kCostDialogId)) {
      DeleteMenu(kCostDialogId);
      DisposeMenu(menu);
    }
    gWarnUnplacedBeforeOutput = 1;
    gQuestionAnswer = 0;
    UiTest::TearDown();
    /* The marker's other tests run without a port, as the files and the model do. */
    SetPort(port_);
  }
  GrafPtr port_ = nullptr;
  static void key(char c, unsigned code) { uitest::postKey((unsigned char)c, code); }
  static void type(const std::string &s) {
    for (char c : s) key(c, 0x7F);
  }
  static void ret() { key(13, 0x24); }
  /* The dialog made from its template, filled from the current marker as it opens. */
  static DialogPtr opened() {
    // Fills gCostWork from the current marker, as the dialog's routines work on that record and
    // not on the marker. The caller disposes the dialog; CostMarker's destructor frees the model
    // table.
    copyMarkerCostRec(&(*gCurMarker)->costing, &gCostWork);
    computeMarkerCosts(&gCostWork);
    DialogPtr d = GetNewDialog(kCostDialogId, nullptr, (WindowPtr)-1);
    fillCostDialog(d);
    return d;
  }
  static std::string item(DialogPtr d, short n) {
    Str255 s;
    getItemText(d, n, s);
    return text(s);
  }
  static bool shown(DialogPtr d, short n) { return IsDialogItemVisible(d, n); }
};

// 6 oz per square yard: 6 / 16 / 2.2 = 0.17045 kg, times 1000 and times 1.19599 square yards to
// the square metre gives 203.86 g/m². Reopening from that stored figure has to show "6.00" again,
// and 10 m as 32.8084 ft.
TEST_F(CostDialog, AnImperialWeightTypedIsStoredInGramsAndShownAgainAsTyped) {
  CostMarker m;
  (*(*m.doc)->patDoc)->units = kUnitsImperial;
  MGarmentRec **g = m.addGarment("SHIRT", {"S"});
  m.placeGarments(g, 0, 4);
  /* The fabric weight is the selected text: typing replaces it, Return is OK. */
  type("6.00");
  ret();
  ASSERT_EQ(doMarkerCostInfo(0), 1);
  EXPECT_NEAR(m.own().fabricWeight, 6.0 / 16 / 2.2 * 1000 * 1.19599, 1e-9);
  EXPECT_NEAR(m.own().fabricWeight, 203.9, 0.05);
  EXPECT_EQ(m.own().metric, 0);
  EXPECT_EQ(m.own().models, nullptr) << "the marker keeps no model table";
  EXPECT_EQ(m.own().bundleCount, 4);
  EXPECT_GT(m.own().consumption, 0.0);
  DialogPtr d = opened();
  EXPECT_EQ(item(d, kCostFabricWeight), "6.00");
  EXPECT_EQ(item(d, kCostWeightLabel), "Weight per sq yd:");
  EXPECT_EQ(item(d, kCostMarkerLength), "32.8084");  /* feet */
  EXPECT_EQ(item(d, 19), "ft");
  EXPECT_EQ(item(d, 21), "in");
  EXPECT_EQ(item(d, kCostFabricWidth), "59.0551");  /* inches */
  DisposeDialog(d);
}

TEST_F(CostDialog, CancelLeavesTheRecordAndOKWritesTheInputsAndFigures) {
  CostMarker m;
  MGarmentRec **g = m.addGarment("SHIRT", {"S"});
  m.placeGarments(g, 0, 10);
  m.own().fabricWeight = 180;
  m.own().pricePerKg = 7.5;
  const MarkerCostRec before = m.own();
  type("999");
  // Escape comes after typed text, so the edit must be dropped. The second call finds the queue
  // empty, which also ends as Cancel.
  key(27, 0x35);  /* Escape: Cancel */
  EXPECT_EQ(doMarkerCostInfo(0), 0);
  EXPECT_EQ(memcmp(&before, &m.own(), sizeof before), 0);
  EXPECT_EQ(doMarkerCostInfo(0), 0) << "no input: Cancel";
  EXPECT_EQ(memcmp(&before, &m.own(), sizeof before), 0);

  /* OK after editing the fields directly, then read through Recalculate's routine. */
  DialogPtr d = opened();
  auto set = [&](short n, const char *s) {
    Str255 p;
    CopyCStringToPascal(s, p);
    setItemText(d, n, p);
  };
  set(kCostFabricWeight, "200");
  set(kCostPrice, "8,00");  /* a decimal comma */
  set(kCostExtraLength, "20");
  set(kCostExtraWidth, "2");
  set(kCostOrderQuantity, "1000");
  set(kCostExtraOrder, "x");  /* unreadable: 0 */
  set(kCostOverride, "20");
  // No click is simulated, so both radio buttons are set by hand; setting one does not clear the
  // other here.
  setCtlItemValue(d, kCostOverrideRadio, 1);
  setCtlItemValue(d, kCostCountedRadio, 0);
  // Accepting reads the fields, recalculates gCostWork and shows the results. The marker gets them
  // only from storeMarkerCostRec below, which needs the record and no longer the dialog.
  ASSERT_EQ(acceptCostDialog(d), 1);
  EXPECT_EQ(item(d, kCostConsumption), "155.04");
  EXPECT_EQ(item(d, kCostCost), "1.24");
  EXPECT_EQ(item(d, kCostLaidLength), "10.2000");
  DisposeDialog(d);
  storeMarkerCostRec(&gCostWork);
  EXPECT_EQ(m.own().fabricWeight, 200.0);
  EXPECT_EQ(m.own().pricePerKg, 8.0);
  EXPECT_EQ(m.own().extraOrderPercent, 0.0);
  EXPECT_EQ(m.own().orderQuantity, 1000);
  EXPECT_EQ(m.own().useBundleOverride, 1);
  EXPECT_NEAR(m.own().consumption, 155.04, 1e-3);
  // The unreadable extra percentage counts as 0, so 1000 garments at 155.04 g need just 155.04 kg.
  EXPECT_NEAR(m.own().finishedFabricRequired, 155.04, 0.01);
}

TEST_F(CostDialog, TwoModelsListTheWholeMarkerThenEachModelWithItsShare) {
  CostMarker m;
  MGarmentRec **a = m.addGarment("SHIRT", {"S", "M"});
  MGarmentRec **b = m.addGarment("SKIRT", {"S", "M"});
  m.placeGarments(a, 0, 3, 100.0);
  m.placeGarments(b, 1, 1, 100.0);
  m.own().fabricWeight = 200;
  m.own().extraPerModel = 3;
  DialogPtr d = opened();
  MenuHandle menu = getItemPopupMenu(d, kCostModelPopup);
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(CountMItems(menu), 3);
  Str255 s;
  GetMenuItemText(menu, 1, s);
  EXPECT_EQ(text(s), "Various");
  GetMenuItemText(menu, 2, s);
  EXPECT_EQ(text(s), "SHIRT   75.0%");
  GetMenuItemText(menu, 3, s);
  EXPECT_EQ(text(s), "SKIRT   25.0%");
  EXPECT_FALSE(shown(d, kCostModelName));
  EXPECT_FALSE(shown(d, kCostOverride));
  EXPECT_TRUE(shown(d, kCostGarmentsLabel));
  EXPECT_EQ(item(d, kCostBundles), "4");
  // setPopupIndex counts from 0 and menu items from 1, so index 2 is the third item, the second
  // model, and gCostView becomes 3. SKIRT's consumption is 3000 g × 0.25 / 1 + 3 = 753 g.
  setPopupIndex(d, kCostModelPopup, 2);  /* SKIRT */
  modelPopupChanged(d, &gCostWork);
  EXPECT_EQ(gCostView, 3);
  EXPECT_EQ(item(d, kCostBundles), "1");
  EXPECT_EQ(item(d, kCostSizesLine), "M    ");
  EXPECT_EQ(item(d, kCostAllowance), "3.00");
  Str255 c;
  formatConsumption(gCostWork.models[1].modelConsumption, 0, c);
  EXPECT_EQ(item(d, kCostConsumption), text(c));
  /* The allowance is read-only in a model view: keys do not change it. */
  SelectDialogItemText(d, kCostAllowance, 0, 32767);
  // The whole field is selected, so "77" would replace it if it could be edited. The Return is
  // there to end ModalDialog, which would otherwise wait for an event.
  type("77");
  ret();
  short hit = 0;
  ModalDialog(nullptr, &hit);
  EXPECT_EQ(item(d, kCostAllowance), "3.00");
  DisposeDialog(d);
}

TEST_F(CostDialog, SetsSwitchTheWordingOfSixLabelsBetweenWholeMarkerAndModel) {
  CostMarker m;
  m.params()->setsOption = 1;
  MGarmentRec **a = m.addGarment("TOP", {"S"});
  MGarmentRec **b = m.addGarment("BOTTOM", {"S"});
  m.placeGarments(a, 0, 2);
  m.placeGarments(b, 0, 2);
  DialogPtr d = opened();
  // Items are compared in three states: whole marker, a model, whole marker again. Checking that
  // the first wording returns catches labels that change on the way in but not on the way back.
  const short items[6] = {80, 47, 44, 53, 57, 40};
  std::vector<std::string> whole, model;
  for (short n : items) whole.push_back(item(d, n));
  EXPECT_EQ(whole[0], "Sets in the marker:");
  EXPECT_EQ(whole[5], "Costs per set");
  setPopupIndex(d, kCostModelPopup, 1);
  modelPopupChanged(d, &gCostWork);
  for (short n : items) model.push_back(item(d, n));
  for (int k = 0; k < 6; k++) EXPECT_NE(whole[k], model[k]) << "item " << items[k];
  EXPECT_EQ(model[0], "Garments in the marker:");
  setPopupIndex(d, kCostModelPopup, 0);
  modelPopupChanged(d, &gCostWork);
  for (int k = 0; k < 6; k++) EXPECT_EQ(item(d, items[k]), whole[k]);
  Str255 s;
  GetMenuItemText(getItemPopupMenu(d, kCostModelPopup), 1, s);
  EXPECT_EQ(text(s), "Whole marker (sets)");
  DisposeDialog(d);
}

TEST_F(CostDialog, CostsByLengthHideTheWeightItemsAndAnUnplacedPieceAsksFirst) {
  CostMarker m;
  MGarmentRec **g = m.addGarment("SHIRT", {"S"});
  m.placeGarments(g, 0, 2);
  gCostByLength = 1;
  DialogPtr d = opened();
  for (short n : {41, 42, 43, 66, 67, 68, 69, 70, 71}) EXPECT_FALSE(shown(d, n)) << n;
  for (short n : {45, 48, 51, 64}) EXPECT_TRUE(shown(d, n)) << n;
  EXPECT_EQ(item(d, kCostConsumptionUnit), "m");
  EXPECT_EQ(item(d, kCostPriceUnit), "per m");
  EXPECT_EQ(item(d, kCostPresentation), "Open");
  DisposeDialog(d);
  // The flag is global and outlives the dialog, so it is cleared before the second half and for
  // the tests after this one.
  gCostByLength = 0;

  m.addEntry(g, 0, 2, 1, 1, 50.0);
  gWarnUnplacedBeforeOutput = 1;
  const MarkerCostRec before = m.own();
  // No key is queued, so the question is not confirmed and the dialog does not open. In the second
  // call the first Return answers the question and the second presses OK; one alone would not be
  // enough.
  EXPECT_EQ(doMarkerCostInfo(0), 0);
  EXPECT_EQ(gLastQuestion, 67);
  EXPECT_EQ(memcmp(&before, &m.own(), sizeof before), 0);
  ret();  /* yes to the question */
  ret();  /* OK in the dialog */
  EXPECT_EQ(doMarkerCostInfo(0), 1);
}

}  // namespace

#include "mrkfixture.h"

namespace {

TEST_F(CostDialog, APriceTypedInTheDialogIsInTheCostingBlockOfTheSavedMarker) {
  MrkDoc **saved = gCurMarker;
  MrkDoc **doc = newMarkerDoc();
  gCurMarker = doc;
  buildRichMarker(doc);
  (*doc)->costing.costByLength = 0;
  (*doc)->costing.fabricWeight = 150;
  /* From the fabric weight, two tabs reach the price. */
  uitest::postKey(9, 0x30);
  uitest::postKey(9, 0x30);
  type("12.50");
  ret();
  ASSERT_EQ(doMarkerCostInfo(0), 1);
  EXPECT_EQ((*doc)->costing.pricePerKg, 12.5);
  // A copy by value, because the document it comes from is disposed before the comparison. Reading
  // into a new document makes the bytes the sole source of the figures, and the exact comparison
  // asks for doubles stored without rounding.
  const MarkerCostRec written = (*doc)->costing;
  Bytes bytes = writeMarkerBytes();
  ASSERT_FALSE(bytes.empty());
  disposeMarkerDoc(doc);
  doc = newMarkerDoc();
  gCurMarker = doc;
  ASSERT_EQ(readMarkerBytes(bytes), 1);
  const MarkerCostRec &read = (*doc)->costing;
  EXPECT_EQ(read.pricePerKg, 12.5);
  EXPECT_EQ(read.fabricWeight, 150.0);
  EXPECT_EQ(read.consumption, written.consumption);
  EXPECT_EQ(read.cost, written.cost);
  EXPECT_EQ(read.laidLength, written.laidLength);
  gCurMarker = saved;
  disposeMarkerDoc(doc);
}

}  // namespace
