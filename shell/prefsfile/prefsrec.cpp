/*
 * prefsrec.cpp: the preferences record, its writer and its reader for every version up to 48,
 * with the tail of the settings the version-48 layout has no field for.
 */
#include "shell/prefsfile/prefsrec.h"

#include <string.h>

#include "output/draw/drawcolors.h"
#include "output/draw/drawglobals.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/resources.h"
#include "services/prefs/articleprefs.h"
#include "services/prefs/devicesettings.h"
#include "services/prefs/newdocprefs.h"
#include "services/prefs/startprefs.h"
#include "services/prefs/windowprefs.h"
#include "services/ui/alerts.h"
#include "services/ui/colors.h"
#include "services/ui/memfail.h"
#include "services/ui/strutils.h"
#include "patmodel/sizelists.h"
#include "patmodel/tracking.h"
#include "services/prefs/shapeprefs.h"
#include "shell/windows/docwindows.h"
#include "storage/files/docfiles.h"
#include "storage/files/fileheader.h"
#include "storage/files/primitives.h"

// Moves the program's preferences between global variables, a PrefsRec held in a handle, and a
// file stream. makePrefsRec snapshots the globals into a fresh record, and readPrefsData overlays
// on such a snapshot whatever the file's version holds. The record returned is not yet current: it
// has to be installed with setPrefsH before applyPrefsRec copies it back to the globals or
// writePrefsData saves it in the newest layout. The garment window's width and left edge bypass
// the record and travel directly between globals and file. Each record owns its strings, and
// disposePrefsRec releases the current one.
Handle gPrefsH = nullptr;
// Starting style for window text; refreshWindowFonts overwrites the font and size but leaves the
// face and colour as set here.
TextStyle gWindowTextStyle = {4, 0, 12, {0, 0, 0}};
// Optional: refreshWindowFonts skips the call while this is nil, and otherwise passes a pointer to
// gWindowTextStyle itself, not to a copy.
void (*gRefreshWindowFontsHook)(const TextStyle *style) = nullptr;

namespace {

/* The output flags and view flags in record order; the twelfth output flag mirrors nothing. */
uint8_t gOutFlag12Spare = 0;
// The position in this table is the index into PrefsRec.outFlags, used by both makePrefsRec and
// applyPrefsRec, so reordering entries would change the meaning of saved files. Slot 11 needs a
// real address because applyPrefsRec stores through every entry.
uint8_t *const kOutFlagGlobals[15] = {
    &gOutFlag1,   &gOutCheck10, &gOutCheck11, &gOutCheck16, &gOutCheck17,
    &gOutCheck12, &gOutCheck13, &gOutCheck8,  &gOutCheck9,  &gOutCheck7,
    &gOutFlag11,  &gOutFlag12Spare, &gOutCheck14, &gOutCheck15, &gOutCheck44};
// Same index rule as the output flags. The order is also the byte order on disk: version 31 files
// carry the first 11, and version 35 added the last two.
uint8_t *const kViewFlagGlobals[13] = {
    &gViewFlag17, &gViewFlag19, &gViewFlag18, &gViewFlag20, &gViewFlag22, &gViewFlag23,
    &gViewFlag24, &gViewFlag25, &gViewFlag26, &gViewFlag27, &gViewFlag29, &gViewFlag21,
    &gViewFlag28};
// Index order is disk order here too, but the flags arrived at different versions: 0 and 1 with
// 16, 3 with 22, 4 to 7 with 26, and 2 with 38.
uint8_t *const kXchFlagGlobals[8] = {&gXchCheck5,  &gXchCheck6,  &gXchCheck30, &gXchCheck14,
                                     &gXchCheck18, &gXchCheck15, &gXchCheck16, &gXchCheck17};

// Sets the pointer to nil after freeing, so freeing the same slot twice does no harm.
void freeStr(char **s) {
  if (*s) DisposePtr(*s);
  *s = nullptr;
}

/* A fresh copy, never nil unless memory is short: a nil source gives the empty string. */
char *dupStr(const char *s) {
  char *out = newCStrCopy(s ? s : "");
  // The result is not tested here; makePrefsRec checks gMemFailed once after all its copies, and
  // setStrGlobal looks for a nil return.
  allocFailed(out);
  return out;
}

// Frees the old text before copying, so src must not point into *dst. When memory is short the
// slot ends up nil.
void setStr(char **dst, const char *src) {
  freeStr(dst);
  *dst = dupStr(src);
}

// Walks every name slot rather than the stored counts, so it also works on a record whose reading
// stopped halfway. This relies on makePrefsRec clearing the block, which leaves unused slots nil.
void freeRecStrings(PrefsRec *r) {
  freeStr(&r->articleText);
  freeStr(&r->xchText20);
  freeStr(&r->xchText23);
  freeStr(&r->xchText28);
  freeStr(&r->internalMarkLetters);
  for (int i = 0; i < kMaxPrefSizes; i++) {
    freeStr(&r->sizeNames[i]);
    freeStr(&r->sizeNames2[i]);
  }
}

// The strings are separate blocks, so they must go before the handle that holds the pointers to
// them.
void disposeRec(PrefsHandle h) {
  if (!h) return;
  freeRecStrings(*h);
  DisposeHandle(reinterpret_cast<Handle>(h));
}

/* Index of a standard colour, 8 when it is none of them. */
int32_t standardColorIndex(RGBColor c) {
  // Stops at 8 even if the table is longer, which keeps a match in the range 0 to 7 and distinct
  // from the "none" answer. All three components must be equal, and the first match wins.
  for (int i = 0; i < kStdColors && i < 8; i++)
    if (gColorTable[i].red == c.red && gColorTable[i].green == c.green &&
        gColorTable[i].blue == c.blue)
      return i;
  return 8;
}

/* ---- Writing ---- */

int writeLE16(uint16_t v, short ref) {
  uint8_t b[2] = {static_cast<uint8_t>(v & 0xFF), static_cast<uint8_t>(v >> 8)};
  return writeFileBlock(b, 2, ref);
}

// Packs the style into 12 bytes by hand, so the disk layout does not depend on struct padding or
// the machine's byte order: font at 0, face at 2, size at 4, and red, green and blue at 6, 8 and
// 10. rdStyleBlock unpacks the same offsets.
int writeStyleBlock(const AnnotTextStyle &s, short ref) {
  uint8_t b[12];
  auto put = [&b](int at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v & 0xFF);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
  };
  put(0, static_cast<uint16_t>(s.font));
  b[2] = s.face;
  // The padding byte gets a fixed value so that no leftover stack contents reach the file; the
  // reader ignores it.
  b[3] = 0;
  put(4, static_cast<uint16_t>(s.size));
  put(6, s.color.red);
  put(8, s.color.green);
  put(10, s.color.blue);
  return writeFileBlock(b, 12, ref);
}

