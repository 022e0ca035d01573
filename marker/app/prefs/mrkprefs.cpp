/*
 * mrkprefs.cpp: the marker's setting variables, the preferences record, its file (every
 * version from 1 to 51) and where the file lives (see mrkprefs.h). The fields are described
 * once, in file order, by kFields; the record copies, the writer and the reader all walk it.
 */
#include "marker/app/prefs/mrkprefs.h"

#include <stddef.h>
#include <string.h>

#include "marker/model/mrkdoc.h"
#include "output/draw/drawglobals.h"
#include "platform/toolbox/files.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/resources.h"
#include "services/prefs/prefsglobals.h"
#include "services/ui/alerts.h"
#include "services/ui/memfail.h"
#include "services/ui/strutils.h"
#include "shell/prefsfile/prefsstore.h"
#include "storage/files/docfiles.h"
#include "storage/files/fileheader.h"
#include "storage/files/primitives.h"

// Moves the marker settings between global variables, a heap record and a file whose layout
// depends on its version. On load, loadMrkPrefs first sets up a usable default state, readMrkPrefs
// then finds and decodes a file into a record, and applyMrkPrefs copies that record out to the
// globals before it is disposed. On save the path runs the other way: newMrkPrefs snapshots the
// globals, and the writer takes its data from the record installed through setMrkPrefsH, not from
// the globals. The plot output settings have no record fields of their own; they mirror the
// default entry of the configuration list.
#define MRK_DEFINE(type, member, setting, factory) type setting = factory;
MRK_PREFS_SCALARS(MRK_DEFINE)
#undef MRK_DEFINE
/* The strings hold their factory values from the start, as the scalars do: a file of an older
   layout takes the settings for the fields it lacks. */
namespace {
// Each object exists for its constructor, which fills the string while this file's static objects
// are being initialized. Until then the buffer is all zero, an empty string, so a static
// initializer in another source file must not count on the factory text.
struct FactoryString {
  FactoryString(StringPtr setting, const char *factory) { cStrToPStr(factory, setting); }
};
}  // namespace
// The buffer is defined before the object that fills it, and pasting the setting's name into the
// object's name keeps the objects distinct.
#define MRK_DEFINE(member, setting, factory) \
  Str255 setting;                            \
  static FactoryString factory_##setting(setting, factory);
MRK_PREFS_STRINGS(MRK_DEFINE)
#undef MRK_DEFINE

int32_t gAutoSaveSeconds = kMrkFactoryAutoSaveSeconds;
// Owned heap string, nil until the first load. Code that replaces it makes the new copy first and
// disposes the old one only if that succeeded; code that reads it takes nil as an empty name.
char *gDefaultFabricName = nullptr;
long gMrkPrefsLoadCount = 0;

// The working copy of the default plot configuration: settingsFromConfig fills these variables and
// configFromSettings reads them back. The same starting values are repeated in
// resetMrkPrefsToFactory, so a change here has to be made there too.
double gPlotOutputValueA = 90.0, gPlotOutputValueB = 50.0, gPlotOutputScale = 1.0;
double gPlotOutputValueC = 20.0, gPlotOutputValueD = 0.1;
uint8_t gPlotOutputFlagA = 1, gPlotOutputFlagB = 1, gPlotOutputFlagC = 0, gPlotOutputFlagD = 1;
uint8_t gPlotOutputFlagE = 0, gPlotDeviceType = 7;
int32_t gPlotOutputLongA = 2, gPlotOutputLongB = 1;
// A length-prefixed string written out by hand: the first byte, 3, is the count of characters that
// follow.
Str255 gPlotOutputExtension = {3, 'P', 'L', 'T'};
Str255 gPlotOutputFolder;

