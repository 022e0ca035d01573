/*
 * nestprefs.cpp: the automatic-nesting defaults, their settings file and the named views of a
 * marker's nesting settings (see nestprefs.h). The dialog is nestsettingsdlg.cpp's.
 */
#include "marker/nesting/nestprefs.h"

#include <string.h>

#include <cmath>

#include "marker/model/mrkdoc.h"
#include "platform/toolbox/files.h"
#include "services/ui/alerts.h"
#include "shell/prefsfile/prefsstore.h"
#include "storage/files/docfiles.h"
#include "storage/files/primitives.h"

// Holds the nesting defaults for the whole program and moves them between three places: these
// globals, the settings file and the record that new markers are filled from. At start-up
// readNestPrefs reads into locals, takes them over only when they are complete and in range, and
// then passes the globals on through applyNestDefaultsToNewMarkers. writeNestPrefs goes the other
// way, from the globals to the file. Reader and writer share no field table, so their two chains
// must be changed together. The initialiser here is positional and follows the order of the
// struct.
const NestDefaults kNestBuiltInDefaults = {30, 0, 100, 15, 0, 1, 1, 0.0, 0, 0, 0.0, 10.0};
NestDefaults gNestDefaults = kNestBuiltInDefaults;
Str255 gServerFolder = {0};
uint8_t gNestDumpOrder = 0;

// A Pascal string: \x15 is the length, 21 characters. A changed name needs a new length byte, and
// one starting with a hex digit would be swallowed by the escape.
const unsigned char kNestPrefsFileName[] = "\x15Vestamo KV Prefs 10.1";

namespace {

// The finite test turns away NaN and infinity, which eight arbitrary bytes from a file can decode
// to.
bool lengthOk(double v) { return std::isfinite(v) && v >= 0.0; }

/* What the temporary-file writer writes. */
int writeCurrent(short ref) { return writeNestPrefsData(&gNestDefaults, gServerFolder, ref); }

OSErr openQuiet(short vol, long dir, short *ref, int bufMode) {
  // Both zero means that no preferences folder was found, which callers then see as a missing
  // file.
  if (vol == 0 && dir == 0) return fnfErr;
  gQuietFileErrors++;
  OSErr err = static_cast<OSErr>(openDocFile(kNestPrefsFileName, vol, dir, ref, kOpenReadWrite3, bufMode));
  gQuietFileErrors--;
  return err;
}

void deleteQuiet(short vol, long dir) {
  gQuietDeleteErrors++;
  deleteDocFile(kNestPrefsFileName, vol, dir);
  gQuietDeleteErrors--;
}

}  // namespace

bool nestDefaultsValid(const NestDefaults *d) {
  // Fields are checked singly, not against each other: a minYield of 90 with a stopYield of 10
  // passes.
  return d->timeMin >= 1 && d->minYield >= 0 && d->minYield <= 100 && d->stopYield >= 0 &&
         d->stopYield <= 100 && d->versionLimit >= 1 && d->productIndex >= 0 &&
         d->productIndex < kNestProductCount && d->combiType >= 0 && d->combiType <= 2 &&
         d->saveWhenDone <= 1 && d->sectionMarks >= 0 && d->sectionMarks <= 1 &&
         d->multiPass <= 1 && lengthOk(d->sectionGap) && lengthOk(d->lengthB) &&
         lengthOk(d->lengthC);
}

int writeNestPrefsData(const NestDefaults *d, ConstStringPtr folder, short ref) {
  // The order of the calls is the file layout, and the chain stops at the first failure. Seven
  // integers (28), two bytes and three doubles (24) make the 54 of kNestPrefsFixedBytes, followed
  // by the folder's length byte and text.
  return writeBEInt32(d->timeMin, ref) && writeBEInt32(d->minYield, ref) &&
         writeBEInt32(d->stopYield, ref) && writeBEInt32(d->versionLimit, ref) &&
         writeBEInt32(d->productIndex, ref) && writeBEInt32(d->combiType, ref) &&
         writeFileByte(d->saveWhenDone, ref) && writeBEDouble(d->sectionGap, ref) &&
         writeBEInt32(d->sectionMarks, ref) && writeFileByte(d->multiPass, ref) &&
         writeBEDouble(d->lengthB, ref) && writeBEDouble(d->lengthC, ref) &&
         writePString(folder, ref);
}

int readNestPrefsData(NestDefaults *d, StringPtr folder, short ref) {
  if (!(readBEInt32(&d->timeMin, ref) && readBEInt32(&d->minYield, ref) &&
        readBEInt32(&d->stopYield, ref) && readBEInt32(&d->versionLimit, ref) &&
        readBEInt32(&d->productIndex, ref) && readBEInt32(&d->combiType, ref) &&
        readFileByte(&d->saveWhenDone, ref) && readBEDouble(&d->sectionGap, ref) &&
        readBEInt32(&d->sectionMarks, ref) && readFileByte(&d->multiPass, ref) &&
        readBEDouble(&d->lengthB, ref) && readBEDouble(&d->lengthC, ref) &&
        readPString(folder, ref)))
    return 0;
  // Both results are nonzero, so a caller must compare with 1 and not just test for truth.
  return nestDefaultsValid(d) ? 1 : -1;
}