// The order must match rdPlotDevice, including the fields it reads conditionally, since a file of
// the newest version holds all of them. The first write that fails ends the chain.
int writePlotDevice(const PlotDeviceRec &d, short ref) {
  return writeBEDouble(d.devWidth, ref) && writeBEDouble(d.devLength, ref) &&
         writeBEDouble(d.devUnitScale, ref) && writeFileByte(d.devType, ref) &&
         writeBEDouble(d.devDashLength, ref) && writeBEDouble(d.devDashGap, ref) &&
         writeBELong(d.devPenTool, ref) && writeBELong(d.devCutTool, ref) &&
         writePString(d.devFileSuffix, ref) && writeFileByte(d.devFilePerPage, ref) &&
         writeFileByte(d.devStrokeText, ref) && writeFileByte(d.devDashAllowed, ref) &&
         writePString(d.devName, ref) && writeFileByte(d.devUseNamedFile, ref) &&
         writePString(d.devOutFolder, ref);
}

int writePlotDevices(const PrefsRec &r, short ref) {
  // Count and default go ahead of the entries so that rdPlotDevices can check both before it fills
  // any slot.
  if (!writeBELong(r.deviceCount, ref) || !writeBELong(r.deviceDefault, ref)) return 0;
  for (int32_t i = 0; i < r.deviceCount && i < kMaxPlotDevices; i++)
    if (!writePlotDevice(r.devices[i], ref)) return 0;
  return 1;
}

/* The tail after the device list (prefsrec.h). */
int writePrefsTail(const PrefsRec &r, short ref) {
  // The tag and tail version come first so that readPrefsTail can recognise the block; the rest
  // must stay in the order it reads. A nil internalMarkLetters is saved as an empty name, because
  // the reader expects a name at that position.
  return writeBELong((int32_t)kPrefsTailTag, ref) && writeBEShort(kPrefsTailVersion, ref) &&
         writeBEDouble(r.defaultSeamWidth, ref) && writeBEDouble(r.notchLength, ref) &&
         writeFileByte(r.notchStyle, ref) && writeFileByte(r.flipNotchDir, ref) &&
         writeFileByte(r.importInternalLines, ref) && writeFileByte(r.importSewLines, ref) &&
         writeFileByte(r.gerberTextMarksOff, ref) &&
         saveName(r.internalMarkLetters ? r.internalMarkLetters : "", ref) &&
         writeFileByte(r.importSeparateSizes, ref) && writeFileByte(r.stripStylePrefix, ref) &&
         writeFileByte(r.stripPrefixSeparator, ref) && writeFileByte(r.assystCompanionList, ref);
}

/* ---- Reading ---- */

/* One reading pass: the file, its version, and the first failure. */
struct PrefsReader {
  short ref;
  // Zero until readPrefsData has decoded the version word; it then decides which fields the body
  // reader expects.
  int version;
  // Once set it stays set, and the rd helpers then do nothing. Long runs of reads can therefore go
  // unchecked, with tests needed only before a value read from the file is used.
  bool failed;
};

// After an earlier failure neither the stream nor the target is touched; the other rd helpers
// follow the same pattern.
void rdByte(PrefsReader &rd, uint8_t *v) {
  if (!rd.failed && !readFileByte(v, rd.ref)) rd.failed = true;
}
void rdLong(PrefsReader &rd, int32_t *v) {
  if (!rd.failed && !readBELong(v, rd.ref)) rd.failed = true;
}
void rdDouble(PrefsReader &rd, double *v) {
  if (!rd.failed && !readBEDouble(v, rd.ref)) rd.failed = true;
}
void rdColor(PrefsReader &rd, RGBColor *c) {
  if (!rd.failed && !readBERGBColor(c, rd.ref)) rd.failed = true;
}
void rdPString(PrefsReader &rd, StringPtr s) {
  if (!rd.failed && !readPString(s, rd.ref)) rd.failed = true;
}
void rdBlock(PrefsReader &rd, void *buf, long n) {
  // A length of zero counts as success, so an empty size list reads no flag bytes and does not
  // fail the file.
  if (!rd.failed && n > 0 && !readFileBlock(buf, n, rd.ref)) rd.failed = true;
}
void rdName(PrefsReader &rd, char **dst) {
  if (rd.failed) return;
  char *s = readName(rd.ref);
  // Two failures are told apart: the sentinel means the name could not be read, while nil is also
  // reported to allocFailed as a memory shortage. Both end the pass.
  if (s == kReadNameFailed || s == nullptr) {
    if (s == nullptr) allocFailed(nullptr);
    rd.failed = true;
    return;
  }
  // The old string, usually a copy of a global, is released only once its replacement is in hand.
  // On a failed read the slot still owns valid text that disposeRec can free. The record now owns
  // the new string.
  freeStr(dst);
  *dst = s;
}
void rdStyleBlock(PrefsReader &rd, AnnotTextStyle *s) {
  uint8_t b[12];
  rdBlock(rd, b, 12);
  // Without this test the decoding below would use an uninitialised buffer.
  if (rd.failed) return;
  // Low byte first, mirroring writeStyleBlock: bytes 0x0C, 0x00 give 12. The casts to int16_t
  // restore the sign, so 0xFF, 0xFF gives -1.
  auto get = [&b](int at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); };
  s->font = static_cast<int16_t>(get(0));
  s->face = b[2];
  s->size = static_cast<int16_t>(get(4));
  s->color = RGBColor{get(6), get(8), get(10)};
}

