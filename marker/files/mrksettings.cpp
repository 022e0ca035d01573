/*
 * mrksettings.cpp: the single-record sections of the marker file: settings (the option
 * record), parameters, guide lines, output settings and the costing block, with the parameter
 * conversion of files from 3042 to 3061. The field mapping is in mrkfile.h.
 */
#include <string.h>

#include "marker/files/mrkfile.h"
#include "marker/files/mrkfileInt.h"
#include "marker/files/plotsetup.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "patmodel/current.h"
#include "patmodel/patdoc.h"
#include "platform/toolbox/memory.h"
#include "services/ui/memfail.h"
#include "storage/files/primitives.h"
#include "storage/patfile/patdocfile.h"

/* The default of parameter P28 for files that do not hold it. */
double gMrkDefaultP28 = 0.0;

// Both conversions go by position: they rely on DRect listing x0, y0, x1, y1 and MrkDRect listing
// left, top, right, bottom. Reordering the members of either struct would still compile and would
// silently swap coordinates in the file.
static DRect toFileRect(const MrkDRect &r) { return DRect{r.left, r.top, r.right, r.bottom}; }
static MrkDRect fromFileRect(const DRect &r) { return MrkDRect{r.x0, r.y0, r.x1, r.y1}; }

/* A rectangle of doubles, or in files before `from` four longs of a platform rectangle. */
static int readMrkRect(MrkDRect *out, long from, short ref) {
  // The two rectangles of the settings changed format at different versions, so the caller passes
  // the first version that holds doubles. Both branches read into a local first, which leaves *out
  // untouched when the read fails.
  if (gMrkFileVersion >= from) {
    DRect r;
    if (!readBEDRect(&r, ref)) return 0;
    *out = fromFileRect(r);
    return 1;
  }
  Rect r;
  if (!readBELongQuad(&r, ref)) return 0;
  *out = MrkDRect{(double)r.left, (double)r.top, (double)r.right, (double)r.bottom};
  return 1;
}

/* ---------------------------------------------------------------- settings */

int writeMrkSettings(short ref) {
  // The order of these writes is the file format. readMrkSettings takes the fields in the same
  // order, including prefWords, where element 1 goes before element 0. A field added here needs a
  // version test in the reader.
  const MrkOptionRec *o = *(*gCurMarker)->options;
  return writeBELong((int32_t)o->flags, ref) && writeBEDouble(o->zoomStep, ref) &&
         writeBEDRect(toFileRect(o->fabricRect), ref) &&
         writeBEDRect(toFileRect(o->paneRect), ref) && writeBELong(o->valueB, ref) &&
         writeFileByte(o->prefByte, ref) && writeBELong(o->statusBase, ref) &&
         writeBEDouble(o->markerLength, ref) && writeFileByte(o->matchMode, ref) &&
         writeFileByte(o->outlineState, ref) && writeFileByte(o->showFlag, ref) &&
         writeBELong(o->prefWords[1], ref) && writeBELong(o->prefWords[0], ref);
}

int readMrkSettings(short ref) {
  // The section is read into a copy of the option record, which is stored at the end. A short or
  // refused file therefore leaves the marker's options as they were, and fields the file does not
  // hold, such as repeatMode, keep their present values.
  MrkOptionRec **h = (*gCurMarker)->options;
  MrkOptionRec o = **h;
  int32_t flags = 0;
  // Read only to move past its bytes in the file; the fields after it would be misread otherwise.
  MrkDRect window;
  if (!readBELong(&flags, ref) || !readBEDouble(&o.zoomStep, ref) ||
      !readMrkRect(&o.fabricRect, kMrkVerMarkerRect, ref) ||
      !readMrkRect(&window, kMrkVerWindowRect, ref) || !readBELong(&o.valueB, ref) ||
      !readFileByte(&o.prefByte, ref) || !readBELong(&o.statusBase, ref) ||
      !readBEDouble(&o.markerLength, ref) || !readFileByte(&o.matchMode, ref) ||
      !readFileByte(&o.outlineState, ref))
    return 0;
  // The flags travel as a signed long and are cast back. With the top bit alone set, 0x80000000 is
  // written as -2147483648 and returns as the same bit pattern.
  o.flags = (uint32_t)flags;
  // In an older file the byte is absent and showFlag keeps the value the marker already had.
  if (gMrkFileVersion >= kMrkVerOptionG && !readFileByte(&o.showFlag, ref)) return 0;
  if (gMrkFileVersion >= kMrkVerPalette) {
    if (!readBELong(&o.prefWords[1], ref) || !readBELong(&o.prefWords[0], ref)) return 0;
  } else {
    // Files without these two words get them from the preferences for new documents, not from the
    // marker being read into.
    o.prefWords[0] = gMrkNewDocPrefs.optionWords[0];
    o.prefWords[1] = gMrkNewDocPrefs.optionWords[1];
  }
  // Tested before the copy is stored, so a refused file does not change the option record.
  if (o.flags & kMrkOptLeathers)
    return mrkRefuseInternal("This marker file was created by a version of the software for "
                             "leathers and cannot be read");
  /* The window rectangle stays the one of the window the marker is read into. */
  **h = o;
  return 1;
}