int writeNestPrefs(void) {
  short vol;
  long dir;
  findPrefsFolder(&vol, &dir, kPrefsFolderUser);
  if (vol == 0 && dir == 0) return 0;
  FSSpec spec;
  OSErr err = FSMakeFSSpec(vol, static_cast<int32_t>(dir), kNestPrefsFileName, &spec);
  // fnfErr is the expected answer for a file that does not exist yet; the spec can then be used to
  // create it.
  if (err != noErr && err != fnfErr) return 0;
  gQuietAlerts++;
  int ok = 0;
  short ref = 0;
  if (err == noErr) {
    /* An existing file is replaced whole or not at all. */
    ok = saveThroughTempFile(kNestPrefsFileName, vol, dir, &ref, false, kBufWrite, writeCurrent);
  } else {
    /* A new file: other results of the create are left to the open; a file not written
       whole is deleted. */
    FSpCreate(&spec, FOUR_CC('z', 'u', 'v', 'e'), FOUR_CC('p', 'r', 'f', 'd'), 0);
    if (openQuiet(vol, dir, &ref, kBufWrite) == noErr) {
      ok = writeCurrent(ref);
      // The close stands first so that it also runs after a failed write, and a failed close makes
      // the whole write fail.
      ok = closeDocFile(ref, vol) && ok;
    }
    if (!ok) deleteQuiet(vol, dir);
  }
  gQuietAlerts--;
  return ok;
}

void readNestPrefs(void) {
  short vol;
  long dir;
  findPrefsFolder(&vol, &dir, kPrefsFolderUser);
  short ref = 0;
  // Any open error, not only a missing file, leads here; the globals still hold the built-in
  // values, and those are written.
  if (openQuiet(vol, dir, &ref, kBufNone) != noErr) {
    writeNestPrefs();
    applyNestDefaultsToNewMarkers();
    return;
  }
  NestDefaults d;
  Str255 folder;
  memset(&d, 0, sizeof d);
  folder[0] = 0;
  gQuietAlerts++;
  const int got = readNestPrefsData(&d, folder, ref);
  closeDocFile(ref, 0);
  gQuietAlerts--;
  if (got == 1) {
    gNestDefaults = d;
    // Copies the length byte and the text only: a folder name of 3 characters moves 4 bytes.
    memcpy(gServerFolder, folder, static_cast<size_t>(folder[0]) + 1);
  } else if (got == 0) {
    deleteQuiet(vol, dir);  /* the next start writes a fresh file */
  } else {
    writeNestPrefs();       /* a value out of range: the built-in values replace it */
  }
  applyNestDefaultsToNewMarkers();
}

void applyNestDefaultsToNewMarkers(void) {
  const NestDefaults &d = gNestDefaults;
  MrkNewDocPrefs &p = gMrkNewDocPrefs;
  p.nestSettings[0] = d.timeMin;
  // These indexes do not follow the file's order: versionLimit is fourth in the file but sits at 1
  // here, and stopYield at 3. They must agree with the accessors below, where index 1 is
  // nestSetting2.
  p.nestSettings[1] = d.versionLimit;
  p.nestSettings[2] = d.productIndex;
  p.nestSettings[3] = d.stopYield;
  p.nestSettings[4] = d.combiType;
  p.nestFlag1 = d.saveWhenDone;
  p.nestDouble1 = d.minYield;
  p.nestSetting6 = d.sectionMarks;
  p.nestFlag4 = d.multiPass;
  p.nestGap = d.sectionGap;
  p.nestDouble2 = d.lengthB;
  p.nestDouble3 = d.lengthC;
}

/* The model's numbered nesting fields under their names; the same order as above. */
int32_t &nestTimeMin(MrkDoc *d) { return d->nestSetting1; }
int32_t &nestVersionLimit(MrkDoc *d) { return d->nestSetting2; }
int32_t &nestProductIndex(MrkDoc *d) { return d->nestSetting3; }
int32_t &nestStopYield(MrkDoc *d) { return d->nestSetting4; }
int32_t &nestCombiType(MrkDoc *d) { return d->nestSetting5; }
uint8_t &nestSaveWhenDone(MrkDoc *d) { return d->nestFlag1; }
// The marker keeps this percentage as a double, although the defaults and the file hold a whole
// number.
double &nestMinYield(MrkDoc *d) { return d->nestDouble1; }
int32_t &nestSectionMarks(MrkDoc *d) { return d->nestSetting6; }
uint8_t &nestMultiPass(MrkDoc *d) { return d->nestFlag4; }
double &nestSectionGap(MrkDoc *d) { return d->nestGap; }
double &nestLengthB(MrkDoc *d) { return d->nestDouble2; }
double &nestLengthC(MrkDoc *d) { return d->nestDouble3; }