namespace {

// Says how a field is stored in the file, in the record and in its setting. The order of the
// enumerators matters: isInline takes kSkipDouble and whatever follows it as inline, so a kind
// that is still written has to stand before kSkipDouble.
enum FieldKind : uint8_t {
  kByte,        /* 8-bit member and setting */
  kByteOf16,    /* 16-bit member, its low byte in the file */
  kShort,       /* 16-bit */
  kLong,        /* 32-bit */
  kLongShort,   /* 32-bit in the file and the record, a 16-bit setting */
  kDouble,
  kPStr,        /* 256-byte length-prefixed string */
  kUnits,       /* 16-bit; one byte before version 23 */
  kParamChoice, /* 16-bit; 32-bit before version 23; 2 means 3 before version 51 */
  kFabricName,  /* a name (saveName/readName) */
  kConfigList,  /* the configuration list, version 40 on */
  kSkipDouble,  /* an inline double that nothing uses */
  /* the inline configuration of files before version 40 (offset into MrkPlotConfigRec) */
  kInByte,
  kInLong,
  kInDouble,
  kInPStr
};

// One step of the file layout. A file holds the field when its version is at least since; the
// inline kinds also need a version below 40. A nil setting keeps the field out of copyField, so
// its value has to be moved by other code.
struct Field {
  FieldKind kind;
  uint8_t since;
  size_t off;     /* into MrkPrefsRec, or MrkPlotConfigRec for the inline kinds */
  void *setting;  /* nil for the special kinds */
};

// The setting's address loses its type here, so the compiler cannot check the kind. It must match
// the real widths of both the member and the variable, or copyField and the file routines touch
// the wrong number of bytes.
#define R(kind, since, member, setting) {kind, since, offsetof(MrkPrefsRec, member), &setting}
#define C(kind, since, member) {kind, since, offsetof(MrkPlotConfigRec, member), nullptr}
#define S(kind, since) {kind, since, 0, nullptr}

// The order of the rows is the order of the bytes in the file, so rows cannot be sorted or
// regrouped. A new field may stand anywhere if its since is a new version number: older files then
// skip it. For example, a version 22 file passes over plotFlagN (23) and goes from paramValue3
// straight to paramValue6 (10). Changing the since of an existing row shifts the reading of all
// that follows it in files of the versions between.
const Field kFields[] = {
    S(kUnits, 1),
    R(kByte, 7, scrollWithoutPause, gScrollWithoutPause),
    R(kByte, 11, generalFlagB, gGeneralFlagB),
    R(kDouble, 1, paramValue1, gParamValue1),
    R(kDouble, 1, paramValue2, gParamValue2),
    S(kParamChoice, 1),
    R(kDouble, 1, paramValue3, gParamValue3),
    R(kByte, 23, plotFlagN, gPlotFlagN),
    R(kDouble, 23, paramValue4, gParamValue4),
    R(kDouble, 23, plotValueE, gPlotValueE),
    C(kInByte, 23, outputFlagB),
    R(kByte, 23, warnUngradedGarment, gWarnUngradedGarment),
    R(kByte, 23, checkPlacementBeforeOutput, gCheckPlacementBeforeOutput),
    R(kByte, 23, warnUnplacedBeforeOutput, gWarnUnplacedBeforeOutput),
    R(kByte, 43, generalFlagD, gGeneralFlagD),
    R(kByte, 23, paramPopupIndex, gParamPopupIndex),
    R(kDouble, 24, defaultBuffer, gDefaultBuffer),
    R(kDouble, 48, paramValue5, gParamValue5),
    R(kByte, 39, plotFlagO, gPlotFlagO),
    R(kByte, 41, plotFlagP, gPlotFlagP),
    R(kByteOf16, 38, numberAcrossSizes, gNumberAcrossSizes),
    R(kByteOf16, 38, letterNumbers, gLetterNumbers),
    R(kDouble, 10, paramValue6, gParamValue6),
    R(kDouble, 1, paramValue7, gParamValue7),
    R(kDouble, 1, paramValue8, gParamValue8),
    R(kLong, 19, autoSaveSeconds, gAutoSaveSeconds),
    R(kByte, 22, reserved, gPrefsReservedByte),
    R(kByte, 1, plotUnitsMetric, gPlotUnitsMetric),
    C(kInDouble, 1, outputValueA),
    C(kInDouble, 1, outputValueB),
    R(kDouble, 1, plotValueA, gPlotValueA),
    R(kDouble, 4, plotValueB, gPlotValueB),
    S(kSkipDouble, 1),
    C(kInDouble, 1, outputScale),
    C(kInDouble, 1, outputValueC),
    C(kInDouble, 1, outputValueD),
    R(kByte, 1, plotFlagA, gPlotFlagA),
    R(kByte, 1, plotFlagB, gPlotFlagB),
    R(kByte, 1, plotFlagC, gPlotFlagC),
    R(kByte, 1, plotFlagD, gPlotFlagD),
    R(kByte, 1, plotFlagE, gPlotFlagE),
    R(kByte, 1, plotFlagF, gPlotFlagF),
    R(kByte, 1, plotFlagG, gPlotFlagG),
    R(kByte, 1, plotFlagH, gPlotFlagH),
    R(kByte, 1, plotFlagI, gPlotFlagI),
    R(kByte, 1, plotFlagJ, gPlotFlagJ),
    R(kByte, 1, plotFlagK, gPlotFlagK),
    R(kByte, 2, plotFlagL, gPlotFlagL),
    R(kByte, 4, plotFlagM, gPlotFlagM),
    C(kInByte, 1, deviceType),
    R(kLong, 9, plotChoiceA, gPlotChoiceA),
    R(kByte, 9, plotFlagQ, gPlotFlagQ),
    R(kLong, 9, plotChoiceB, gPlotChoiceB),
    R(kDouble, 9, plotValueF, gPlotValueF),
    R(kLong, 9, plotChoiceC, gPlotChoiceC),
    R(kDouble, 9, plotValueG, gPlotValueG),
    R(kByte, 9, plotFlagR, gPlotFlagR),
    C(kInByte, 12, outputFlagA),
    R(kByte, 12, plotFlagS, gPlotFlagS),
    R(kByte, 12, plotFlagT, gPlotFlagT),
    R(kByte, 16, plotFlagU, gPlotFlagU),
    C(kInByte, 18, outputFlagC),
    C(kInLong, 5, outputLongA),
    C(kInLong, 5, outputLongB),
    R(kLong, 5, plotChoiceD, gPlotChoiceD),
    R(kByte, 5, plotFlagV, gPlotFlagV),
    R(kByte, 5, plotFlagW, gPlotFlagW),
    R(kByte, 46, plotFlagX, gPlotFlagX),
    R(kDouble, 47, plotValueH, gPlotValueH),
    C(kInPStr, 33, outputExtension),
    C(kInByte, 1, outputFlagE),
    C(kInPStr, 1, outputFolder),
    R(kPStr, 29, plotTextLine1, gPlotTextLine1),
    R(kPStr, 29, plotTextLine2, gPlotTextLine2),
    R(kPStr, 29, plotTextLine3, gPlotTextLine3),
    R(kPStr, 29, plotTextLine4, gPlotTextLine4),
    R(kLong, 45, dbServerPort, gDbServerPort),
    R(kPStr, 45, dbServerAddress, gDbServerAddress),
    R(kByte, 8, cutFileFlag1, gCutFileFlag1),
    R(kByte, 13, cutFileFlag2, gCutFileFlag2),
    R(kByte, 13, cutFileFlag3, gCutFileFlag3),
    R(kByte, 13, cutFileFlag6, gCutFileFlag6),
    R(kByte, 13, cutFileFlag7, gCutFileFlag7),
    R(kByte, 13, cutFileFlag8, gCutFileFlag8),
    R(kByte, 13, cutFileFlag9, gCutFileFlag9),
    R(kByte, 13, cutFileFlag10, gCutFileFlag10),
    R(kByte, 50, cutFileFlag11, gCutFileFlag11),
    R(kByte, 13, cutFileFlag12, gCutFileFlag12),
    R(kByte, 13, cutFileFlag13, gCutFileFlag13),
    R(kByte, 49, cutFileFlag14, gCutFileFlag14),
    R(kDouble, 13, cutFileValue1, gCutFileValue1),
    R(kByte, 15, cutFileFlag4, gCutFileFlag4),
    R(kByte, 17, cutFileFlag5, gCutFileFlag5),
    R(kDouble, 17, cutFileValue2, gCutFileValue2),
    R(kDouble, 17, cutFileValue3, gCutFileValue3),
    R(kByte, 21, cutFileFlag15, gCutFileFlag15),
    R(kDouble, 21, cutFileValue4, gCutFileValue4),
    R(kByte, 21, cutFileFlag16, gCutFileFlag16),
    R(kByte, 36, cutFileChoice1, gCutFileChoice1),
    R(kByte, 26, cutFileChoice2, gCutFileChoice2),
    R(kByte, 27, cutFileFlag17, gCutFileFlag17),
    R(kDouble, 27, cutFileValue5, gCutFileValue5),
    R(kByte, 27, cutFileChoice3, gCutFileChoice3),
    R(kByte, 28, cutFileFlag18, gCutFileFlag18),
    R(kByte, 30, cutFileFlag19, gCutFileFlag19),
    R(kByte, 32, cutFileChoice4, gCutFileChoice4),
    R(kByte, 35, cutFileUseFolder, gCutFileUseFolder),
    R(kPStr, 35, cutFileFolder, gCutFileFolder),
    R(kPStr, 49, cutFileExtension, gCutFileExtension),
    R(kByte, 37, cutFileFlag20, gCutFileFlag20),
    R(kByte, 44, useCostingFolder, gUseCostingFolder),
    R(kPStr, 44, costingFolder, gCostingFolder),
    R(kLong, 31, pictureColor1, gPictureColor1),
    R(kLong, 31, pictureColor2, gPictureColor2),
    R(kLong, 31, pictureColor3, gPictureColor3),
    R(kLong, 31, pictureColor4, gPictureColor4),
    R(kByte, 31, pictureFlag, gPictureFlag),
    R(kDouble, 31, pictureSize, gPictureSize),
    R(kByte, 31, pictureUseFile, gPictureUseFile),
    R(kPStr, 31, pictureFolder, gPictureFolder),
    R(kDouble, 34, pictureValue1, gPictureValue1),
    R(kDouble, 34, pictureValue2, gPictureValue2),
    R(kDouble, 34, pictureValue3, gPictureValue3),
    R(kDouble, 34, pictureValue4, gPictureValue4),
    R(kLongShort, 5, labelFont, gLabelFont),
    R(kLong, 5, screenFont, gScreenFont),
    R(kLong, 5, reportFont, gReportFont),
    R(kLongShort, 5, labelSizeSmall, gLabelSizeSmall),
    R(kLongShort, 5, labelSizeLarge, gLabelSizeLarge),
    S(kFabricName, 1),
    R(kByte, 20, checkOverlapWhileDragging, gCheckOverlapWhileDragging),
    R(kLong, 25, paletteSize, gPaletteSize),
    R(kLong, 25, paneSize, gPaneSize),
    S(kConfigList, 40),
};

#undef R
#undef C
#undef S

/* The fields of the inline configuration, held only before version 40. */
bool isInline(FieldKind k) { return k >= kSkipDouble; }

// Views the bytes at an offset as a T, with no check of type or bounds. T has to be the declared
// type of the member the offset was taken from.
template <typename T>
T &at(void *base, size_t off) {
  return *reinterpret_cast<T *>(static_cast<char *>(base) + off);
}

/* Copies one plain field between the record and its setting (toRecord chooses the way). */
void copyField(const Field &f, MrkPrefsRec *r, bool toRecord) {
  // The setting pointer is cast back to the type its kind implies.
  void *g = f.setting;
  switch (f.kind) {
    case kByte:
      if (toRecord) at<uint8_t>(r, f.off) = *static_cast<uint8_t *>(g);
      else *static_cast<uint8_t *>(g) = at<uint8_t>(r, f.off);
      break;
    // Both kinds are 16 bits wide in memory; they differ only in the file, so they can share the
    // copy.
    case kByteOf16:
    case kShort:
      if (toRecord) at<int16_t>(r, f.off) = *static_cast<int16_t *>(g);
      else *static_cast<int16_t *>(g) = at<int16_t>(r, f.off);
      break;
    case kLong:
      if (toRecord) at<int32_t>(r, f.off) = *static_cast<int32_t *>(g);
      else *static_cast<int32_t *>(g) = at<int32_t>(r, f.off);
      break;
    // Widening into the record loses nothing, but the way back keeps the low 16 bits: a record
    // value of 70000 would arrive in the setting as 4464.
    case kLongShort:
      if (toRecord) at<int32_t>(r, f.off) = *static_cast<short *>(g);
      else *static_cast<short *>(g) = static_cast<short>(at<int32_t>(r, f.off));
      break;
    case kDouble:
      if (toRecord) at<double>(r, f.off) = *static_cast<double *>(g);
      else *static_cast<double *>(g) = at<double>(r, f.off);
      break;
    case kPStr:
      if (toRecord) copyPStr(static_cast<ConstStringPtr>(g), &at<unsigned char>(r, f.off));
      else copyPStr(&at<unsigned char>(r, f.off), static_cast<StringPtr>(g));
      break;
    default:
      break;
  }
}

// Moves the two fields whose file form needs special handling and which therefore have no setting
// pointer in kFields. It has to accompany each pass of copyField over the table, or units and
// paramChoice are left behind.
void copySpecials(MrkPrefsRec *r, bool toRecord) {
  if (toRecord) {
    r->units = gUnits;
    r->paramChoice = gParamChoice;
  } else {
    gUnits = r->units;
    gParamChoice = r->paramChoice;
  }
}

/* The configuration made from the plot output settings. */
void configFromSettings(MrkPlotConfigRec *c) {
  // Fills the whole configuration except its name, which is left empty because the settings hold
  // none. Callers that keep the result put a name in afterwards.
  c->outputValueA = gPlotOutputValueA;
  c->outputValueB = gPlotOutputValueB;
  c->outputFlagA = gPlotOutputFlagA;
  c->outputFlagB = gPlotOutputFlagB;
  c->outputScale = gPlotOutputScale;
  c->deviceType = gPlotDeviceType;
  c->outputValueC = gPlotOutputValueC;
  c->outputValueD = gPlotOutputValueD;
  c->outputLongA = gPlotOutputLongA;
  c->outputLongB = gPlotOutputLongB;
  copyPStr(gPlotOutputExtension, c->outputExtension);
  c->outputFlagC = gPlotOutputFlagC;
  c->outputFlagD = gPlotOutputFlagD;
  c->outputFlagE = gPlotOutputFlagE;
  copyPStr(gPlotOutputFolder, c->outputFolder);
  c->configName[0] = 0;
}

// The reverse of configFromSettings. The configuration's name has no setting and is dropped, so a
// member added to one of the two functions belongs in the other as well.
void settingsFromConfig(const MrkPlotConfigRec *c) {
  gPlotOutputValueA = c->outputValueA;
  gPlotOutputValueB = c->outputValueB;
  gPlotOutputFlagA = c->outputFlagA;
  gPlotOutputFlagB = c->outputFlagB;
  gPlotOutputScale = c->outputScale;
  gPlotDeviceType = c->deviceType;
  gPlotOutputValueC = c->outputValueC;
  gPlotOutputValueD = c->outputValueD;
  gPlotOutputLongA = c->outputLongA;
  gPlotOutputLongB = c->outputLongB;
  copyPStr(c->outputExtension, gPlotOutputExtension);
  gPlotOutputFlagC = c->outputFlagC;
  gPlotOutputFlagD = c->outputFlagD;
  gPlotOutputFlagE = c->outputFlagE;
  copyPStr(c->outputFolder, gPlotOutputFolder);
}

// Accepts nil and a record whose name was not made yet, which lets newMrkPrefs use it to back out
// halfway. The name goes first because its pointer is stored inside the block that DisposeHandle
// releases. The configurations lie in the record itself and need no disposal.
void freeRecord(MrkPrefsHandle h) {
  if (!h) return;
  if ((*h)->defaultFabricName) DisposePtr((*h)->defaultFabricName);
  DisposeHandle(reinterpret_cast<Handle>(h));
}

/* ---- Writing ---- */

int writePlotConfig(const MrkPlotConfigRec &c, short ref) {
  // The chain stops at the first failed write and returns 0. Its order is the one
  // readPlotConfigList expects, with configName between outputFlagD and outputFlagE, so both
  // chains have to change together, with a version test in the reader.
  return writeBEDouble(c.outputValueA, ref) && writeBEDouble(c.outputValueB, ref) &&
         writeFileByte(c.outputFlagA, ref) && writeFileByte(c.outputFlagB, ref) &&
         writeBEDouble(c.outputScale, ref) && writeFileByte(c.deviceType, ref) &&
         writeBEDouble(c.outputValueC, ref) && writeBEDouble(c.outputValueD, ref) &&
         writeBELong(c.outputLongA, ref) && writeBELong(c.outputLongB, ref) &&
         writePString(c.outputExtension, ref) && writeFileByte(c.outputFlagC, ref) &&
         writeFileByte(c.outputFlagD, ref) && writePString(c.configName, ref) &&
         writeFileByte(c.outputFlagE, ref) && writePString(c.outputFolder, ref);
}

// Returns nonzero on success. The switch gives the current layout only, so units and paramChoice
// go out as 16 bits although older files hold them in other widths.
int writeField(const Field &f, const MrkPrefsRec *r, short ref) {
  const void *b = r;
  // The argument serves only to name the type to read: get(int16_t{}) fetches a 16-bit member at
  // the field's offset.
  auto get = [&](auto dummy) { return *reinterpret_cast<const decltype(dummy) *>(
                                   static_cast<const char *>(b) + f.off); };
  switch (f.kind) {
    case kByte: return writeFileByte(get(uint8_t{}), ref);
    // Only the low byte is kept and the reader extends it with zeros, so values from 0 to 255
    // survive a round trip while -1 would come back as 255.
    case kByteOf16: return writeFileByte(static_cast<uint8_t>(get(int16_t{}) & 0xFF), ref);
    case kShort: return writeBEShort(get(int16_t{}), ref);
    case kLong:
    case kLongShort: return writeBELong(get(int32_t{}), ref);
    case kDouble: return writeBEDouble(get(double{}), ref);
    case kPStr: return writePString(static_cast<const unsigned char *>(b) + f.off, ref);
    case kUnits: return writeBEShort(r->units, ref);
    case kParamChoice: return writeBEShort(r->paramChoice, ref);
    case kFabricName: return saveName(r->defaultFabricName ? r->defaultFabricName : "", ref);
    case kConfigList: return writePlotConfigList(r, ref);
    default: return 1; /* the inline configuration is not written any more */
  }
}

/* ---- Reading ---- */

struct Reader {
  // The state of one pass through a file. Once failed is set the rd functions do nothing more and
  // leave their targets as they are, so a run of reads needs just one test at its end.
  short ref;
  int version;
  bool failed;
};

void rdByte(Reader &rd, uint8_t *v) {
  if (!rd.failed && !readFileByte(v, rd.ref)) rd.failed = true;
}
void rdShort(Reader &rd, int16_t *v) {
  if (!rd.failed && !readBEShort(v, rd.ref)) rd.failed = true;
}
void rdLong(Reader &rd, int32_t *v) {
  if (!rd.failed && !readBELong(v, rd.ref)) rd.failed = true;
}
void rdDouble(Reader &rd, double *v) {
  if (!rd.failed && !readBEDouble(v, rd.ref)) rd.failed = true;
}
void rdPStr(Reader &rd, StringPtr s) {
  if (!rd.failed && !readPString(s, rd.ref)) rd.failed = true;
}

/* Reads one field the file's version holds into the record or the inline configuration. */
void readField(Reader &rd, const Field &f, MrkPrefsRec *r, MrkPlotConfigRec *inl) {
  switch (f.kind) {
    case kByte: rdByte(rd, &at<uint8_t>(r, f.off)); break;
    // Read through a byte of its own, then widened, so that both bytes of the 16-bit member get a
    // defined value.
    case kByteOf16: {
      uint8_t b = 0;
      rdByte(rd, &b);
      if (!rd.failed) at<int16_t>(r, f.off) = b;
      break;
    }
    case kShort: rdShort(rd, &at<int16_t>(r, f.off)); break;
    case kLong:
    case kLongShort: rdLong(rd, &at<int32_t>(r, f.off)); break;
    case kDouble: rdDouble(rd, &at<double>(r, f.off)); break;
    case kPStr: rdPStr(rd, &at<unsigned char>(r, f.off)); break;
    case kUnits:
      if (rd.version < 23) {
        uint8_t b = 0;
        rdByte(rd, &b);
        r->units = b;
      } else {
        rdShort(rd, &r->units);
      }
      break;
    case kParamChoice:
      // Older files hold 32 bits here, of which the low 16 are kept. All four bytes must be
      // consumed or the fields behind it would be read from the wrong place.
      if (rd.version < 23) {
        int32_t v = 0;
        rdLong(rd, &v);
        r->paramChoice = static_cast<int16_t>(v & 0xFFFF);
      } else {
        rdShort(rd, &r->paramChoice);
      }
      // Comes after both widths have been read, so it serves all files before version 51: a stored
      // 2 becomes 3, while a 2 in a version 51 file stays 2.
      if (rd.version < 51 && r->paramChoice == 2) r->paramChoice = 3;
      break;
    case kFabricName: {
      if (rd.failed) break;
      // readName runs with gReadFileVersion set to a fixed value, whatever the caller had there.
      // The old value is put back before the result is tested, so a failed read does not leave the
      // global changed.
      long saved = gReadFileVersion;
      gReadFileVersion = 2001;
      char *name = readName(rd.ref);
      gReadFileVersion = saved;
      if (name == kReadNameFailed || !name) {
        rd.failed = true;
        break;
      }
      // The record already owns the copy newMrkPrefs made. It is released only once the new name
      // is in hand, and the record then owns that one.
      if (r->defaultFabricName) DisposePtr(r->defaultFabricName);
      r->defaultFabricName = name;
      break;
    }
    case kConfigList:
      if (!rd.failed && !readPlotConfigList(r, rd.version, rd.ref)) rd.failed = true;
      break;
    // The value is thrown away, but its bytes must still be read to reach the next field.
    case kSkipDouble: {
      double skip = 0;
      rdDouble(rd, &skip);
      break;
    }
    case kInByte: rdByte(rd, &at<uint8_t>(inl, f.off)); break;
    case kInLong: rdLong(rd, &at<int32_t>(inl, f.off)); break;
    case kInDouble: rdDouble(rd, &at<double>(inl, f.off)); break;
    case kInPStr: rdPStr(rd, &at<unsigned char>(inl, f.off)); break;
  }
}

/* Opens name in the folder with the file layer's alerts off; the platform code. */
OSErr openQuiet(ConstStringPtr name, short vol, long dirID, short *ref) {
  // A volume and folder both zero mean that no folder was found. Answering as for a missing file
  // lets readMrkPrefs go on to its next candidate.
  if (vol == 0 && dirID == 0) return fnfErr;
  // A counter, not a flag, so quiet sections can nest; each increment needs its decrement.
  gQuietFileErrors++;
  OSErr err = static_cast<OSErr>(openDocFile(name, vol, dirID, ref, kOpenRead, kBufNone));
  gQuietFileErrors--;
  return err;
}

// Starts from the plot output settings as they stand, so the result carries factory values only
// while those settings still do. Scale, outputFlagE, folder and name are then set regardless of
// them.
void factoryConfig(MrkPlotConfigRec *c) {
  configFromSettings(c);
  c->outputScale = 1.0;
  c->outputFlagE = 0;
  c->outputFolder[0] = 0;
  GetIndString(c->configName, kMrkPrefsNameList, kMrkConfigNameEntry);
}

}  // namespace