/* ---------------------------------------------------------------- parameters */

/* A name into *slot (replacing what it held): 1, or 0 with the field left empty. */
static int readNameField(char **slot, short ref) {
  // The new name is read before the old one is released, and the slot is cleared in between, so no
  // failure below leaves it pointing at a disposed block.
  char *name = readName(ref);
  DisposePtr(*slot);
  *slot = nullptr;
  // There are two ways to fail: kReadNameFailed is a marker value for a failed read, while
  // allocFailed tests for a missing block. The marker value must not reach the slot, since the
  // next DisposePtr would take it for an allocated name.
  if (name == kReadNameFailed) return 0;
  if (allocFailed(name)) return 0;
  *slot = name;
  return 1;
}

// The count goes first, then the entries, then the fields that describe the alternatives as a
// whole. The layout is the newest one; readAlternatives leaves out by version what older files
// lack.
static int writeAlternatives(const MrkParamRec *p, short ref) {
  if (!writeBELong(p->altCount, ref)) return 0;
  for (int32_t i = 0; i < p->altCount; i++) {
    const MrkAlternativeRec &a = p->altTable[i];
    if (!writePString(a.name, ref) || !writeBEDouble(a.width, ref) ||
        !writeBEDouble(a.length, ref) || !writeBEDouble(a.reportFigure, ref) ||
        !writeBEDouble(a.efficiency, ref) || !writeBELong(a.count, ref))
      return 0;
  }
  // The fields are gathered in file order, from, to and step for the widths, then from, to and
  // factor for the counts. The byte altUseCounts goes between the two groups, so they cannot be
  // merged into one run.
  double values[3] = {p->altFromWidth, p->altToWidth, p->altStepWidth};
  int32_t longs[3] = {p->altCountFrom, p->altCountTo, p->countFactor};
  return writeFileByte(p->reportVariant, ref) && writeFileByte(p->isAlternative, ref) &&
         writePString(p->masterName, ref) && writeBEDoubleArray(values, 3, ref) &&
         writeFileByte(p->altUseCounts, ref) && writeBELongArray(longs, 3, ref);
}

static int readAlternatives(MrkParamRec *p, short ref) {
  int32_t n = 0;
  if (!readBELong(&n, ref)) return 0;
  // The count comes from the file and sizes the allocation below, so it is checked first.
  if (!mrkCheckCount(n, kMrkMaxAlternatives, 1 + 32, ref)) return 0;
  MrkAlternativeRec *block = nullptr;
  if (n > 0) {
    block = (MrkAlternativeRec *)NewPtrClear((Size)n * (Size)sizeof(MrkAlternativeRec));
    if (allocFailed(block)) return 0;
  }
  // The old table is released only once the new block exists, so a failed allocation keeps the old
  // table and its count. With a count of 0 the record ends up with a null table and altCount 0.
  DisposePtr((Ptr)p->altTable);
  p->altTable = block;
  // Table and count are stored before the entries are read. If a read fails halfway, the record
  // already owns the block, and the entries not reached are zero from NewPtrClear.
  p->altCount = n;
  for (int32_t i = 0; i < n; i++) {
    MrkAlternativeRec &a = block[i];
    if (!readPString(a.name, ref) || !readBEDouble(&a.width, ref) ||
        !readBEDouble(&a.length, ref) || !readBEDouble(&a.reportFigure, ref))
      return 0;
    // Entries of older files are shorter. What they lack stays zero from the cleared block.
    if (gMrkFileVersion >= kMrkVerAltValue4 && !readBEDouble(&a.efficiency, ref)) return 0;
    if (gMrkFileVersion >= kMrkVerAltExtra && !readBELong(&a.count, ref)) return 0;
  }
  if (!readFileByte(&p->reportVariant, ref) || !readFileByte(&p->isAlternative, ref) ||
      !readPString(p->masterName, ref) || !readBEDouble(&p->altFromWidth, ref) ||
      !readBEDouble(&p->altToWidth, ref) || !readBEDouble(&p->altStepWidth, ref))
    return 0;
  // Files before this version leave the four count fields of the record as they were.
  if (gMrkFileVersion >= kMrkVerAltExtra &&
      (!readFileByte(&p->altUseCounts, ref) || !readBELong(&p->altCountFrom, ref) ||
       !readBELong(&p->altCountTo, ref) || !readBELong(&p->countFactor, ref)))
    return 0;
  return 1;
}