/* The tail after the device list (prefsrec.h): nothing when the file ends there or goes on
   with something else; the fields its tail version holds. */
void readPrefsTail(PrefsReader &rd, PrefsRec *r) {
  uint8_t tag[4];
  // The first byte is read directly instead of through rdByte, because the end of the file here
  // means there is no tail and must not set failed.
  if (rd.failed || !readFileByte(&tag[0], rd.ref)) return;
  // Once one byte is present, the other three have to follow: a file with one to three bytes after
  // the device list is refused.
  rdBlock(rd, &tag[1], 3);
  if (rd.failed) return;
  const uint32_t t = (uint32_t)tag[0] << 24 | (uint32_t)tag[1] << 16 | (uint32_t)tag[2] << 8 | tag[3];
  // Other data after the device list is not an error; the tail settings keep the values
  // makePrefsRec took from the globals.
  if (t != kPrefsTailTag) return;
  int16_t tailVersion = 0;
  if (!readBEShort(&tailVersion, rd.ref)) rd.failed = true;
  // Tail versions above 1 are accepted, and the same fields are read from them. Whatever follows
  // those fields is left unread, so a later tail can grow only by appending.
  if (rd.failed || tailVersion < 1) {
    rd.failed = true;
    return;
  }
  rdDouble(rd, &r->defaultSeamWidth);
  rdDouble(rd, &r->notchLength);
  rdByte(rd, &r->notchStyle);
  rdByte(rd, &r->flipNotchDir);
  rdByte(rd, &r->importInternalLines);
  rdByte(rd, &r->importSewLines);
  rdByte(rd, &r->gerberTextMarksOff);
  rdName(rd, &r->internalMarkLetters);
  rdByte(rd, &r->importSeparateSizes);
  rdByte(rd, &r->stripStylePrefix);
  rdByte(rd, &r->stripPrefixSeparator);
  rdByte(rd, &r->assystCompanionList);
}

void rdPlotDevice(PrefsReader &rd, PlotDeviceRec *d) {
  rdDouble(rd, &d->devWidth);
  rdDouble(rd, &d->devLength);
  rdDouble(rd, &d->devUnitScale);
  rdByte(rd, &d->devType);
  rdDouble(rd, &d->devDashLength);
  rdDouble(rd, &d->devDashGap);
  rdLong(rd, &d->devPenTool);
  rdLong(rd, &d->devCutTool);
  rdPString(rd, d->devFileSuffix);
  rdByte(rd, &d->devFilePerPage);
  rdByte(rd, &d->devStrokeText);
  // Files of versions 36 to 39 have a device list without this byte, so the current global
  // supplies it.
  if (rd.version >= 40) rdByte(rd, &d->devDashAllowed);
  else d->devDashAllowed = gDevOption96;
  rdPString(rd, d->devName);
  if (rd.version >= 37) {
    rdByte(rd, &d->devUseNamedFile);
    rdPString(rd, d->devOutFolder);
  } else {
    // Cleared explicitly because the slot may still hold a device that makePrefsRec copied from
    // the globals. For version 36, readPrefsBody then fills in the default device's values.
    d->devUseNamedFile = 0;
    d->devOutFolder[0] = 0;
  }
}

/* The list stores its count and default only after every entry was read and checked. */
void rdPlotDevices(PrefsReader &rd, PrefsRec *r) {
  int32_t count = 0, def = 0;
  rdLong(rd, &count);
  rdLong(rd, &def);
  if (rd.failed) return;
  // Must come before the loop, since count bounds the writes into the fixed devices array and def
  // is later used as an index. With a count of 1, only a default of 0 passes.
  if (count < 1 || count > kMaxPlotDevices || def < 0 || def >= count) {
    rd.failed = true;
    return;
  }
  for (int32_t i = 0; i < count && !rd.failed; i++) rdPlotDevice(rd, &r->devices[i]);
  if (rd.failed) return;
  r->deviceCount = count;
  r->deviceDefault = def;
}

/* A size count and base size of a list that the record can hold. */
bool sizeListFits(int32_t count, int32_t base) {
  if (count < 0 || count > kMaxPrefSizes) return false;
  // An empty list has no size to point at, so its base must be 0. A list of 5 accepts bases 0 to
  // 4.
  if (count == 0) return base == 0;
  return base >= 0 && base < count;
}

/* Reads the body after the version word into r, which holds the globals' values already.
   The garment window's two values go to *winWidth and *winLeft. */
