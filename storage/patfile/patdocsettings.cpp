/*
 * patdocsettings.cpp: the output settings, the saved-state descriptions and the trailer of
 * the pattern document file (see patdocfile.h).
 *
 * The output settings are the stored fields of the document's PlotConfig, in this order (the
 * numbers are the fields' numbers in the layout; a field is in files from the version shown,
 * older files leave it as the new document had it):
 *
 *   1 B  2-4 D D D  5-6 D D (3009)  7-9 B B B  10 B (3117)  11 B (3123)  12-21 ten B
 *   22 B (3003)  23 B (3009)  24 B (3029)  25 D (3029)  26 D (3031)  27 L  28 B  29 L  30 D
 *   31 L  32 D  33-34 B B  35-36 P P  37-38 D D (27 to 38 from 3014)  39-40 D D  41-42 B B
 *   (3118)  43 B device type  44-45 D D (3005)  46-47 B B  48-50 L L L (3010)  51 B (3133)
 *   52 D (3134)  53 L length M of the size selection  54 L  55 M bytes (only when M > 0)
 */
#include <cstddef>
#include <cstring>

#include "patmodel/patdoc.h"
#include "patmodel/plotconfig.h"
#include "platform/toolbox/memory.h"
#include "services/ui/memfail.h"
#include "storage/files/fileheader.h"
#include "storage/files/primitives.h"
#include "storage/patfile/patdocfile.h"
#include "storage/patfile/patdocfileInt.h"

namespace {

enum FieldKind : uint8_t { kB, kD, kL, kP };

struct OutField {
  FieldKind kind;
  int16_t version;  /* present from this version */
  size_t offset;    /* in PlotConfig */
};

#define F(kind, version, field) {kind, version, offsetof(PlotConfig, field)}

/* Fields 1 to 54 in file order. */
const OutField kOutFields[] = {
    F(kB, 0, unitsMetric),          /* 1 */
    F(kD, 0, plotWidth),            /* 2 */
    F(kD, 0, plotLength),           /* 3 */
    F(kD, 0, labelSize),            /* 4 */
    F(kD, 3009, headerSize),        /* 5 */
    F(kD, 3009, gapX),              /* 6 */
    F(kB, 0, sizesTogether),        /* 7 */
    F(kB, 0, optLabels[0]),         /* 8 */
    F(kB, 0, optLabels[1]),         /* 9 */
    F(kB, 3117, optLabels[2]),      /* 10 */
    F(kB, 3123, optLabels[3]),      /* 11 */
    F(kB, 0, optLabels[4]),         /* 12 */
    F(kB, 0, optLabels[5]),         /* 13 */
    F(kB, 0, optLabels[6]),         /* 14 */
    F(kB, 0, optLabels[7]),         /* 15 */
    F(kB, 0, optLabels[8]),         /* 16 */
    F(kB, 0, optFlag11),            /* 17 */
    F(kB, 0, spareByte),            /* 18 */
    F(kB, 0, optLabels2[0]),        /* 19 */
    F(kB, 0, optLabels2[1]),        /* 20 */
    F(kB, 0, optLabels2[2]),        /* 21 */
    F(kB, 3003, stored22),          /* 22 */
    F(kB, 3009, stored23),          /* 23 */
    F(kB, 3029, stored24),          /* 24 */
    F(kD, 3029, gapY),              /* 25 */
    F(kD, 3031, markSize),          /* 26 */
    F(kL, 3014, choiceA),           /* 27 */
    F(kB, 3014, choiceAFlag),       /* 28 */
    F(kL, 3014, choiceB),           /* 29 */
    F(kD, 3014, distanceB),         /* 30 */
    F(kL, 3014, choiceC),           /* 31 */
    F(kD, 3014, distanceC),         /* 32 */
    F(kB, 3014, strokeText),        /* 33 */
    F(kB, 3014, areaSet),           /* 34 */
    F(kP, 3014, areaMin),           /* 35 */
    F(kP, 3014, areaMax),           /* 36 */
    F(kD, 3014, scaleX),            /* 37 */
    F(kD, 3014, scaleY),            /* 38 */
    F(kD, 3118, reserved1),         /* 39 */
    F(kD, 3118, reserved2),         /* 40 */
    F(kB, 3118, reserved3),         /* 41 */
    F(kB, 3118, reserved4),         /* 42 */
    F(kB, 0, deviceType),           /* 43 */
    F(kD, 3005, dashLength),        /* 44 */
    F(kD, 3005, dashGap),           /* 45 */
    F(kB, 3010, stored46),          /* 46 */
    F(kB, 3010, dashAllowed),       /* 47 */
    F(kL, 3010, stored48),          /* 48 */
    F(kL, 3010, cutToolNumber),     /* 49 */
    F(kL, 3010, penToolNumber),     /* 50 */
    F(kB, 3133, stored51),          /* 51 */
    F(kD, 3134, stored52),          /* 52 */
    F(kL, 0, sizeCount),            /* 53 */
    F(kL, 0, baseSize),             /* 54 */
};
#undef F
static_assert(sizeof kOutFields / sizeof kOutFields[0] == 54, "fields 1 to 54");

int readField(const OutField &f, unsigned char *base, short ref) {
  switch (f.kind) {
    case kB: return readFileByte(base + f.offset, ref);
    case kD: return readBEDouble((double *)(void *)(base + f.offset), ref);
    case kL: return readBELong((int32_t *)(void *)(base + f.offset), ref);
    case kP: return readBEDoublePair((DPoint *)(void *)(base + f.offset), ref);
  }
  return 0;
}

int writeField(const OutField &f, const unsigned char *base, short ref) {
  switch (f.kind) {
    case kB: return writeFileByte(base[f.offset], ref);
    case kD: return writeBEDouble(*(const double *)(const void *)(base + f.offset), ref);
    case kL: return writeBELong(*(const int32_t *)(const void *)(base + f.offset), ref);
    case kP: return writeBEDoublePair(*(const DPoint *)(const void *)(base + f.offset), ref);
  }
  return 0;
}

}  // namespace