// Writes the newest layout only, without version tests. zeroDouble is not written: readMrkParams
// expects it only in a range of older versions, and convertOldParams turns it into a band.
int writeMrkParams(short ref) {
  MrkParamRec **h = (*gCurMarker)->params;
  MrkParamRec *p = *h;
  // Each local array is one run of doubles in the file, gathered from separate fields.
  // readMrkParams unpacks them by index, so the order inside the braces is part of the format.
  double d4[4] = {p->gapValueA, p->gapValueB, p->spacingA, p->spacingB};
  double d4a[4] = {p->laneMargin, p->p11, p->stripeRepeatX, p->stripeRepeatY};
  double d4b[4] = {p->stripeStartX, p->stripeStartY, p->offsetX, p->offsetY};
  double d2[2] = {p->dartPointOffset, p->p19};
  double s1[5], s2[5], s3[5], p23[3];
  memcpy(s1, p->lanePositions, sizeof s1);
  memcpy(s2, p->bandPositions, sizeof s2);
  memcpy(s3, p->bandValues, sizeof s3);
  memcpy(p23, p->p23, sizeof p23);
  if (!writeBELong(p->mmPerUnit, ref) || !writeBEDouble(p->fabricWidth, ref) ||
      !writeBEDouble(p->maxLength, ref) || !writeBEDouble(p->usedArea, ref) ||
      !writeBELong(p->fabricLayout, ref) || !writeBEDouble(p->grainAngle, ref) ||
      !writeFileByte(p->napMode, ref) || !writeBEDoubleArray(d4, 4, ref) ||
      !writeBEDoubleArray(d4a, 4, ref) || !writeBEDoubleArray(d4b, 4, ref) ||
      !writeBEDoubleArray(d2, 2, ref) || !writeFileByte(p->matchX, ref) ||
      !writeFileByte(p->matchY, ref) || !writeFileByte(p->matchAnyCopy, ref) ||
      !writeBEDoubleArray(p23, 3, ref) || !writeBEDouble(p->p26, ref) ||
      !writeBEDouble(p->p27, ref) || !writeBEDouble(p->p28, ref) ||
      !writeFileByte(p->setsOption, ref) || !writeBELong(p->costType, ref) ||
      !writeBEDoubleArray(s1, 5, ref) || !writeBEDouble(p->laneValue, ref) ||
      !writeBELong(p->layerCount, ref) || !writeFileByte(p->laneChoice, ref) ||
      !writeBEDoubleArray(s2, 5, ref) || !writeBEDoubleArray(s3, 5, ref) ||
      !writeBELong(p->bandCount, ref))
    return 0;
  // The pointer is taken from the handle again after the writes, since a pointer into a
  // relocatable block holds only until the block moves.
  p = *h;
  if (!writeAlternatives(p, ref)) return 0;
  p = *h;
  // A missing code or name is written as an empty one, because the reader expects three names in
  // every file. The closing byte belongs to the pattern document, not to the parameter record.
  return saveName(p->markerCode ? p->markerCode : "", ref) &&
         saveName(p->fabricCode ? p->fabricCode : "", ref) &&
         saveName(p->fabricName ? p->fabricName : "", ref) &&
         writeFileByte((*(*gCurMarker)->patDoc)->lastFileByte, ref);
}