void readPrefsBody(PrefsReader &rd, PrefsRec *r, int32_t *winWidth, int32_t *winLeft) {
  // The reads below follow the file's byte order exactly, and each version test marks where a
  // field entered or left the layout. A wrong test shifts every later field. Unless an else branch
  // supplies a value, a skipped field keeps the one taken from the globals.
  const int v = rd.version;
  // Before version 36 a file described one plot device, with its fields scattered through the
  // body. They are gathered here and become devices[0] near the end.
  PlotDeviceRec inl;
  memset(&inl, 0, sizeof inl);
  uint8_t inlUseFolder = 0;
  Str255 inlFolder = {0};

  if (v >= 13) {
    rdLong(rd, winWidth);
    rdLong(rd, winLeft);
  }
  rdByte(rd, &r->unitSystem);
  rdByte(rd, &r->newDocMode);
  rdDouble(rd, &r->hitTolerance);
  // Versions before 10 store this value here; from 10 on it is read further down, with the other
  // output choices. Exactly one of the two reads happens.
  if (v < 10) rdLong(rd, &r->outChoiceA);
  if (v >= 41) rdDouble(rd, &r->arrowKeyStep);
  if (v >= 8) rdByte(rd, &r->autoScroll);
  if (v >= 9) rdByte(rd, &r->gradeRuleMode);
  if (v >= 14) rdByte(rd, &r->gradingOptionA);
  if (v >= 19) rdByte(rd, &r->gradingOptionB);
  if (v >= 24) rdByte(rd, &r->gradingOptionC);
  if (v >= 34) rdByte(rd, &r->toolOption);
  if (v >= 11) rdLong(rd, &r->undoDepth);
  if (v >= 18) rdLong(rd, &r->autosaveSeconds);
  if (v >= 21) rdByte(rd, &r->reservedByte);
  rdLong(rd, &r->textFont);
  rdLong(rd, &r->textSize);
  rdStyleBlock(rd, &r->textStyle);
  rdByte(rd, &r->outMetric);
  if (v < 36) {
    rdDouble(rd, &inl.devWidth);
    rdDouble(rd, &inl.devLength);
  }
  rdDouble(rd, &r->outLenA);
  if (v >= 5) rdDouble(rd, &r->outLenB);
  if (v < 36) {
    // This old value has no place in the record, but its eight bytes must be consumed to keep the
    // stream aligned.
    double dropped = 0.0;
    rdDouble(rd, &dropped);
    rdDouble(rd, &inl.devUnitScale);
  }
  if (v >= 10) {
    rdLong(rd, &r->outChoiceA);
    rdByte(rd, &r->outChoiceD);
    rdLong(rd, &r->outChoiceB);
    rdDouble(rd, &r->outLenF);
    rdLong(rd, &r->outChoiceC);
    rdDouble(rd, &r->outLenG);
  }
  if (v < 36) {
    rdDouble(rd, &inl.devDashLength);
    rdDouble(rd, &inl.devDashGap);
    // Fields that a given old version lacks are filled from the current device globals, so the
    // single device is always complete.
    if (v >= 7) {
      rdLong(rd, &inl.devPenTool);
      rdLong(rd, &inl.devCutTool);
    } else {
      inl.devPenTool = gDevIntParam1;
      inl.devCutTool = gDevIntParam2;
    }
    if (v >= 29) rdPString(rd, inl.devFileSuffix);
    else copyPStr(gDevFileSuffix, inl.devFileSuffix);
    if (v >= 30) rdByte(rd, &inl.devFilePerPage);
    else inl.devFilePerPage = gDevOption84;
  }
  // Version 36 still has this one pair for the whole file although it already has a device list;
  // from 37 on each device stores its own.
  if (v < 37) {
    rdByte(rd, &inlUseFolder);
    rdPString(rd, inlFolder);
  }
  // The flags are read in pieces because indexes 3 and 4 were added later between existing ones. A
  // version 36 file gives 0 to 3, then 5 to 12, then 14, and leaves flag 4 at the global's value.
  // Flag 13 follows separately, after 14.
  rdBlock(rd, &r->outFlags[0], 3);
  if (v >= 35) rdByte(rd, &r->outFlags[3]);
  if (v >= 39) rdByte(rd, &r->outFlags[4]);
  rdBlock(rd, &r->outFlags[5], 8);
  if (v >= 5) rdByte(rd, &r->outFlags[14]);
  if (v < 36) {
    if (v >= 12) rdByte(rd, &inl.devStrokeText);
    else inl.devStrokeText = gDevOption81;
    rdByte(rd, &inl.devType);
    // Renumbers the types of files before version 7 by opening a gap at 8. The shift for versions
    // before 43 is applied afterwards, so an old type 8 becomes 9 here and ends as 8.
    if (v < 7 && inl.devType > 7) inl.devType++;
  }
  if (v >= 23) {
    rdByte(rd, &r->outFlags[13]);
    rdDouble(rd, &r->outLenD);
    rdDouble(rd, &r->outLenC);
  }
  if (v >= 24) rdDouble(rd, &r->outLenE);
  rdDouble(rd, &r->secondTolerance);
  rdByte(rd, &r->newPatOption);
  if (v >= 42) {
    rdLong(rd, &r->serverPort);
    rdPString(rd, r->serverHost);
  }
  if (v >= 6) {
    rdLong(rd, &r->labelFont);
    rdLong(rd, &r->screenFont);
    rdLong(rd, &r->labelSizeSmall);
    rdLong(rd, &r->labelSizeLarge);
  }
  if (v >= 14) rdByte(rd, &r->patColorOn);
  if (v >= 15) {
    rdColor(rd, &r->patColor);
    rdByte(rd, &r->backColorOn);
    rdColor(rd, &r->backColor);
  }
  if (v >= 25) {
    rdLong(rd, &r->patColorIndex);
    rdLong(rd, &r->backColorIndex);
  } else {
    // Older files have no index, so it is derived: -1 when the colour is off, 0 to 7 for a
    // standard colour and 8 for any other. It must follow the colour reads above, as it uses their
    // results.
    r->patColorIndex = r->patColorOn ? standardColorIndex(r->patColor) : -1;
    r->backColorIndex = r->backColorOn ? standardColorIndex(r->backColor) : -1;
  }
  if (v >= 31) rdBlock(rd, &r->viewFlags[0], 11);
  if (v >= 35) rdBlock(rd, &r->viewFlags[11], 2);
  if (v >= 32) {
    rdDouble(rd, &r->pageDim1);
    rdDouble(rd, &r->pageDim2);
  }
  if (v >= 16) {
    rdByte(rd, &r->xchChoice);
    rdBlock(rd, &r->xchFlags[0], 2);
  }
  if (v >= 38) rdByte(rd, &r->xchFlags[2]);
  if (v >= 22) rdByte(rd, &r->xchFlags[3]);
  if (v >= 26) rdBlock(rd, &r->xchFlags[4], 4);
  if (v >= 27) rdName(rd, &r->xchText20);
  else setStr(&r->xchText20, "/");
  if (v >= 28) {
    rdByte(rd, &r->xchChoice21);
    rdName(rd, &r->xchText23);
  } else {
    r->xchChoice21 = 1;
    setStr(&r->xchText23, "C,H");
  }
  if (v >= 33) {
    rdByte(rd, &r->xchCheck29);
    rdByte(rd, &r->xchChoice26);
    rdName(rd, &r->xchText28);
  } else {
    r->xchCheck29 = 0;
    r->xchChoice26 = 1;
    setStr(&r->xchText28, "D");
  }
  rdLong(rd, &r->sizeCount);
  rdLong(rd, &r->baseSize);
  // For files before version 17 the second list stays as copied from the globals, and the check
  // below covers it as well.
  if (v >= 17) {
    rdLong(rd, &r->sizeCount2);
    rdLong(rd, &r->baseSize2);
  }
  if (rd.failed) return;
  // These counts come from the file and next serve as block lengths and loop bounds for fixed
  // arrays, so nothing may use them before this test.
  if (!sizeListFits(r->sizeCount, r->baseSize) || !sizeListFits(r->sizeCount2, r->baseSize2)) {
    rd.failed = true;
    return;
  }
  if (v >= 17) {
    rdBlock(rd, r->sizeFlags, r->sizeCount);
    rdBlock(rd, r->sizeFlags2, r->sizeCount2);
  }
  rdName(rd, &r->articleText);
  for (int32_t i = 0; i < r->sizeCount && !rd.failed; i++) rdName(rd, &r->sizeNames[i]);
  // The record began with the globals' names, which may be more than the file has. With 8 sizes in
  // the globals and 5 in the file, slots 5 to 7 are freed and set to nil.
  for (int32_t i = r->sizeCount; i < kMaxPrefSizes; i++) freeStr(&r->sizeNames[i]);
  if (v >= 17) {
    for (int32_t i = 0; i < r->sizeCount2 && !rd.failed; i++) rdName(rd, &r->sizeNames2[i]);
    for (int32_t i = r->sizeCount2; i < kMaxPrefSizes; i++) freeStr(&r->sizeNames2[i]);
  }
  if (v >= 20) rdByte(rd, &r->fileOption);
  if (rd.failed) return;

  if (v >= 36) {
    rdPlotDevices(rd, r);
    if (rd.failed) return;
    if (v == 36) {
      // Completes the version 36 case: the pair read earlier goes to the default device, while the
      // other devices keep the cleared values from rdPlotDevice.
      r->devices[r->deviceDefault].devUseNamedFile = inlUseFolder;
      copyPStr(inlFolder, r->devices[r->deviceDefault].devOutFolder);
    }
  } else {
    inl.devDashAllowed = gDevOption96;
    inl.devUseNamedFile = inlUseFolder;
    copyPStr(inlFolder, inl.devOutFolder);
    // The old layout has no device name, so one is taken from the string resources.
    GetIndString(inl.devName, 1003, 17);
    copyPlotDevice(&inl, &r->devices[0]);
    // Slots after the first may still hold devices from the globals; the count of 1 puts them out
    // of use.
    r->deviceCount = 1;
    r->deviceDefault = 0;
  }
  // Runs after both branches, so it covers the single old device and the lists of versions 36 to
  // 42 alike. Types 6 and up move down by one: 7 becomes 6, and 5 stays.
  if (v < 43)
    for (int32_t i = 0; i < r->deviceCount; i++)
      if (r->devices[i].devType >= 6) r->devices[i].devType--;
  // Not tied to a version: the tail is looked for after the device list of any file, and its tag
  // decides.
  readPrefsTail(rd, r);
}

}  // namespace