/* ---- The configuration block ---- */

MrkPlotConfigRec *mrkPlotConfigs(void) { return reinterpret_cast<MrkPlotConfigRec *>(gPlotConfigs); }

// The handle is shared through the general gPrefsH; the cast is the only thing that makes it a
// marker record. Whoever installs one has to know who disposes it.
MrkPrefsHandle mrkPrefsH(void) { return reinterpret_cast<MrkPrefsHandle>(gPrefsH); }
void setMrkPrefsH(MrkPrefsHandle h) { gPrefsH = reinterpret_cast<Handle>(h); }

// memcpy does not allow overlapping blocks, so copying a configuration onto itself is left out.
void copyPlotConfig(const MrkPlotConfigRec *src, MrkPlotConfigRec *dst) {
  if (src != dst) memcpy(dst, src, sizeof *dst);
}

void copyPlotConfigs(const MrkPlotConfigRec *src, MrkPlotConfigRec *dst, long count) {
  for (long i = 0; i < count; i++) copyPlotConfig(&src[i], &dst[i]);
}

// Layout: count, default index, then the configurations. A record from newMrkPrefs or from the
// reader has a count between 1 and kMrkMaxPlotConfigs, so the count written matches the entries
// that follow.
int writePlotConfigList(const MrkPrefsRec *rec, short ref) {
  if (!writeBELong(rec->configCount, ref) || !writeBELong(rec->configIndex, ref)) return 0;
  for (int32_t i = 0; i < rec->configCount && i < kMrkMaxPlotConfigs; i++)
    if (!writePlotConfig(rec->configs[i], ref)) return 0;
  return 1;
}