// Reads straight into the live record, unlike readMrkSettings. After a return of 0 the fields read
// so far have changed. Apart from p28, a field the file's version lacks keeps the value it had
// before the call.
int readMrkParams(short ref) {
  MrkParamRec **h = (*gCurMarker)->params;
  MrkParamRec *p = *h;
  long v = gMrkFileVersion;
  if (!readBELong(&p->mmPerUnit, ref) || !readBEDouble(&p->fabricWidth, ref)) return 0;
  // This double exists only from kMrkVerParamR up to and including kMrkVerSpacing. A file of
  // exactly kMrkVerSpacing holds both it and the bands read further down, which is why
  // convertOldParams checks bandCount before using it.
  if (v >= kMrkVerParamR && v <= kMrkVerSpacing && !readBEDouble(&p->zeroDouble, ref)) return 0;
  if (!readBEDouble(&p->maxLength, ref) || !readBEDouble(&p->usedArea, ref) ||
      !readBELong(&p->fabricLayout, ref))
    return 0;
  // Layout 2 of an earlier file version is stored as 3 in the record. In a file of the current
  // version a 2 stays a 2, so the version test must remain.
  if (v < kMrkFileVersion && p->fabricLayout == 2) p->fabricLayout = 3;
  if (v >= kMrkVerRotation && !readBEDouble(&p->grainAngle, ref)) return 0;
  double d4[4];
  if (!readFileByte(&p->napMode, ref) || !readBEDoubleArray(d4, 4, ref)) return 0;
  p->gapValueA = d4[0];
  p->gapValueB = d4[1];
  p->spacingA = d4[2];
  p->spacingB = d4[3];
  if (v >= kMrkVerP10) {
    double d[4];
    if (!readBEDoubleArray(d, 4, ref)) return 0;
    p->laneMargin = d[0];
    p->p11 = d[1];
    p->stripeRepeatX = d[2];
    p->stripeRepeatY = d[3];
  }
  if (v >= kMrkVerP14) {
    double d[4];
    if (!readBEDoubleArray(d, 4, ref)) return 0;
    p->stripeStartX = d[0];
    p->stripeStartY = d[1];
    p->offsetX = d[2];
    p->offsetY = d[3];
  }
  if (v >= kMrkVerMatchLinks) {
    if (!readBEDouble(&p->dartPointOffset, ref) || !readBEDouble(&p->p19, ref) ||
        !readFileByte(&p->matchX, ref) || !readFileByte(&p->matchY, ref) ||
        !readFileByte(&p->matchAnyCopy, ref))
      return 0;
  }
  // These three doubles carry no version test: they are read from files of every version this
  // function gets, between two groups that do depend on it.
  if (!readBEDoubleArray(p->p23, 3, ref)) return 0;
  if (v >= kMrkVerFix3050 && !readBEDouble(&p->p26, ref)) return 0;
  if (v >= kMrkVerP27 && !readBEDouble(&p->p27, ref)) return 0;
  if (v >= kMrkVerP28) {
    if (!readBEDouble(&p->p28, ref)) return 0;
  } else {
    // The one field with a settable default for files that end their doubles before it.
    p->p28 = gMrkDefaultP28;
  }
  if (v >= kMrkVerSetsOption && !readFileByte(&p->setsOption, ref)) return 0;
  if (v >= kMrkVerP30 && !readBELong(&p->costType, ref)) return 0;
  if (v >= kMrkVerQ5) {
    // The layer count passes through a local, so a value below 0 or above kMrkMaxLayers is refused
    // without reaching the record.
    int32_t k = 0;
    if (!readBEDoubleArray(p->lanePositions, 5, ref) || !readBEDouble(&p->laneValue, ref) ||
        !readBELong(&k, ref))
      return 0;
    if (k < 0 || k > kMrkMaxLayers) return mrkRefuseDamaged();
    p->layerCount = k;
  }
  if (v >= kMrkVerGroups && !readFileByte(&p->laneChoice, ref)) return 0;
  if (v >= kMrkVerSpacing &&
      (!readBEDoubleArray(p->bandPositions, 5, ref) || !readBEDoubleArray(p->bandValues, 5, ref) ||
       !readBELong(&p->bandCount, ref)))
    return 0;
  if (v >= kMrkVerAlternatives && !readAlternatives(p, ref)) return 0;
  // Reading the names brings in new blocks, so the record is reached through the handle again here
  // and for each further name.
  p = *h;
  if (!readNameField(&p->markerCode, ref) || !readNameField(&(*h)->fabricCode, ref) ||
      !readNameField(&(*h)->fabricName, ref))
    return 0;
  // The counterpart of the last write in writeMrkParams; the byte goes to the marker's pattern
  // document.
  if (v >= kMrkVerLastFileByte && !readFileByte(&(*(*gCurMarker)->patDoc)->lastFileByte, ref))
    return 0;
  /* The repeat mode has no field of its own: it follows the two repeat switches, as the
     parameter dialog sets it. */
  (*(*gCurMarker)->options)->repeatMode = (*h)->matchX || (*h)->matchY ? 3 : 0;
  return 1;
}