// Copies field by field, so a field added to PlotDeviceRec must be added here too, or it is lost
// between the record and the globals.
void copyPlotDevice(const PlotDeviceRec *src, PlotDeviceRec *dst) {
  dst->devWidth = src->devWidth;
  dst->devLength = src->devLength;
  dst->devUnitScale = src->devUnitScale;
  dst->devType = src->devType;
  dst->devDashLength = src->devDashLength;
  dst->devDashGap = src->devDashGap;
  dst->devPenTool = src->devPenTool;
  dst->devCutTool = src->devCutTool;
  copyPStr(src->devFileSuffix, dst->devFileSuffix);
  dst->devFilePerPage = src->devFilePerPage;
  dst->devStrokeText = src->devStrokeText;
  dst->devDashAllowed = src->devDashAllowed;
  dst->devUseNamedFile = src->devUseNamedFile;
  copyPStr(src->devOutFolder, dst->devOutFolder);
  copyPStr(src->devName, dst->devName);
}

// Does not limit count; the caller must make sure both arrays have that many entries.
void copyPlotDevices(const PlotDeviceRec *src, PlotDeviceRec *dst, long count) {
  for (long i = 0; i < count; i++) copyPlotDevice(&src[i], &dst[i]);
}

/* The first count flags and fresh copies of the names of a default size list (at most
   kMaxPrefSizes); a name that cannot be copied is nil and gMemFailed says so. */
static void copyDefaultSizes(int32_t count, const uint8_t *flags, char *const *names,
                             uint8_t *outFlags, char **outNames) {
  for (int32_t i = 0; i < count && i < kMaxPrefSizes; i++) {
    outFlags[i] = flags[i];
    outNames[i] = dupStr(names[i]);
  }
}