// Returns 0 on a bad or short list. Some entries of rec may be overwritten by then while its count
// and index are still the old ones, so the caller has to discard the record, as readMrkPrefsData
// does.
int readPlotConfigList(MrkPrefsRec *rec, int version, short ref) {
  int32_t count = 0, index = 0;
  if (!readBELong(&count, ref) || !readBELong(&index, ref)) return 0;
  /* A count or index out of range is a damaged file, never a size to trust. */
  if (count < 1 || count > kMrkMaxPlotConfigs || index < 0 || index >= count) return 0;
  for (int32_t i = 0; i < count; i++) {
    MrkPlotConfigRec &c = rec->configs[i];
    // Files before version 42 lack this byte, and the entry then takes the current setting.
    uint8_t flagD = gPlotOutputFlagD;
    int ok = readBEDouble(&c.outputValueA, ref) && readBEDouble(&c.outputValueB, ref) &&
             readFileByte(&c.outputFlagA, ref) && readFileByte(&c.outputFlagB, ref) &&
             readBEDouble(&c.outputScale, ref) && readFileByte(&c.deviceType, ref) &&
             readBEDouble(&c.outputValueC, ref) && readBEDouble(&c.outputValueD, ref) &&
             readBELong(&c.outputLongA, ref) && readBELong(&c.outputLongB, ref) &&
             readPString(c.outputExtension, ref) && readFileByte(&c.outputFlagC, ref) &&
             (version < 42 || readFileByte(&flagD, ref)) && readPString(c.configName, ref) &&
             readFileByte(&c.outputFlagE, ref) && readPString(c.outputFolder, ref);
    if (!ok) return 0;
    c.outputFlagD = flagD;
    // Brings the device numbers of files before version 46 to the present numbering: 7 becomes 6
    // and 6 becomes 5, while 5 and below stay.
    if (version < 46 && c.deviceType >= 6) c.deviceType--;
  }
  rec->configCount = count;
  rec->configIndex = index;
  return 1;
}

