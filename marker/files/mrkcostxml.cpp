/*
 * mrkcostxml.cpp: the XML costing export of a marker (see mrkcostxml.h).
 */
#include "marker/files/mrkcostxml.h"

#include <stdarg.h>
#include <stdio.h>

#include "marker/app/palette/mrkstatus.h"
#include "marker/files/mrkcost.h"
#include "marker/files/mrkdbfolder.h"
#include "marker/files/mrkpictures.h"
#include "marker/files/mrkremove.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "output/plot/outtext.h"
#include "output/plot/plotfile.h"
#include "output/svg/svgwriter.h"
#include "patmodel/garment.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/resources.h"
#include "platform/toolbox/tbtime.h"
#include "services/menubar/cmdtrace.h"
#include "services/prefs/newdocprefs.h"
#include "services/util/chartables.h"
#include "storage/database/dbrest.h"
#include "storage/files/fileinfo.h"

namespace {

// Turns the current marker's costing into an XML file that is kept only when it is complete.
// exportMarkerCostingXml has the user choose a file, lets writeCostingXml calculate on a private
// copy of the cost record and emit the elements line by line, then closes or discards the file by
// the result. The lines reach the file through writeLine and the shared sRef, so
// chooseCostingXmlFile must have opened it before an element is written. Failures are collected in
// one flag of Writer and looked at once at the end.
short sRef = 0;   /* the open XML file, 0 when none */
short sVol = 0;

constexpr double kCmPerInch = 2.54;
constexpr double kInchesPerFoot = 12.0;
constexpr double kYardsPerMetre = 1.0936133;
constexpr double kPoundsPerKg = 2.2;
constexpr double kSqYardInSqMetres = 0.83612736;

// Serves numbers and the date here; a result longer than 127 characters is cut to the buffer.
std::string format(const char *pattern, ...) {
  char z[128];
  va_list ap;
  va_start(ap, pattern);
  vsnprintf(z, sizeof z, pattern, ap);
  va_end(ap);
  return z;
}

// A Pascal string carries its length in byte 0 and its text from byte 1, without a terminating
// zero, hence the explicit length.
std::string pText(ConstStringPtr p) { return std::string((const char *)p + 1, p[0]); }
// A null text becomes an empty one, so its element is still written, with no content.
std::string cText(const char *z) { return z ? z : ""; }


int writeLine(const std::string &line) { return writePlotCStr(line.c_str(), sRef); }

/* A program text as the file's UTF-8. */
std::string utf8(const std::string &text) { return programTextToUtf8(text.data(), (long)text.size()); }

/* An attribute: name = "value", the program text value as UTF-8, escaped. */
std::string attribute(const char *name, const std::string &value) {
  // Conversion comes before escaping, so the escaper works on the UTF-8 bytes that go into the
  // file.
  return std::string(name) + " = \"" + markupEscape(utf8(value)) + "\"";
}

// Once ok is false the && in each method skips the write, so the first failure silences the rest.
// Callers can list elements without checking each one, as long as they read ok at the end.
struct Writer {
  bool ok = true;
  /* content: program text. */
  void leaf(int level, const char *name, const std::string &content) {
    ok = ok && writeXmlElement(level, name, utf8(content), kXmlLeaf);
  }
  /* A name the file system gave. */
  void fileLeaf(int level, const char *name, ConstStringPtr fileName) {
    ok = ok && writeXmlElement(level, name, fileNameToUtf8(fileName), kXmlLeaf);
  }
  void open(int level, const char *name) { ok = ok && writeXmlElement(level, name, "", kXmlOpen); }
  void close(int level, const char *name) { ok = ok && writeXmlEndTag(level, name); }
};

/* The size's attribute text of a QtyPerSize element. */
std::string sizeQtyAttributes(const char *sizeName, int32_t qty) {
  // Size M with 4 ordered gives SizeName = "M" Qty = "4". Both values leave here converted and
  // escaped.
  return attribute("SizeName", sizeName) + " " + attribute("Qty", format("%d", (int)qty));
}

/* The attribute text of the MarkerCostingData element. */
std::string costingUnitsAttributes(bool metric, bool byLength) {
  return attribute("Units", metric ? "Metric" : "Inches") + " " +
         attribute("Type", byLength ? "Length" : "Weight");
}

/* The declaration line. */
std::string xmlDeclaration(void) {
  return std::string("<?xml version=\"1.0\" encoding=\"") + kOutputCharset + "\"?>\r\n";
}

/* One model's element; false when its garment entry is not in the marker. */
bool writeCostPerModel(Writer &w, MrkDoc **doc, const MarkerCostRec &rec, int32_t m) {
  // The element is opened before the garment is looked up. When the lookup fails the caller clears
  // w.ok, and the file with the unclosed element is then discarded.
  w.open(1, "CostPerModel");
  const MarkerModelCost &model = rec.models[m];
  // m counts rows of the model table, which leaves out garments set aside, so it can differ from
  // the entry's position in the marker. modelIndex leads back to the right entry.
  MGarmentRec **entry = getMGarmentByIndex(model.modelIndex, doc);
  GarmentRec **garment = entry ? (*entry)->garmentRec : nullptr;
  if (!garment) return false;
  w.leaf(2, "GarmentCode", cText((*garment)->styleName));
  for (int32_t s = 0; s < (*garment)->sizeCount && s < kMrkMaxSizes; s++) {
    const int32_t qty = (*entry)->sizeQty[s];
    // Sizes nobody ordered get no element.
    if (qty <= 0) continue;
    // Writer has no method for attribute elements, so its flag is kept up by hand. The attribute
    // kind is not escaped again further down.
    w.ok = w.ok && writeXmlElement(2, "QtyPerSize",
                                   sizeQtyAttributes(cText((*garment)->sizeNames[s]).c_str(), qty),
                                   kXmlEmptyAttributes);
  }
  w.leaf(2, "NumBundles", format("%d", (int)model.bundles));
  // A single model takes the record's own totals and counts as 100 percent. With several, each has
  // its own share: a usedFraction of 0.25 is written as 25.00.
  const bool several = rec.modelCount > 1;
  const double consumption = several ? model.modelConsumption : rec.consumption;
  const double cost = several ? model.modelCost : rec.cost;
  const double percent = several ? model.usedFraction * 100.0 : 100.0;
  if (!rec.costByLength) {
    // Grams per square metre become ounces per square yard: 200 g gives 200 / 1000 * 2.2 * 16 *
    // 0.83612736, written as 5.89.
    const double weight = rec.metric ? rec.fabricWeight
                                     : rec.fabricWeight / 1000.0 * kPoundsPerKg * 16.0 *
                                           kSqYardInSqMetres;
    w.leaf(2, "FabricWeight", format("%.2f", weight));
  }
  Str255 text;
  // The consumption goes in unconverted, because formatConsumption itself chooses the unit from
  // the current marker.
  formatConsumption(consumption, rec.costByLength, text);
  w.leaf(2, "AverageConsumption", pText(text));
  w.leaf(2, "AverageCost", format("%.2f", cost));
  w.leaf(2, "PercentOfUsedFabric", format("%.2f", percent));
  w.close(1, "CostPerModel");
  return true;
}

std::string today(void) {
  DateTimeRec d;
  uint32_t secs = 0;
  GetDateTime(&secs);
  SecondsToDate(secs, &d);
  // Day and month are not padded: the fifth day of the third month starts with 5-3-.
  return format("%d-%d-%d", (int)d.day, (int)d.month, (int)d.year);
}

}  // namespace

