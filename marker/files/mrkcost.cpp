/*
 * mrkcost.cpp: the fabric cost calculation of a marker (see mrkcost.h).
 */
#include "marker/files/mrkcost.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "marker/model/mgarment.h"
#include "marker/model/refresh.h"
#include "output/plot/outtext.h"
#include "patmodel/garment.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/pstrings.h"
#include "services/prefs/newdocprefs.h"
#include "services/ui/memfail.h"
#include "services/util/pstrconcat.h"

// Set by computeMarkerFabricStats for the marker it last ran on, then read by modelExtra and
// sizeCountLines, so those need that run first.
uint8_t gGarmentsAreSets = 0;

namespace {

constexpr double kWidthMargin = 0.0001;  /* the stored width carries it; every formula takes it off */

MrkParamRec *params() { return gCurMarker ? *(*gCurMarker)->params : nullptr; }

double usableWidthMm() {
  const MrkParamRec *p = params();
  return p ? p->fabricWidth - kWidthMargin : 0.0;
}
double placedAreaCm2() {
  const MrkParamRec *p = params();
  // In square centimetres, which is what the factors in laidWaste and computeMarkerFabricStats
  // expect.
  return p ? p->usedArea : 0.0;
}
double usedLengthUnits() {
  return gCurMarker && (*gCurMarker)->options ? (*(*gCurMarker)->options)->markerLength : 0.0;
}
bool presentationDoubles() {
  const MrkParamRec *p = params();
  return p && p->fabricLayout != kFabricOpen;
}
bool markerIsMetric() { return currentMarkerUnits() != kUnitsImperial; }

bool isModel(MGarmentRec **g) { return !((*g)->flags & kGarmentSetAside); }

int32_t placedGarmentSum(MGarmentRec **g) {
  int32_t n = 0;
  for (int32_t s = 0; s < kMrkMaxSizes; s++) n += (*g)->placedGarments[s];
  return n;
}

// Percent of the laid rectangle not covered by pieces. Both sides are in square millimetres: 10000
// is 100 mm² per cm² times 100 percent. With 2 m by 1.5 m laid and 24000 cm² placed, 240000000 /
// 3000000 = 80, so the waste is 20. The width is taken as laid, not doubled.
double laidWaste(const MarkerCostRec *rec) {
  const double laid = rec->laidLength * 1000.0 * rec->laidWidth * 1000.0;
  if (laid == 0.0) return 0.0;
  return 100.0 - placedAreaCm2() * 10000.0 / laid;
}

/* The width the fabric offers per metre laid, in mm: doubled when it is laid other than open. */
double effectiveWidthMm(const MarkerCostRec *rec) {
  double w = rec->laidWidth * 1000.0;
  return presentationDoubles() ? 2.0 * w : w;
}

// Can be 0 when nothing is placed, so callers test it before dividing.
double bundlesUsed(const MarkerCostRec *rec) {
  return rec->useBundleOverride ? rec->bundleOverride : (double)rec->bundleCount;
}

/* 1, or the share of the laid fabric left once the pieces placed beyond their count are taken
   off, when the user asked for that. */
double surplusFactor(const MarkerCostRec *rec) {
  if (!rec->deductSurplus || rec->surplusArea <= 0.0001) return 1.0;
  const double denom = rec->laidLength * effectiveWidthMm(rec);
  if (denom == 0.0) return 1.0;
  // Metres times millimetres give units of 10 cm², hence the division by 10: 600 cm² of surplus on
  // 2 m by 1500 mm is 60 / 3000, a factor of 0.98.
  return 1.0 - rec->surplusArea / 10.0 / denom;
}

// In a set the allowance belongs to the whole set, so each model carries an equal part: 30 over 3
// models is 10.
double modelExtra(const MarkerCostRec *rec) {
  if (gGarmentsAreSets && rec->modelCount > 0) return rec->extraPerModel / rec->modelCount;
  return rec->extraPerModel;
}

// Needs a current marker; sizeCountLines checks for one before it calls this or firstModelGarment.
MGarmentRec **garmentWithIndex(int32_t index) {
  for (MGarmentRec **g = (*gCurMarker)->garments; g; g = (*g)->next)
    if ((*g)->index == index) return g;
  return nullptr;
}
MGarmentRec **firstModelGarment() {
  for (MGarmentRec **g = (*gCurMarker)->garments; g; g = (*g)->next)
    if (isModel(g)) return g;
  return nullptr;
}

void garmentNamePStr(MGarmentRec **g, StringPtr out) {
  out[0] = 0;
  GarmentRec **rec = (*g)->garmentRec;
  /* The file system's name, shown and printed in the program's set. */
  if (rec) fileNameToProgramText((*rec)->fileInfo.name, out);
}

const char *sizeNameOf(MGarmentRec **g, int32_t s) {
  GarmentRec **rec = (*g)->garmentRec;
  if (!rec || s >= (*rec)->sizeCount || s >= kMaxSizes || !(*rec)->sizeNames[s]) return "";
  return (*rec)->sizeNames[s];
}

/* Appends text, cut where the line would pass 255 characters. */
void appendText(StringPtr line, const char *text) {
  Str255 t;
  CopyCStringToPascal(text, t);
  concatPStrMax(line, t, line);
}
/* Appends n spaces, each only while the line stays within 254 characters. */
void appendSpaces(StringPtr line, long n) {
  // A negative n adds nothing, which sizeCountLines relies on when a number is longer than its
  // size name.
  for (long i = 0; i < n && line[0] < 254; i++) line[++line[0]] = ' ';
}

/* With two models or more, each model's share of the marker's fabric per garment of it, its
   allowance (times extraScale into the fabric's unit) and its cost (the price per unit of
   fabric); a model with no garment placed gets nothing. */
void costModels(MarkerCostRec *rec, double fabric, double extraScale, double price,
                double factor) {
  if (rec->modelCount < 2 || !rec->models) return;
  for (int32_t i = 0; i < rec->modelCount; i++) {
    MarkerModelCost &m = rec->models[i];
    m.modelConsumption = m.modelCost = 0.0;
    // Guards the division below; the zeros set just before stay as the result.
    if (m.bundles == 0) continue;
    m.modelExtra = modelExtra(rec);
    // The model's share of the fabric is spread over its own garments: 10 m, a fraction of 0.6 and
    // 3 garments give 2 m each, and a 5 cm allowance scaled by 0.01 makes it 2.05 m. The surplus
    // factor reduces the allowance too.
    m.modelConsumption = (fabric * m.usedFraction / m.bundles + m.modelExtra * extraScale) * factor;
    m.modelCost = price * m.modelConsumption;
  }
}

}  // namespace