/* ---- The record ---- */

void resetMrkPrefsToFactory(void) {
// Assigns to the existing variables, where the same list earlier defined them. The default fabric
// name and the configuration block are not touched, so a record made afterwards by newMrkPrefs
// still takes its configurations from that block.
#define MRK_RESET(type, member, setting, factory) setting = factory;
  MRK_PREFS_SCALARS(MRK_RESET)
#undef MRK_RESET
#define MRK_RESET(member, setting, factory) cStrToPStr(factory, setting);
  MRK_PREFS_STRINGS(MRK_RESET)
#undef MRK_RESET
  gAutoSaveSeconds = kMrkFactoryAutoSaveSeconds;
  // These assignments follow the list expansions, so they have the last word on any setting the
  // lists also cover.
  gLabelFont = 3;
  gScreenFont = 4;
  gLabelSizeSmall = 10;
  gLabelSizeLarge = 12;
  gDbServerPort = -1;
  gPlotOutputValueA = 90.0;
  gPlotOutputValueB = 50.0;
  gPlotOutputScale = 1.0;
  gPlotOutputValueC = 20.0;
  gPlotOutputValueD = 0.1;
  gPlotOutputFlagA = 1;
  gPlotOutputFlagB = 1;
  gPlotOutputFlagC = 0;
  gPlotOutputFlagD = 1;
  gPlotOutputFlagE = 0;
  gPlotDeviceType = 7;
  gPlotOutputLongA = 2;
  gPlotOutputLongB = 1;
  cStrToPStr("PLT", gPlotOutputExtension);
  gPlotOutputFolder[0] = 0;
}