/* The element line of the kind at the level, with CR LF; empty for an unknown kind. */
static std::string xmlElementLine(int level, const char *name, const std::string &content,
                                  int kind) {
  // A level of 0 or less gives no tabs; the test also keeps a negative level from becoming a huge
  // unsigned count.
  std::string line(level > 0 ? (size_t)level : 0, '\t');
  // Attribute text must pass through as it is: escaping it here would turn the quotes round its
  // values into entities.
  const std::string text = kind == kXmlLeaf || kind == kXmlOpen ? markupEscape(content) : content;
  line += "<";
  line += name;
  switch (kind) {
    case kXmlLeaf: line += ">" + text + "</" + name + ">"; break;
    case kXmlOpen: line += ">" + text; break;
    // The blank belongs to the attributes, so without any the tag closes directly after its name.
    case kXmlOpenAttributes: line += (text.empty() ? "" : " " + text) + ">"; break;
    case kXmlEmptyAttributes: line += (text.empty() ? "" : " " + text) + "/>"; break;
    default: return std::string();
  }
  return line + "\r\n";
}

/* The closing line at the level, with CR LF. */
static std::string xmlEndTagLine(int level, const char *name) {
  return std::string(level > 0 ? (size_t)level : 0, '\t') + "</" + name + ">\r\n";
}