// Copies everything but the model table, which stays owned by src. dst must be zeroed or already
// in use, since its old table is disposed first.
void copyMarkerCostRec(const MarkerCostRec *src, MarkerCostRec *dst) {
  if (src == dst) return;
  // Must precede the assignment, which would overwrite the only pointer to dst's table.
  disposeCostModels(dst);
  *dst = *src;
  dst->models = nullptr;
  dst->modelCount = 0;
}

void disposeCostModels(MarkerCostRec *rec) {
  if (rec->models) DisposePtr((Ptr)rec->models);
  rec->models = nullptr;
  rec->modelCount = 0;
}

void storeMarkerCostRec(const MarkerCostRec *rec) {
  if (!gCurMarker) return;
  MarkerCostRec &own = (*gCurMarker)->costing;
  // The count comes along while the table does not, so readers of the marker's own record must
  // test models as well as modelCount.
  own = *rec;
  own.models = nullptr;  /* the table is the copy's; the marker keeps none */
}

void computeMarkerFabricStats(MarkerCostRec *rec) {
  if (!gCurMarker) return;
  const double u = usedLengthUnits(), w = usableWidthMm(), a = placedAreaCm2();
  double lengthMm = 0.0;
  rec->wastePercentMarker = 0.0;
  if (u != 0.0) {
    // One length unit is 2 mm: 1000 units make 2000 mm, stored below as 2 m.
    lengthMm = u * 10.0 / 5.0;
    rec->wastePercentMarker = w * lengthMm != 0.0 ? 100.0 - a * 10000.0 / (w * lengthMm) : 0.0;
  }
  rec->markerLength = lengthMm / 1000.0;
  // The allowances come from the marker's own record and replace those in rec; they are in
  // centimetres, while the laid sizes are in metres.
  rec->extraLength = (*gCurMarker)->costing.extraLength;
  rec->extraWidth = (*gCurMarker)->costing.extraWidth;
  rec->laidLength = rec->extraLength / 100.0 + rec->markerLength;
  rec->laidWidth = w / 1000.0 + rec->extraWidth / 100.0;
  rec->wastePercentLaid = u == 0.0 ? 0.0 : laidWaste(rec);

  updatePlacedCounts();
  const MrkParamRec *p = params();
  gGarmentsAreSets = p && p->setsOption && garmentsFormSets(gCurMarker);
  int32_t bundles = 0;
  for (MGarmentRec **g = (*gCurMarker)->garments; g; g = (*g)->next) {
    if (!isModel(g)) continue;
    bundles += placedGarmentSum(g);
    if (gGarmentsAreSets) break;  /* a set is one garment */
  }
  rec->bundleCount = bundles;
  // An override of practically zero counts as not entered and takes the placed count. Once filled
  // it is kept on later runs with the same record, even if the count changes.
  if (fabs(rec->bundleOverride) < 0.0001) rec->bundleOverride = bundles;
}