// Makes a record that mirrors the current settings, owned by the caller, or nil when memory runs
// out. Besides serving the writer it is the starting point for reading, which is how a field that
// an old file lacks keeps its present value.
MrkPrefsHandle newMrkPrefs(void) {
  MrkPrefsHandle h = reinterpret_cast<MrkPrefsHandle>(NewHandleClear(sizeof(MrkPrefsRec)));
  if (allocFailed(h)) return nullptr;
  MrkPrefsRec *r = *h;
  for (const Field &f : kFields)
    if (f.setting) copyField(f, r, true);
  copySpecials(r, true);
  // The record gets a string of its own, since freeRecord disposes it independently of the global.
  r->defaultFabricName = newCStrCopy(gDefaultFabricName ? gDefaultFabricName : "");
  if (allocFailed(r->defaultFabricName)) {
    freeRecord(h);
    return nullptr;
  }
  r->configCount = gPlotConfigCount;
  r->configIndex = gPlotConfigDefault;
  MrkPlotConfigRec *configs = mrkPlotConfigs();
  // With no block, or a count outside the limits, the record gets a single configuration built
  // from the settings. Count and index are then overwritten, so that the index cannot point past
  // the one entry.
  if (configs && gPlotConfigCount >= 1 && gPlotConfigCount <= kMrkMaxPlotConfigs) {
    copyPlotConfigs(configs, r->configs, gPlotConfigCount);
  } else {
    factoryConfig(&r->configs[0]);
    r->configCount = 1;
    r->configIndex = 0;
  }
  return h;
}

/* The view a new marker starts with, one byte for each of the option bits the new document
   takes (kMrkPrefOptionBits): filled pieces on a drawn fabric; the palette, the labels and
   the marks as the View menu's other items leave them until chosen. */
static const uint8_t kNewMarkerView[10] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0};

void fillNewMarkerPrefs(void) {
  MrkNewDocPrefs &n = gMrkNewDocPrefs;
  // The new-document settings hold the units in one byte, so just the low byte of gUnits goes
  // over.
  n.units = (uint8_t)gUnits;
  n.fabricWidth = gParamValue1;
  n.maxLength = gParamValue2;
  n.fabricName = gDefaultFabricName ? gDefaultFabricName : "";
  // The length is that of the destination, so kNewMarkerView must have at least as many bytes as
  // optionBytes.
  memcpy(n.optionBytes, kNewMarkerView, sizeof n.optionBytes);
  n.statusPref = gPaneSize;
  n.optionWords[0] = gPaneSize;
  n.optionWords[1] = gPaletteSize;
}