int writeXmlElement(int level, const char *name, const std::string &content, int kind) {
  const std::string line = xmlElementLine(level, name, content, kind);
  // An empty line is the sign of an unknown kind; it is reported as a failure and nothing is
  // written.
  return line.empty() ? 0 : writeLine(line);
}

int writeXmlEndTag(int level, const char *name) { return writeLine(xmlEndTagLine(level, name)); }

int chooseCostingXmlFile(void) {
  Str255 tail;
  GetIndString(tail, kCostingNameList, kCostingNameEntry);
  const std::string zTail = pText(tail) + ".xml";
  // Fills sRef and sVol, which the writing and closing steps rely on.
  return openMarkerOutputFile(gCurMarker, zTail.c_str(), "Save the costing XML as:", &sRef, &sVol);
}

int writeCostingXml(void) {
  MrkDoc **doc = gCurMarker;
  if (!doc || !(*doc)->params) return 0;
  // The record must start zeroed, since copyMarkerCostRec first frees the table its destination
  // holds.
  MarkerCostRec rec = {};
  copyMarkerCostRec(&(*doc)->costing, &rec);
  // This step fills the lengths and the model table, so it has to run before the costs by length
  // or by weight.
  computeMarkerCosts(&rec);
  if (rec.costByLength) computeLengthCosts(&rec);
  else computeWeightCosts(&rec);
  const MrkParamRec *params = *(*doc)->params;
  /* The units the marker shows, as the cost dialog shows its figures: the record's own flag
     is only brought up to date when the dialog is filled. */
  rec.metric = currentMarkerUnits() != kUnitsImperial ? 1 : 0;
  const bool metric = rec.metric != 0;
  // Turns metres into centimetres or feet: 3 m is written as 300.00, or as 9.84 with the factor
  // 3.2808.
  const double feet = metric ? 100.0 : 100.0 / kCmPerInch / kInchesPerFoot;
  // Applies to values already in centimetres: 150 cm stays 150.00 or becomes 59.06 inches.
  const double inches = metric ? 1.0 : 1.0 / kCmPerInch;
  Writer w;
  w.ok = writeLine(xmlDeclaration());
  w.ok = w.ok && writeXmlElement(0, "MarkerCostingData",
                                 costingUnitsAttributes(metric, rec.costByLength != 0),
                                 kXmlOpenAttributes);
  w.open(1, "MarkerId");
  Str255 text;
  getFileInfoName((*(*doc)->patDoc)->fileInfo, text);
  w.fileLeaf(2, "MarkerFileName", text);
  w.leaf(2, "MarkerCode", cText(params->markerCode));
  w.leaf(2, "MarkerDate", today());
  w.leaf(2, "FabricCode", cText(params->fabricCode));
  w.leaf(2, "FarbicType", cText(params->fabricName));
  presentationText(params->fabricLayout, text);
  w.leaf(2, "FabricPresentation", pText(text));
  w.close(1, "MarkerId");
  w.open(1, "MarkerInfo");
  w.leaf(2, "NumberOfModels", format("%d", (int)((*doc)->garmentCount - countFlaggedMGarments(doc))));
  w.leaf(2, "MarkerLength", format("%.2f", rec.markerLength * feet));
  w.leaf(2, "ExtraFabricLength", format("%.2f", rec.extraLength * inches));
  w.leaf(2, "LayedFabricLength", format("%.2f", rec.laidLength * feet));
  // The width is stored in millimetres, so 1500 is first divided to 150 cm. The laid width below
  // is in metres and is multiplied by 100 instead.
  w.leaf(2, "MarkerWidth", format("%.2f", params->fabricWidth / 10.0 * inches));
  w.leaf(2, "ExtraFabricWidth", format("%.2f", rec.extraWidth * inches));
  w.leaf(2, "LayedFabricWidth", format("%.2f", rec.laidWidth * 100.0 * inches));
  w.leaf(2, "WastePercentMarker", format("%.2f", rec.wastePercentMarker));
  // Derived from the waste, so the two percentages add up to 100: a waste of 18.25 gives 81.75
  // used.
  w.leaf(2, "UsedPercentMarker", format("%.2f", 100.0 - rec.wastePercentMarker));
  w.leaf(2, "WastePercentLayedFabric", format("%.2f", rec.wastePercentLaid));
  w.leaf(2, "UsedPercentLayedFabric", format("%.2f", 100.0 - rec.wastePercentLaid));
  int32_t placed = 0, required = 0;
  countPlacedAndRequired(doc, &placed, &required);
  w.leaf(2, "NumPatternsPlaced", format("%d", (int)placed));
  w.leaf(2, "NumPatternsRequired", format("%d", (int)required));
  w.close(1, "MarkerInfo");
  for (int32_t m = 0; w.ok && m < rec.modelCount; m++)
    if (!writeCostPerModel(w, doc, rec, m)) w.ok = false;
  w.open(1, "FabricOrder");
  w.leaf(2, "OrderQuantity", format("%d", (int)rec.orderQuantity));
  w.leaf(2, "ExtraOrderPercent", format("%.2f", rec.extraOrderPercent));
  if (rec.costByLength) {
    // Metres, or yards for an imperial marker: 100 m is written as 109.3613.
    w.leaf(2, "FinishedFabricRequired",
           format("%.4f", rec.finishedFabricRequired * (metric ? 1.0 : kYardsPerMetre)));
  } else {
    // Kilograms become pounds for an imperial marker: 50 kg is written as 110.00.
    const double pounds = metric ? 1.0 : kPoundsPerKg;
    w.leaf(2, "FinishedFabricRequired", format("%.2f", rec.finishedFabricRequired * pounds));
    w.leaf(2, "DyeingWaste", format("%.2f", rec.dyeingWaste));
    w.leaf(2, "GreigeFabricRequired", format("%.2f", rec.greigeFabricRequired * pounds));
  }
  w.close(1, "FabricOrder");
  w.close(0, "MarkerCostingData");
  // The copy owns its model table. A failed write does not return early, so this line is reached
  // in that case too.
  disposeCostModels(&rec);
  return w.ok ? 1 : 0;
}

int exportMarkerCostingXml(void) {
  traceCmd("exportMarkerCostingXml", 0, 0, 0, 0);
  if (!chooseCostingXmlFile()) return 0;
  const int written = writeCostingXml();
  // The reference is taken out of sRef before the file is discarded or closed, so the shared
  // variable does not go on naming a finished file.
  const short ref = sRef;
  sRef = 0;
  /* A document cut short is not kept: the plot file layer keeps the older file, if any. */
  if (!written) {
    discardPlotFile(ref);
    return 0;
  }
  endPlotFileHere(ref);
  return closePlotFile(ref, sVol);
}