/* ---------------------------------------------------------------- guide lines */

int writeMrkGuideLines(short ref) {
  int32_t n = 0;
  // The list keeps no length, so it is walked once for the count, which the file needs ahead of
  // the lines, and a second time to write them.
  for (GuideLineRec **g = (*gCurMarker)->guides; g; g = (*g)->next) n++;
  if (!writeBELong(n, ref)) return 0;
  for (GuideLineRec **g = (*gCurMarker)->guides; g; g = (*g)->next)
    if (!writeFileByte((*g)->flags, ref) || !writeBEDouble((*g)->position, ref)) return 0;
  return 1;
}

int readMrkGuideLines(short ref) {
  int32_t n = 0;
  // One line takes 9 bytes in the file, a flag byte and an 8-byte double, so 3 lines take 27.
  if (!readBELong(&n, ref) || !mrkCheckCount(n, kMrkMaxGuides, 9, ref)) return 0;
  for (int32_t i = 0; i < n; i++) {
    GuideLineRec **g = (GuideLineRec **)NewHandleClear((Size)sizeof(GuideLineRec));
    if (allocFailed(g)) return 0;
    /* Listed first, so that a failed read leaves nothing behind unowned. */
    addGuideLine(g, gCurMarker);
    if (!readFileByte(&(*g)->flags, ref) || !readBEDouble(&(*g)->position, ref)) return 0;
  }
  return 1;
}

/* ---------------------------------------------------------------- output settings */

static int withFilesDoc(int (*io)(short), short ref) {
  PatDoc **doc = markerFilesDoc(gCurMarker);
  if (!doc) return 0;
  // The layout code works on the current pattern document, so the files document takes that place
  // during the call. There is no return between the switch and the switch back, which restores the
  // document after a failure too.
  PatDoc **saved = gCurPatDoc;
  gCurPatDoc = doc;
  int ok = io(ref);
  gCurPatDoc = saved;
  return ok;
}

/* The section holds the plot part of the marker's own output record (the PlotConfig at its
   head, which the plot and cut output read), written in the pattern document's layout: the
   layout's writer and reader see it as the files document's configuration while they run. The
   record gets its defaults and its plot options first, so that what is read is not later taken
   for a record that never had them. */
static int withMarkerPlotConfig(int (*io)(short), short ref) {
  PatDoc **doc = markerFilesDoc(gCurMarker);
  PlotConfig **config = doc ? mrkPlotConfig(gCurMarker) : nullptr;
  if (!config) return 0;
  // The document's own configuration is put back whatever io returns. What io reads must therefore
  // go into the record behind config; a different handle placed in the document during the call
  // would be dropped here.
  PlotConfig **own = (*doc)->plotConfig;
  (*doc)->plotConfig = config;
  int ok = withFilesDoc(io, ref);
  (*doc)->plotConfig = own;
  return ok;
}

// Writer and reader go through the same wrapper, so both work on the marker's plot record and not
// on the files document's own.
int writeMrkOutputSettings(short ref) { return withMarkerPlotConfig(writeOutputSettings, ref); }
int readMrkOutputSettings(short ref) { return withMarkerPlotConfig(readOutputSettings, ref); }

/* ---------------------------------------------------------------- costing block */

int writeMrkCostingBlock(short ref) {
  const MarkerCostRec c = (*gCurMarker)->costing;
  // Five values from the record in the order in which readMrkCostingBlock unpacks them.
  double extras[5] = {c.extraLength, c.extraWidth, c.laidLength, c.laidWidth,
                      c.wastePercentLaid};
  return writeFileByte(c.metric, ref) && writeFileByte(c.costByLength, ref) &&
         writeBEDouble(c.markerLength, ref) && writeBEDouble(c.wastePercentMarker, ref) &&
         writeBELong(c.bundleCount, ref) && writeBEDouble(c.bundleOverride, ref) &&
         writeFileByte(c.useBundleOverride, ref) && writeBEDouble(c.fabricWeight, ref) &&
         writeBEDouble(c.consumption, ref) && writeBEDouble(c.pricePerKg, ref) &&
         writeBEDouble(c.cost, ref) && writeBELong(c.orderQuantity, ref) &&
         writeBEDouble(c.extraOrderPercent, ref) &&
         writeBEDouble(c.finishedFabricRequired, ref) && writeBEDouble(c.dyeingWaste, ref) &&
         writeBEDouble(c.greigeFabricRequired, ref) && writeBEDouble(c.pricePerMetre, ref) &&
         writeFileByte(c.deductSurplus, ref) && writeBEDoubleArray(extras, 5, ref) &&
         writeBEDouble(c.extraPerModel, ref);
}