// Copies the installed record into the settings and leaves the record itself alone; without one it
// does nothing.
void applyMrkPrefs(void) {
  MrkPrefsHandle h = mrkPrefsH();
  if (!h) return;
  MrkPrefsRec *r = *h;
  for (const Field &f : kFields)
    if (f.setting) copyField(f, r, false);
  copySpecials(r, false);
  // A copy is needed because loadMrkPrefs disposes the record right afterwards, together with its
  // name. If no copy can be made the previous name stays in force.
  char *name = newCStrCopy(r->defaultFabricName ? r->defaultFabricName : "");
  if (!allocFailed(name)) {
    if (gDefaultFabricName) DisposePtr(gDefaultFabricName);
    gDefaultFabricName = name;
  }
  // Has to follow the change of name and settings, since it takes its values from those globals.
  fillNewMarkerPrefs();
  MrkPlotConfigRec *configs = mrkPlotConfigs();
  if (!configs) return;
  // The count is used unchecked, so the record has to come from newMrkPrefs or the reader, which
  // both keep it within the block's size.
  copyPlotConfigs(r->configs, configs, r->configCount);
  gPlotConfigCount = r->configCount;
  gPlotConfigDefault = r->configIndex;
  // Comes last because it needs both the copied list and the new default index. This is how the
  // plot output settings receive the values that were read.
  settingsFromConfig(&configs[gPlotConfigDefault]);
}

void disposeMrkPrefs(void) {
  MrkPrefsHandle h = mrkPrefsH();
  if (!h) return;
  freeRecord(h);
  setMrkPrefsH(nullptr);
}

// The callback that saveThroughTempFile runs on the open file. It has no parameter for the record,
// so the record must be installed first; with none installed it returns 0, a failed write.
int writeMrkPrefs(short ref) {
  MrkPrefsHandle h = mrkPrefsH();
  if (!h) return 0;
  // The version goes out low byte first, unlike the big-endian numbers after it. It has to fit in
  // one byte because the other three are fixed at zero.
  uint8_t v[4] = {kMrkPrefsVersion, 0, 0, 0};
  if (!writeFileBlock(v, 4, ref)) return 0;
  for (const Field &f : kFields)
    if (!isInline(f.kind) && !writeField(f, *h, ref)) return 0;
  return 1;
}

// Decodes an open file into a new record owned by the caller. Nil with damaged set means bad
// contents; nil with damaged clear means the record could not be allocated, and readMrkPrefs then
// shows no damage message.
MrkPrefsHandle readMrkPrefsData(short ref, int *damaged) {
  *damaged = 0;
  MrkPrefsHandle h = newMrkPrefs();
  if (!h) return nullptr;
  MrkPrefsRec *r = *h;
  uint8_t v[4] = {0, 0, 0, 0};
  Reader rd{ref, 0, false};
  if (!readFileBlock(v, 4, ref)) {
    rd.failed = true;
  } else {
    int32_t version = static_cast<int32_t>(static_cast<uint32_t>(v[0]) |
                                           static_cast<uint32_t>(v[1]) << 8 |
                                           static_cast<uint32_t>(v[2]) << 16 |
                                           static_cast<uint32_t>(v[3]) << 24);
    // A version newer than this code knows is refused as well, because its layout cannot be
    // walked.
    if (version < 1 || version > kMrkPrefsVersion) rd.failed = true;
    rd.version = version;
  }
  /* The inline configuration of older files starts from the plot output settings. */
  MrkPlotConfigRec inl;
  // Inline fields a file is too old to hold keep these values. outputFlagD has no inline row at
  // all, so it comes from the settings for all files before version 40.
  configFromSettings(&inl);
  for (const Field &f : kFields) {
    if (rd.failed) break;
    // Skipping reads no bytes, so the record keeps the current setting. A version 30 file, for
    // instance, leaves pictureColor1 (31) as newMrkPrefs set it.
    if (rd.version < f.since) continue;
    if (isInline(f.kind) && rd.version >= 40) continue;
    readField(rd, f, r, &inl);
  }
  // One damaged field discards the whole record, so settings are never applied from half a file.
  if (rd.failed) {
    freeRecord(h);
    *damaged = 1;
    return nullptr;
  }
  if (rd.version < 40) {
    // The two steps work in this order. In a version 4 file an 8 is raised to 9 and lowered to 8
    // again, while a 7 skips the first step and becomes 6. In a version 20 file only the second
    // applies, so 8 becomes 7.
    if (rd.version < 5 && inl.deviceType > 7) inl.deviceType++;
    if (rd.version < 46 && inl.deviceType >= 6) inl.deviceType--;
    GetIndString(inl.configName, kMrkPrefsNameList, kMrkConfigNameEntry);
    // The old file's one configuration becomes a list of one, replacing what newMrkPrefs copied
    // from the block.
    r->configs[0] = inl;
    r->configCount = 1;
    r->configIndex = 0;
  }
  return h;
}

/* ---- The file ---- */

void writeMrkPrefsFile(ConstStringPtr name, short vol, long dirID) {
  if (vol == 0 && dirID == 0) return;
  FSSpec spec;
  OSErr err = FSMakeFSSpec(vol, static_cast<int32_t>(dirID), name, &spec);
  // A missing file is expected here: FSMakeFSSpec still fills in the specification, which
  // FSpCreate needs to make the file.
  if (err != noErr && err != fnfErr) return;
  err = FSpCreate(&spec, FOUR_CC('z', 'u', 'v', 'e'), FOUR_CC('p', 'r', 'f', 'd'), 0);
  if (err == noErr) {
    /* A new file is filled through a temporary one as well, so that a failed write leaves
       no truncated file: the empty file made here is removed again. */
    short ref = 0;
    if (!saveThroughTempFile(name, vol, dirID, &ref, false, kBufWrite, writeMrkPrefs)) {
      gQuietDeleteErrors++;
      deleteDocFile(name, vol, dirID);
      gQuietDeleteErrors--;
    }
    return;
  }
  // The file exists already, so nothing was created and nothing has to be removed if the save
  // fails. Other creation errors end the save silently.
  if (err == dupFNErr) {
    short ref = 0;
    saveThroughTempFile(name, vol, dirID, &ref, false, kBufWrite, writeMrkPrefs);
  }
}