// Prepares rec for computeWeightCosts or computeLengthCosts, which use its laid sizes, bundle
// count, surplus and model table. Returns 0 without a marker or memory, and 1 with no table when
// the marker has no model garment.
int computeMarkerCosts(MarkerCostRec *rec) {
  if (!gCurMarker) return 0;
  computeMarkerFabricStats(rec);
  // A negative remaining count means pieces placed beyond their number: -2 of a 150 cm² piece adds
  // 300.
  rec->surplusArea = 0.0;
  for (MPieceRec **e = (*gCurMarker)->pieces; e; e = (*e)->next)
    if ((*e)->remaining <= 0) rec->surplusArea += -(double)(*e)->remaining * (*e)->area;

  disposeCostModels(rec);
  int32_t count = 0;
  for (MGarmentRec **g = (*gCurMarker)->garments; g; g = (*g)->next)
    if (isModel(g)) count++;
  if (count == 0) return 1;
  // Cleared memory leaves usedFraction at 0 where no share is worked out below.
  MarkerModelCost *m = (MarkerModelCost *)NewPtrClear((Size)count * (Size)sizeof(MarkerModelCost));
  if (allocFailed(m)) return 0;
  rec->models = m;
  rec->modelCount = count;
  int32_t i = 0;
  for (MGarmentRec **g = (*gCurMarker)->garments; g; g = (*g)->next) {
    if (!isModel(g)) continue;
    garmentNamePStr(g, m[i].modelName);
    m[i].modelIndex = (*g)->index;
    m[i].bundles = placedGarmentSum(g);
    i++;
  }
  if (count < 2) return 1;

  // One entered number cannot be divided among several models, so the placed count is used.
  rec->useBundleOverride = 0;
  double total = 0.0;
  double *area = (double *)NewPtrClear((Size)count * (Size)sizeof(double));
  // The half-filled table is dropped, so rec never keeps models without their shares.
  if (allocFailed(area)) {
    disposeCostModels(rec);
    return 0;
  }
  for (MPieceRec **e = (*gCurMarker)->pieces; e; e = (*e)->next) {
    MGarmentRec **g = (*e)->garment;
    const int32_t s = (*e)->sizeIndex;
    if (!g || !isModel(g) || s < 0 || s >= kMrkMaxSizes) continue;
    for (int32_t k = 0; k < count; k++) {
      if (m[k].modelIndex != (*g)->index) continue;
      // Weighted by placed garments, not by single pieces laid: 3 garments with 2 pieces of 200
      // cm² each give 1200.
      const double a = (double)(*g)->placedGarments[s] * (*e)->area * (double)(*e)->perGarment;
      area[k] += a;
      total += a;
      break;
    }
  }
  if (total != 0.0)
    for (int32_t k = 0; k < count; k++) m[k].usedFraction = area[k] / total;
  DisposePtr((Ptr)area);
  return 1;
}

// Works in grams: 200 g/m² on 2 m by 1500 mm is 600 g, which over 3 garments plus 10 g allowance
// gives 210 g each. The laid sizes must already be in rec.
void computeWeightCosts(MarkerCostRec *rec) {
  rec->wastePercentLaid = fabs(usedLengthUnits()) < 0.0001 ? 0.0 : laidWaste(rec);
  const double weff = effectiveWidthMm(rec), n = bundlesUsed(rec), f = surplusFactor(rec);
  const double fabricGrams = rec->fabricWeight * rec->laidLength * weff / 1000.0;
  rec->consumption = n != 0.0 ? (fabricGrams / n + rec->extraPerModel) * f : 0.0;
  rec->cost = rec->pricePerKg * rec->consumption / 1000.0;
  // The divisor joins 100 for the percentage and 1000 for grams to kilograms: 500 garments of 210
  // g with 10 percent extra need 115.5 kg.
  rec->finishedFabricRequired =
      rec->orderQuantity * rec->consumption * (rec->extraOrderPercent + 100.0) / 100000.0;
  /* A dyeing loss of everything would ask for unbounded greige fabric: nothing to order. */
  const double kept = 1.0 - rec->dyeingWaste / 100.0;
  // A loss of 20 percent keeps 0.8, so 80 kg finished takes 100 kg greige.
  rec->greigeFabricRequired = kept > 0.0 ? rec->finishedFabricRequired / kept : 0.0;
  costModels(rec, fabricGrams, 1.0, rec->pricePerKg / 1000.0, f);
}