PrefsHandle makePrefsRec(void) {
  // Clearing the block matters: name slots beyond the counts must be nil for freeRecStrings, and
  // unused devices read as zero.
  PrefsHandle h = reinterpret_cast<PrefsHandle>(NewHandleClear(sizeof(PrefsRec)));
  if (allocFailed(h)) return nullptr;
  PrefsRec *r = *h;
  r->unitSystem = gDefUnits;
  r->newDocMode = gNewDocMode;
  r->hitTolerance = gHitTolerance;
  r->arrowKeyStep = gArrowKeyStep;
  r->autosaveSeconds = gAutosaveInterval;
  r->reservedByte = gPrefsReserved;
  r->articleText = dupStr(gDefArticleText);
  r->textFont = gDefTextFont;
  r->textSize = gDefTextSize;
  r->textStyle = gDefTextStyle;
  r->autoScroll = gAutoScroll;
  r->fileOption = gFileOption;
  r->gradeRuleMode = gDefGRuleMode;
  r->gradingOptionA = gGradeFlipY;
  r->gradingOptionB = gGradeBelowBaseSign;
  r->gradingOptionC = gGradeShowAxes;
  r->toolOption = gToolOption;
  r->undoDepth = gUndoSlots;
  r->outMetric = gOutMetric;
  r->outLenA = gOutLenA;
  r->outLenB = gOutLenB;
  r->outLenC = gOutLenC;
  r->outLenD = gOutLenD;
  r->outLenE = gOutLenE;
  // Slot 11 is always recorded as 0, whatever applyPrefsRec last stored in the spare byte.
  for (int i = 0; i < 15; i++) r->outFlags[i] = (i == 11) ? 0 : *kOutFlagGlobals[i];
  r->outChoiceA = gOutChoiceA;
  r->outChoiceD = gOutChoiceD;
  r->outChoiceB = gOutChoiceB;
  r->outLenF = gOutLenF;
  r->outChoiceC = gOutChoiceC;
  r->outLenG = gOutLenG;
  r->deviceCount = gPlotConfigCount;
  r->deviceDefault = gPlotConfigDefault;
  // The device globals may not be allocated yet, in which case the record's slots stay zero.
  if (gPlotConfigs)
    copyPlotDevices(gPlotConfigs, r->devices,
                    gPlotConfigCount < kMaxPlotDevices ? gPlotConfigCount : kMaxPlotDevices);
  r->secondTolerance = gSecondTolerance;
  r->newPatOption = gNewPatOption;
  r->labelFont = gLabelFont;
  r->screenFont = gScreenFont;
  r->labelSizeSmall = gLabelSizeSmall;
  r->labelSizeLarge = gLabelSizeLarge;
  r->patColorOn = gBufferedDrawing;
  r->patColor = gPatColor;
  r->patColorIndex = gPatColorIndex;
  r->backColorOn = gWindowBackOn;
  r->backColor = gWindowBackColor;
  r->backColorIndex = gWindowBackColorIndex;
  for (int i = 0; i < 13; i++) r->viewFlags[i] = *kViewFlagGlobals[i];
  r->pageDim1 = gDefPageDim1;
  r->pageDim2 = gDefPageDim2;
  r->xchChoice = gImportChoice;
  for (int i = 0; i < 8; i++) r->xchFlags[i] = *kXchFlagGlobals[i];
  r->xchText20 = dupStr(gXchText20);
  r->xchText23 = dupStr(gXchText23);
  r->xchChoice21 = gXchChoice21;
  r->xchCheck29 = gXchCheck29;
  r->xchChoice26 = gXchChoice26;
  r->xchText28 = dupStr(gXchText28);
  r->sizeCount = gDefSizeCount1;
  r->baseSize = gDefBaseSize1;
  r->sizeCount2 = gDefSizeCount2;
  r->baseSize2 = gDefBaseSize2;
  copyDefaultSizes(gDefSizeCount1, gDefSizeFlags1, gDefSizeNames1, r->sizeFlags, r->sizeNames);
  copyDefaultSizes(gDefSizeCount2, gDefSizeFlags2, gDefSizeNames2, r->sizeFlags2, r->sizeNames2);
  copyPStr(gDbServerHost, r->serverHost);
  r->serverPort = gDbServerPort;
  r->defaultSeamWidth = gDefaultSeamWidth;
  r->notchLength = gNotchLength;
  r->notchStyle = gNotchStyle;
  r->flipNotchDir = gFlipNotchDir;
  r->importInternalLines = gImportInternalLines;
  r->importSewLines = gImportSewLines;
  r->gerberTextMarksOff = gGerberTextMarksOff;
  r->internalMarkLetters = dupStr(gInternalMarkLetters);
  r->importSeparateSizes = gImportSeparateSizes;
  r->stripStylePrefix = gStripStylePrefix;
  r->stripPrefixSeparator = gStripPrefixSeparator;
  r->assystCompanionList = gAssystCompanionList;
  // One test covers all the string copies above. disposeRec copes with the partly filled record,
  // since a copy that failed left nil in its slot.
  if (gMemFailed) {
    disposeRec(h);
    return nullptr;
  }
  return h;
}

void refreshWindowFonts(void) {
  // The globals are wider than the style's fields, hence the casts. applyPrefsRec calls this last,
  // once the font and size globals have their new values.
  gWindowTextStyle.tsFont = static_cast<short>(gScreenFont);
  gWindowTextStyle.tsSize = static_cast<short>(gLabelSizeLarge);
  if (gRefreshWindowFontsHook) gRefreshWindowFontsHook(&gWindowTextStyle);
}

static void setStrGlobal(char **g, const char *s) {
  // Copying before freeing keeps the global usable when memory is short, and also works when s is
  // the global's own text.
  char *copy = dupStr(s);
  if (!copy) return;  /* memory short: the old text stays */
  freeStr(g);
  *g = copy;
}