// Writes a file from the current settings, with a record that lives only for the call. The new
// handle replaces the installed one without disposing it, so no record should be installed
// beforehand.
void createMrkPrefsFile(ConstStringPtr name, short vol, long dirID) {
  setMrkPrefsH(newMrkPrefs());
  if (!mrkPrefsH()) return;
  writeMrkPrefsFile(name, vol, dirID);
  disposeMrkPrefs();
}

// Saves the installed record, not the settings: changes made in the globals reach the file only if
// a new record was made from them first. Without a record it returns quietly.
void savePrefsFile(void) {
  if (!mrkPrefsH()) return;
  Str255 name;
  GetIndString(name, kMrkPrefsNameList, kMrkPrefsNameEntry);
  short vol = 0;
  long dirID = 0;
  findPrefsFolder(&vol, &dirID, kPrefsFolderUser);
  writeMrkPrefsFile(name, vol, dirID);
}

// Finds, reads and if necessary migrates the preferences. The record returned is the caller's and
// is not installed; nil means that the settings in memory simply stay in force.
MrkPrefsHandle readMrkPrefs(void) {
  Str255 current, oldA, oldB, oldC;
  GetIndString(current, kMrkPrefsNameList, kMrkPrefsNameEntry);
  GetIndString(oldA, kMrkPrefsNameList, kMrkOldNameA);
  GetIndString(oldB, kMrkPrefsNameList, kMrkOldNameB);
  GetIndString(oldC, kMrkPrefsNameList, kMrkOldNameC);
  short aVol = 0, bVol = 0;
  long aDir = 0, bDir = 0;
  findPrefsFolder(&aVol, &aDir, kPrefsFolderUser);
  findPrefsFolder(&bVol, &bDir, kPrefsFolderFallback);
  short ref = 0;
  bool migrate = false;
  OSErr err = openQuiet(current, aVol, aDir, &ref);
  if (err != noErr) {
    const ConstStringPtr older[2] = {oldA, oldB};
    for (ConstStringPtr n : older) {
      err = openQuiet(n, aVol, aDir, &ref);
      // The fallback folder is tried for the same name only when the user folder lacks the file;
      // another error there moves on to the next name. The search thus runs oldA in both folders,
      // oldB in both, then oldC in the user folder.
      if (err == fnfErr) err = openQuiet(n, bVol, bDir, &ref);
      if (err == noErr) break;
    }
    if (err != noErr) err = openQuiet(oldC, aVol, aDir, &ref);
    if (err == noErr) migrate = true;
  }
  if (err != noErr) {
    short item = showAlertKind(kMrkNoPrefsAlert, 1);
    /* Without a locate dialog installed there is nothing to locate with: start from the
       factory settings, as the first button does, rather than with no file at all. */
    if (item == 2 && gAskPrefsFileHook) {
      Str255 picked;
      short pVol = 0;
      long pDir = 0;
      // Cancelling the dialog leaves without creating a file, so the next load searches again.
      if (!gAskPrefsFileHook || !gAskPrefsFileHook(picked, &pVol, &pDir)) return nullptr;
      err = openQuiet(picked, pVol, pDir, &ref);
      if (err == noErr) migrate = true;
    }
  }
  if (err != noErr) {
    // Reached when nothing could be opened, including a picked file that would not open. The new
    // file holds the settings already in memory, so there is no record to hand back.
    createMrkPrefsFile(current, aVol, aDir);
    return nullptr;
  }
  int damaged = 0;
  /* A short file is reported once, below, not also by the file layer. */
  gQuietAlerts++;
  MrkPrefsHandle h = readMrkPrefsData(ref, &damaged);
  // Closed before the result is looked at, so that the file is shut on failure too and before a
  // migration writes.
  closeDocFile(ref, 0);
  gQuietAlerts--;
  if (!h) {
    if (damaged) {
      static const unsigned char kEmpty[] = {0};
      errorMessage(kMrkDamagedPrefsMsg, kEmpty);
    }
    return nullptr;
  }
  if (migrate) {
    // savePrefsFile works on the installed record, so this one is installed just for the save,
    // under the current name in the user folder. The handle is cleared again without disposal
    // because the caller still receives it.
    setMrkPrefsH(h);
    savePrefsFile();
    setMrkPrefsH(nullptr);
  }
  return h;
}

// Can be called repeatedly: the configuration block is allocated once and reused, and the fabric
// name is replaced.
void loadMrkPrefs(void) {
  gMrkPrefsLoadCount++;
  Str255 text;
  GetIndString(text, kMrkPrefsNameList, kMrkFabricNameEntry);
  char *name = newCStrFromPStr(text);
  if (!allocFailed(name)) {
    if (gDefaultFabricName) DisposePtr(gDefaultFabricName);
    gDefaultFabricName = name;
  }
  if (!gPlotConfigs) {
    gPlotConfigs = reinterpret_cast<PlotDeviceRec *>(
        NewPtrClear(static_cast<Size>(kMrkMaxPlotConfigs * sizeof(MrkPlotConfigRec))));
    if (allocFailed(gPlotConfigs)) return;
  }
  // The block must be valid before reading starts, because newMrkPrefs copies it into the record
  // being read. It is also what remains in use when no file can be read.
  gPlotConfigCount = 1;
  gPlotConfigDefault = 0;
  factoryConfig(&mrkPlotConfigs()[0]);
  MrkPrefsHandle h = readMrkPrefs();
  if (h) {
    setMrkPrefsH(h);
    applyMrkPrefs();
    disposeMrkPrefs();
  }
  // Needed for the case without a record, where applyMrkPrefs did not run; after a successful load
  // it repeats the same values.
  fillNewMarkerPrefs();
}