int readMrkCostingBlock(short ref) {
  // Works on a copy that is stored only after the last read, so a failed read leaves the marker's
  // costing unchanged. Values a file lacks come from this copy unless they are set explicitly
  // below.
  MarkerCostRec c = (*gCurMarker)->costing;
  long v = gMrkFileVersion;
  // Set before the version test: files older than kMrkVerCostUnits are taken as metric and not
  // costed by length, whatever the marker held before.
  c.metric = 1;
  c.costByLength = 0;
  if (v >= kMrkVerCostUnits && (!readFileByte(&c.metric, ref) || !readFileByte(&c.costByLength, ref)))
    return 0;
  if (!readBEDouble(&c.markerLength, ref) || !readBEDouble(&c.wastePercentMarker, ref) ||
      !readBELong(&c.bundleCount, ref) || !readBEDouble(&c.bundleOverride, ref) ||
      !readFileByte(&c.useBundleOverride, ref) || !readBEDouble(&c.fabricWeight, ref) ||
      !readBEDouble(&c.consumption, ref) || !readBEDouble(&c.pricePerKg, ref) ||
      !readBEDouble(&c.cost, ref) || !readBELong(&c.orderQuantity, ref) ||
      !readBEDouble(&c.extraOrderPercent, ref) || !readBEDouble(&c.finishedFabricRequired, ref))
    return 0;
  if (v >= kMrkVerDyeing) {
    if (!readBEDouble(&c.dyeingWaste, ref) || !readBEDouble(&c.greigeFabricRequired, ref))
      return 0;
  } else {
    c.extraOrderPercent = 0.0;
    c.finishedFabricRequired = c.greigeFabricRequired;
  }
  // Cleared first, so that an older file does not inherit the price of the marker it is read into.
  // deductSurplus below is treated the same way.
  c.pricePerMetre = 0.0;
  if (v >= kMrkVerPricePerMetre && !readBEDouble(&c.pricePerMetre, ref)) return 0;
  c.deductSurplus = 0;
  if (v >= kMrkVerDeductSurplus && !readFileByte(&c.deductSurplus, ref)) return 0;
  // No default here: for an older file the five extras, and extraPerModel after them, keep the
  // marker's present values.
  if (v >= kMrkVerCostExtras) {
    double e[5];
    if (!readBEDoubleArray(e, 5, ref)) return 0;
    c.extraLength = e[0];
    c.extraWidth = e[1];
    c.laidLength = e[2];
    c.laidWidth = e[3];
    c.wastePercentLaid = e[4];
  }
  if (v >= kMrkVerExtraPerModel && !readBEDouble(&c.extraPerModel, ref)) return 0;
  (*gCurMarker)->costing = c;
  return 1;
}

/* ---------------------------------------------------------------- conversion */

void convertOldParams(MrkDoc **doc) {
  // Turns the old single value at halfWidth into the first band. halfWidth is not among the fields
  // readMrkParams fills, so it must be in the record already. A second call changes nothing, as
  // zeroDouble is 0 by then.
  MrkParamRec *p = *(*doc)->params;
  double r = p->zeroDouble;
  // Values up to 0.0001 count as none, and bands already present are kept.
  if (r > 0.0001 && p->bandCount == 0) {
    // Position and value are divided by ten: halfWidth 750 and zeroDouble 20 give a band at 75
    // with value 2.
    p->bandPositions[0] = p->halfWidth / 10.0;
    p->bandValues[0] = r / 10.0;
    p->bandCount = 1;
    // The marks sit in the garment, indexed by piece, and are reached through the marker's piece
    // entries. Entries that share a garment and index find the mark already cleared and are
    // skipped.
    for (MPieceRec **e = (*doc)->pieces; e; e = (*e)->next) {
      MGarmentRec **g = (*e)->garment;
      int32_t k = (*e)->pieceIndex;
      // The index is checked against the array bounds before it is used; an entry without a
      // garment has no marks to convert.
      if (!g || k < 0 || k >= kMrkMaxPieces || !(*g)->pieceByte3[k]) continue;
      (*g)->pieceDouble[k] = -1.0;
      (*g)->pieceByte3[k] = 0;
    }
  }
  // Runs whether or not a band was made, so the two old fields are zero after each call.
  p = *(*doc)->params;
  p->zeroDouble = 0.0;
  p->halfWidth = 0.0;
}