void applyPrefsRec(void) {
  if (!gPrefsH) return;
  // The globals receive their own copies of the strings, so the record can be disposed of
  // afterwards without affecting them.
  const PrefsRec *r = *prefsH();
  gDefUnits = r->unitSystem;
  gNewDocMode = r->newDocMode;
  gHitTolerance = r->hitTolerance;
  gArrowKeyStep = r->arrowKeyStep;
  gAutosaveInterval = r->autosaveSeconds;
  gPrefsReserved = r->reservedByte;
  setStrGlobal(&gDefArticleText, r->articleText);
  gDefTextFont = r->textFont;
  gDefTextSize = r->textSize;
  gDefTextStyle = r->textStyle;
  gAutoScroll = r->autoScroll;
  gFileOption = r->fileOption;
  gDefGRuleMode = r->gradeRuleMode;
  gGradeFlipY = r->gradingOptionA;
  gGradeBelowBaseSign = r->gradingOptionB;
  gGradeShowAxes = r->gradingOptionC;
  gToolOption = r->toolOption;
  gUndoSlots = r->undoDepth;
  gOutMetric = r->outMetric;
  gOutLenA = r->outLenA;
  gOutLenB = r->outLenB;
  gOutLenC = r->outLenC;
  gOutLenD = r->outLenD;
  gOutLenE = r->outLenE;
  for (int i = 0; i < 15; i++) *kOutFlagGlobals[i] = r->outFlags[i];
  gOutChoiceA = r->outChoiceA;
  gOutChoiceD = r->outChoiceD;
  gOutChoiceB = r->outChoiceB;
  gOutLenF = r->outLenF;
  gOutChoiceC = r->outChoiceC;
  gOutLenG = r->outLenG;
  // The device list is taken whole or not at all: if the count or default is out of range, the
  // previous list, count and default remain together.
  if (gPlotConfigs && r->deviceCount >= 1 && r->deviceCount <= kMaxPlotDevices &&
      r->deviceDefault >= 0 && r->deviceDefault < r->deviceCount) {
    copyPlotDevices(r->devices, gPlotConfigs, r->deviceCount);
    gPlotConfigCount = r->deviceCount;
    gPlotConfigDefault = r->deviceDefault;
  }
  gSecondTolerance = r->secondTolerance;
  gNewPatOption = r->newPatOption;
  gLabelFont = static_cast<short>(r->labelFont);
  gScreenFont = r->screenFont;
  gLabelSizeSmall = static_cast<short>(r->labelSizeSmall);
  gLabelSizeLarge = static_cast<short>(r->labelSizeLarge);
  gBufferedDrawing = r->patColorOn;
  gPatColor = r->patColor;
  gPatColorIndex = static_cast<int16_t>(r->patColorIndex);
  gWindowBackOn = r->backColorOn;
  gWindowBackColor = r->backColor;
  gWindowBackColorIndex = static_cast<int16_t>(r->backColorIndex);
  for (int i = 0; i < 13; i++) *kViewFlagGlobals[i] = r->viewFlags[i];
  gDefPageDim1 = r->pageDim1;
  gDefPageDim2 = r->pageDim2;
  gImportChoice = r->xchChoice;
  for (int i = 0; i < 8; i++) *kXchFlagGlobals[i] = r->xchFlags[i];
  setStrGlobal(&gXchText20, r->xchText20);
  setStrGlobal(&gXchText23, r->xchText23);
  gXchChoice21 = r->xchChoice21;
  gXchCheck29 = r->xchCheck29;
  gXchChoice26 = r->xchChoice26;
  setStrGlobal(&gXchText28, r->xchText28);
  gDefSizeCount1 = r->sizeCount;
  gDefBaseSize1 = r->baseSize;
  gDefSizeCount2 = r->sizeCount2;
  gDefBaseSize2 = r->baseSize2;
  /* Slots past a list's count hold the empty string, never nil. */
  for (int32_t i = 0; i < kMaxPrefSizes; i++) {
    // Each list is tested separately, as their lengths differ. With 5 sizes in the first and 3 in
    // the second, slot 4 is copied for the first list, while the second gets flag 1 and an empty
    // name.
    bool in1 = i < r->sizeCount, in2 = i < r->sizeCount2;
    gDefSizeFlags1[i] = in1 ? r->sizeFlags[i] : 1;
    setStrGlobal(&gDefSizeNames1[i], in1 ? r->sizeNames[i] : "");
    gDefSizeFlags2[i] = in2 ? r->sizeFlags2[i] : 1;
    setStrGlobal(&gDefSizeNames2[i], in2 ? r->sizeNames2[i] : "");
  }
  copyPStr(r->serverHost, gDbServerHost);
  gDbServerPort = r->serverPort;
  gDefaultSeamWidth = r->defaultSeamWidth;
  gNotchLength = r->notchLength;
  gNotchStyle = r->notchStyle;
  gFlipNotchDir = r->flipNotchDir;
  gImportInternalLines = r->importInternalLines;
  gImportSewLines = r->importSewLines;
  gGerberTextMarksOff = r->gerberTextMarksOff;
  if (r->internalMarkLetters) {
    strncpy(gInternalMarkLetters, r->internalMarkLetters, sizeof gInternalMarkLetters - 1);
    // strncpy adds no terminator when the text fills the buffer, so longer text is cut and ended
    // here. A nil source leaves the old letters in place.
    gInternalMarkLetters[sizeof gInternalMarkLetters - 1] = 0;
  }
  gImportSeparateSizes = r->importSeparateSizes;
  gStripStylePrefix = r->stripStylePrefix;
  gStripPrefixSeparator = r->stripPrefixSeparator;
  gAssystCompanionList = r->assystCompanionList;

  if (gPlotConfigs) {
    // Mirrors the default device into the single-device globals, so it must run after the list and
    // its default index are updated. The same globals later fill gaps when an old file is read.
    const PlotDeviceRec &d = gPlotConfigs[gPlotConfigDefault];
    gDevPageWidth = d.devWidth;
    gDevPageLength = d.devLength;
    gDevScale = d.devUnitScale;
    gDevType = d.devType;
    gDevRealParam1 = d.devDashLength;
    gDevRealParam2 = d.devDashGap;
    gDevIntParam1 = d.devPenTool;
    gDevIntParam2 = d.devCutTool;
    copyPStr(d.devFileSuffix, gDevFileSuffix);
    gDevOption84 = d.devFilePerPage;
    gDevOption81 = d.devStrokeText;
    gDevOption96 = d.devDashAllowed;
    gDevUseFolder = d.devUseNamedFile;
    copyPStr(d.devOutFolder, gDevFolder);
  }
  gCurTextStyle = r->textStyle;
  refreshWindowFonts();
}

void disposePrefsRec(void) {
  if (!gPrefsH) return;
  disposeRec(prefsH());
  // Leaves no pointer to the freed record behind, so a second call returns at once.
  setPrefsH(nullptr);
}