// Works in metres and leaves the greige figure alone. On fabric laid other than open, 3 m count as
// 6 m; over 4 garments with a 5 cm allowance that is 1.55 m each.
void computeLengthCosts(MarkerCostRec *rec) {
  const double laid = presentationDoubles() ? rec->laidLength * 2.0 : rec->laidLength;
  rec->wastePercentLaid = fabs(usedLengthUnits()) < 0.0001 ? 0.0 : laidWaste(rec);
  const double n = bundlesUsed(rec), f = surplusFactor(rec);
  rec->consumption = n != 0.0 ? (laid / n + rec->extraPerModel / 100.0) * f : 0.0;
  rec->cost = rec->pricePerMetre * rec->consumption;
  rec->finishedFabricRequired =
      rec->orderQuantity * rec->consumption * (rec->extraOrderPercent + 100.0) / 100.0;
  // The factor 0.01 turns the centimetre allowance into metres.
  costModels(rec, laid, 0.01, rec->pricePerMetre, f);
}

void formatConsumption(double value, int byLength, StringPtr out) {
  // Expects metres or grams. Imperial units turn them into yards or, by way of pounds, ounces: 500
  // g shows as 17.64.
  if (!markerIsMetric()) value = byLength ? value / 0.9144 : value / 1000.0 / 0.45359237 * 16.0;
  char text[64];
  snprintf(text, sizeof text, byLength ? "%3.4f" : "%3.2f", value);
  CopyCStringToPascal(text, out);
}

// Fills two lines meant to stand one above the other. With several models, view 1 is the set as a
// whole and gives counts only, and view 2 onwards picks model view - 2; with one model the view is
// ignored. Both lines stay empty when no garment fits.
void sizeCountLines(const MarkerCostRec *rec, int32_t view, StringPtr sizes, StringPtr counts) {
  sizes[0] = counts[0] = 0;
  if (!gCurMarker) return;
  MGarmentRec **g = nullptr;
  bool keepSizes = true;
  if (rec->modelCount >= 2 && view == 1) {
    if (!gGarmentsAreSets) return;
    g = firstModelGarment();
    keepSizes = false;
  } else if (rec->modelCount >= 2) {
    const int32_t i = view - 2;
    if (i >= 0 && i < rec->modelCount && rec->models) g = garmentWithIndex(rec->models[i].modelIndex);
  } else if (rec->modelCount == 1 && rec->models) {
    g = garmentWithIndex(rec->models[0].modelIndex);
  }
  if (!g) return;
  for (int32_t s = 0; s < kMrkMaxSizes; s++) {
    const int32_t c = (*g)->placedGarments[s];
    if (c <= 0) continue;
    const char *name = sizeNameOf(g, s);
    appendText(sizes, name);
    appendSpaces(sizes, 4);
    char number[16];
    snprintf(number, sizeof number, "%ld", (long)c);
    appendText(counts, number);
    // Pads the number to the width of its name so the next column starts level: "MEDIUM" over "12"
    // gets 4 spaces before the common gap of 4.
    appendSpaces(counts, (long)strlen(name) - (long)strlen(number));
    appendSpaces(counts, 4);
  }
  if (!keepSizes) sizes[0] = 0;
}

int markerConsumption(MrkDoc **doc, double *consumption) {
  *consumption = 0.0;
  if (!doc) return 0;
  MrkDoc **saved = gCurMarker;
  // The helpers all read gCurMarker, so doc takes its place until the end.
  gCurMarker = doc;
  // Zeroed because copyMarkerCostRec disposes the table it finds in its target.
  MarkerCostRec copy = {};
  copyMarkerCostRec(&(*doc)->costing, &copy);
  // The result is not needed: consumption rests on the fabric figures, not on the model table.
  computeMarkerCosts(&copy);
  // Without a stored weight the consumption would be 0, so 100 g/m² is assumed.
  if (copy.fabricWeight <= 0.0) copy.fabricWeight = 100.0;
  // Allowance, surplus deduction and override are switched off, leaving plain laid fabric per
  // placed garment.
  copy.extraPerModel = 0.0;
  copy.deductSurplus = 0;
  copy.useBundleOverride = 0;
  const MrkParamRec *p = params();
  if (!p || p->costType == 0) computeWeightCosts(&copy);
  else computeLengthCosts(&copy);
  *consumption = copy.consumption;
  disposeCostModels(&copy);
  gCurMarker = saved;
  return 1;
}