int readOutputSettings(short ref) {
  PlotConfig **config = (*gCurPatDoc)->plotConfig;
  /* Read into a copy, so that a damaged block leaves the document's settings whole. */
  PlotConfig c = **config;
  c.sizeSelected = nullptr;
  unsigned char *base = (unsigned char *)&c;
  for (const OutField &f : kOutFields)
    if (gReadFileVersion >= f.version && !readField(f, base, ref)) return 0;
  if (gReadFileVersion < kVerOutSettings39) {
    c.reserved1 = c.reserved2 = -1.0;
    c.reserved3 = c.reserved4 = 1;
  }
  if (gReadFileVersion < kVerOutSettings46 && c.deviceType >= 11) c.deviceType++;
  /* The size selection has one byte per size of a size list, and lists have at most 80. */
  long left = docFileBytesLeft(ref);
  if (c.sizeCount < 0 || c.sizeCount > kPlotSizeNames || (left >= 0 && c.sizeCount > left))
    return refuseDamagedDoc();
  if (c.sizeCount > 0) {
    uint8_t *block = (uint8_t *)NewPtr((Size)c.sizeCount);
    if (allocFailed(block)) return 0;
    if (!readFileBlock(block, c.sizeCount, ref)) {
      DisposePtr((Ptr)block);
      return 0;
    }
    c.sizeSelected = block;
  }
  /* The size names are not stored: the next plot copies them from the size list. */
  std::memset(c.sizeNames, 0, sizeof c.sizeNames);
  PlotConfig *dst = *config;
  clearPlotConfigSizes(dst);
  *dst = c;
  return 1;
}

int writeOutputSettings(short ref) {
  const PlotConfig *c = *(*gCurPatDoc)->plotConfig;
  const unsigned char *base = (const unsigned char *)c;
  int32_t m = c->sizeSelected ? c->sizeCount : 0;
  for (const OutField &f : kOutFields) {
    if (f.offset == offsetof(PlotConfig, sizeCount)) {
      if (!writeBELong(m, ref)) return 0;
    } else if (!writeField(f, base, ref)) {
      return 0;
    }
  }
  return m > 0 ? writeFileBlock(c->sizeSelected, m, ref) : 1;
}

int readStateDescs(short ref) {
  PatDoc *d = *gCurPatDoc;
  int32_t count;
  if (!readBELong(&count, ref)) return 0;
  /* Every state read has its description, and only those. */
  if (count != d->savedStateCount) return refuseDamagedDoc();
  for (int i = 0; i < count; i++) {
    SavedStateRec *s = &(*gCurPatDoc)->savedStates[i];
    Str255 name, comment, owner;
    comment[0] = 0;
    if (!readPString(name, ref)) return 0;
    if (gReadFileVersion >= kVerStateComment && !readPString(comment, ref)) return 0;
    if (!readPString(owner, ref)) return 0;
    int32_t date;
    if (!readBELong(&date, ref)) return 0;
    std::memcpy(s->stateName, name, (size_t)name[0] + 1);
    std::memcpy(s->stateComment, comment, (size_t)comment[0] + 1);
    std::memcpy(s->stateAuthor, owner, (size_t)owner[0] + 1);
    s->stateTime = (uint32_t)date;
  }
  return 1;
}

int writeStateDescs(short ref) {
  int32_t count = (*gCurPatDoc)->savedStateCount;
  if (!writeBELong(count, ref)) return 0;
  for (int i = 0; i < count; i++) {
    const SavedStateRec *s = &(*gCurPatDoc)->savedStates[i];
    if (!writePString(s->stateName, ref) || !writePString(s->stateComment, ref) ||
        !writePString(s->stateAuthor, ref) || !writeBELong((int32_t)s->stateTime, ref))
      return 0;
  }
  return 1;
}

int readDocTrailer(short ref) {
  int32_t width, height, nextPat, nextAnnot, nextInfo, version;
  uint8_t units, last;
  PatDoc *d = *gCurPatDoc;
  nextAnnot = d->nextAnnotId;
  nextInfo = d->nextPointInfoId;
  if (!readBELong(&width, ref) || !readBELong(&height, ref) || !readFileByte(&units, ref) ||
      !readBELong(&nextPat, ref))
    return 0;
  if (gReadFileVersion >= kVerAnnotIndex && !readBELong(&nextAnnot, ref)) return 0;
  if (gReadFileVersion >= kVerPointInfo && !readBELong(&nextInfo, ref)) return 0;
  if (!readBELong(&version, ref) || !readFileByte(&last, ref)) return 0;
  d = *gCurPatDoc;
  d->pageWidth = width;
  d->pageHeight = height;
  d->units = units;
  d->nextPatId = nextPat;
  d->nextAnnotId = nextAnnot;
  d->nextPointInfoId = nextInfo;
  d->writeVersion = version;
  d->trailerByte = last;
  return 1;
}

int writeDocTrailer(short ref) {
  const PatDoc *d = *gCurPatDoc;
  return writeBELong(d->pageWidth, ref) && writeBELong(d->pageHeight, ref) &&
         writeFileByte(d->units, ref) && writeBELong(d->nextPatId, ref) &&
         writeBELong(d->nextAnnotId, ref) && writeBELong(d->nextPointInfoId, ref) &&
         writeBELong(d->writeVersion, ref) && writeFileByte(d->trailerByte, ref);
}