int writePrefsData(short ref) {
  if (!gPrefsH) return 0;
  const PrefsRec &r = **prefsH();
  // One chain that stops at the first failed write, so a return of 0 can leave a partial file.
  // Order and widths must match what readPrefsBody reads for the newest version, including output
  // flag 14 before 13. Older layouts are never written.
  int ok = writeLE16(kPrefsFileVersion, ref) &&
           writeBELong(gGarmentWinWidth, ref) && writeBELong(gGarmentWinLeft, ref) &&
           writeFileByte(r.unitSystem, ref) && writeFileByte(r.newDocMode, ref) &&
           writeBEDouble(r.hitTolerance, ref) && writeBEDouble(r.arrowKeyStep, ref) &&
           writeFileByte(r.autoScroll, ref) && writeFileByte(r.gradeRuleMode, ref) &&
           writeFileByte(r.gradingOptionA, ref) && writeFileByte(r.gradingOptionB, ref) &&
           writeFileByte(r.gradingOptionC, ref) && writeFileByte(r.toolOption, ref) &&
           writeBELong(r.undoDepth, ref) && writeBELong(r.autosaveSeconds, ref) &&
           writeFileByte(r.reservedByte, ref) && writeBELong(r.textFont, ref) &&
           writeBELong(r.textSize, ref) && writeStyleBlock(r.textStyle, ref) &&
           writeFileByte(r.outMetric, ref) && writeBEDouble(r.outLenA, ref) &&
           writeBEDouble(r.outLenB, ref) && writeBELong(r.outChoiceA, ref) &&
           writeFileByte(r.outChoiceD, ref) && writeBELong(r.outChoiceB, ref) &&
           writeBEDouble(r.outLenF, ref) && writeBELong(r.outChoiceC, ref) &&
           writeBEDouble(r.outLenG, ref) && writeFileBlock(&r.outFlags[0], 5, ref) &&
           writeFileBlock(&r.outFlags[5], 8, ref) && writeFileByte(r.outFlags[14], ref) &&
           writeFileByte(r.outFlags[13], ref) && writeBEDouble(r.outLenD, ref) &&
           writeBEDouble(r.outLenC, ref) && writeBEDouble(r.outLenE, ref) &&
           writeBEDouble(r.secondTolerance, ref) && writeFileByte(r.newPatOption, ref) &&
           writeBELong(r.serverPort, ref) && writePString(r.serverHost, ref) &&
           writeBELong(r.labelFont, ref) && writeBELong(r.screenFont, ref) &&
           writeBELong(r.labelSizeSmall, ref) && writeBELong(r.labelSizeLarge, ref) &&
           writeFileByte(r.patColorOn, ref) && writeBERGBColor(r.patColor, ref) &&
           writeFileByte(r.backColorOn, ref) && writeBERGBColor(r.backColor, ref) &&
           writeBELong(r.patColorIndex, ref) && writeBELong(r.backColorIndex, ref) &&
           writeFileBlock(r.viewFlags, 13, ref) && writeBEDouble(r.pageDim1, ref) &&
           writeBEDouble(r.pageDim2, ref) && writeFileByte(r.xchChoice, ref) &&
           writeFileBlock(r.xchFlags, 8, ref) && saveName(r.xchText20, ref) &&
           writeFileByte(r.xchChoice21, ref) && saveName(r.xchText23, ref) &&
           writeFileByte(r.xchCheck29, ref) && writeFileByte(r.xchChoice26, ref) &&
           saveName(r.xchText28, ref) && writeBELong(r.sizeCount, ref) &&
           writeBELong(r.baseSize, ref) && writeBELong(r.sizeCount2, ref) &&
           writeBELong(r.baseSize2, ref);
  if (!ok) return 0;
  // Keeps the flag and name loops below within the record's fixed arrays; a negative count is
  // treated as an empty list.
  int32_t n1 = r.sizeCount < 0 ? 0 : (r.sizeCount > kMaxPrefSizes ? kMaxPrefSizes : r.sizeCount);
  int32_t n2 =
      r.sizeCount2 < 0 ? 0 : (r.sizeCount2 > kMaxPrefSizes ? kMaxPrefSizes : r.sizeCount2);
  if (n1 && !writeFileBlock(r.sizeFlags, n1, ref)) return 0;
  if (n2 && !writeFileBlock(r.sizeFlags2, n2, ref)) return 0;
  // The reader expects a name in each of these places, so a nil string is written as an empty one
  // instead of being skipped.
  if (!saveName(r.articleText ? r.articleText : "", ref)) return 0;
  for (int32_t i = 0; i < n1; i++)
    if (!saveName(r.sizeNames[i] ? r.sizeNames[i] : "", ref)) return 0;
  for (int32_t i = 0; i < n2; i++)
    if (!saveName(r.sizeNames2[i] ? r.sizeNames2[i] : "", ref)) return 0;
  if (!writeFileByte(r.fileOption, ref)) return 0;
  // The device list must come directly before the tail, because readPrefsTail looks for its tag
  // right after the last device.
  return writePlotDevices(r, ref) && writePrefsTail(r, ref);
}

PrefsHandle readPrefsData(short ref, int *refused) {
  *refused = 0;
  // Starting from the globals gives fields absent from an older file their current values. If
  // memory is short here, the result is nil with *refused still 0, which lets a caller tell this
  // from a rejected file.
  PrefsHandle h = makePrefsRec();
  if (!h) return nullptr;
  // The global is changed for the duration of the read and put back on both the success and the
  // failure path.
  long savedVersion = gReadFileVersion;
  gReadFileVersion = 2001;
  uint8_t vb[2];
  PrefsReader rd{ref, 0, false};
  if (!readFileBlock(vb, 2, ref)) {
    rd.failed = true;
  } else {
    // Low byte first, then treated as signed: 0x30, 0x00 gives 48, while 0xFF, 0xFF gives -1 and
    // is refused.
    rd.version = static_cast<int16_t>(vb[0] | (vb[1] << 8));
    /* Above 48 is a newer program's file; below 1 no program ever wrote. */
    if (rd.version > kPrefsFileVersion || rd.version < 1) rd.failed = true;
  }
  // The window values are read into locals, so a file that fails partway leaves the globals alone.
  int32_t winWidth = gGarmentWinWidth, winLeft = gGarmentWinLeft;
  /* A short or damaged file is reported once, as a damaged preferences file, by the caller. */
  gQuietAlerts++;
  if (!rd.failed) readPrefsBody(rd, *h, &winWidth, &winLeft);
  gQuietAlerts--;
  gReadFileVersion = savedVersion;
  if (rd.failed) {
    // A partly read record is never handed out; its strings, whether copied or read, are freed
    // with it.
    disposeRec(h);
    *refused = 1;
    return nullptr;
  }
  // Reached only after a complete read. Other preference globals do not change until applyPrefsRec
  // runs, and the caller now owns the returned record.
  gGarmentWinWidth = static_cast<short>(winWidth);
  gGarmentWinLeft = static_cast<short>(winLeft);
  return h;
}
