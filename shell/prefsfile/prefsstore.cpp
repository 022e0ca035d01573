/*
 * prefsstore.cpp: finding, reading, migrating and writing the preferences file.
 */
#include "shell/prefsfile/prefsstore.h"

#include <stdlib.h>
#include <string.h>

#include "output/draw/drawglobals.h"
#include "patmodel/sizelists.h"
#include "platform/toolbox/files.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/resources.h"
#include "platform/winsvc/ossvc.h"
#include "services/prefs/articleprefs.h"
#include "services/prefs/startprefs.h"
#include "services/ui/alerts.h"
#include "services/ui/memfail.h"
#include "services/util/numbertext.h"
#include "services/ui/strutils.h"
#include "storage/files/docfiles.h"

// Carries the preference settings between the program's globals and a file on disk. At start,
// built-in defaults are laid into the globals first, then the search opens the first file it can
// among the current and older names, and its record is applied over them. At quit, a new record is
// made from the globals and written. Writing goes through gPrefsH, so a record must be installed
// there before savePrefs or writePrefsFileAt runs. gPrefsFileRefused links a failed read to the
// next write, which first renames the refused file.
int (*gAskPrefsFileHook)(StringPtr name, short *vol, long *dirID) = nullptr;
Boolean gPrefsFileRefused = false;

namespace {

enum { kPrefsNameList = 1003, kPrefsName = 5, kOldName12 = 12, kOldName15 = 15, kOldName16 = 16 };
enum { kNoPrefsAlert = 508, kDamagedPrefsMsg = 42 };

/* The code of a failed write: the file layer's last code, else an I/O error. */
OSErr failCode(void) {
  // A write can fail without the file layer having recorded a code; ioErr then keeps the caller
  // from taking the failure for success.
  if (gLastFileErr) return static_cast<OSErr>(gLastFileErr);
  return ioErr;
}

int writeRecord(short ref) { return writePrefsData(ref); }

/* Opens name in the folder quietly; the platform code (0 when open). */
OSErr openQuiet(ConstStringPtr name, short vol, long dirID, short *ref) {
  // Volume 0 with folder 0 means that no folder was found. Answering fnfErr lets the search go on
  // to its next place.
  if (vol == 0 && dirID == 0) return fnfErr;
  gQuietFileErrors++;
  OSErr err = static_cast<OSErr>(openDocFile(name, vol, dirID, ref, kOpenReadWrite3, kBufNone));
  gQuietFileErrors--;
  return err;
}

/* The refused file keeps its contents under "<name> (unreadable)", replacing an older copy. */
void moveRefusedAside(ConstStringPtr name, short vol, long dirID) {
  Str255 aside;
  static const char kSuffix[] = " (unreadable)";
  int n = name[0];
  int s = static_cast<int>(sizeof kSuffix) - 1;
  // The suffix takes 13 characters and a Pascal string holds at most 255, so a name of 250
  // characters is cut to 242 before the suffix is added.
  if (n + s > 255) n = 255 - s;
  memcpy(aside + 1, name + 1, static_cast<size_t>(n));
  memcpy(aside + 1 + n, kSuffix, static_cast<size_t>(s));
  aside[0] = static_cast<unsigned char>(n + s);
  FSSpec old, target;
  // The older copy goes first because a rename needs its new name to be free.
  if (FSMakeFSSpec(vol, static_cast<int32_t>(dirID), aside, &old) == noErr) FSpDelete(&old);
  if (FSMakeFSSpec(vol, static_cast<int32_t>(dirID), name, &target) == noErr)
    FSpRename(&target, aside);
}

}  // namespace

Boolean hasFolderLookup(void) { return true; }

void findPrefsFolder(short *vol, long *dirID, int which) {
  // The lookups fill 16-bit and 32-bit integers, so the results pass through locals of those
  // widths. Both start at 0, the pair callers test for as "no folder".
  int16_t v = 0;
  int32_t d = 0;
  if (which == kPrefsFolderUser) {
    getAppDataFolder(&v, &d);
  } else {
    char path[1024];
    if (!hasFolderLookup() || FindPrefsFolder(path, sizeof path, &v, &d) != noErr) {
      v = 0;
      d = 0;
      GetDefaultVolDir(&v, &d);
    }
  }
  *vol = v;
  *dirID = d;
}

OSErr writePrefsFileAt(ConstStringPtr name, short vol, long dirID) {
  FSSpec spec;
  OSErr err = FSMakeFSSpec(vol, static_cast<int32_t>(dirID), name, &spec);
  // fnfErr is no failure here: the folder exists and the spec can be used to create the file.
  if (err != noErr && err != fnfErr) return err;
  if (gPrefsFileRefused) {
    moveRefusedAside(name, vol, dirID);
    gPrefsFileRefused = false;
  }
  // Creating the file doubles as the test for an existing one: dupFNErr sends the write through
  // the temporary file, noErr means that an empty file now stands under the name.
  err = FSpCreate(&spec, FOUR_CC('d', 'a', 'v', 'u'), FOUR_CC('p', 'r', 'f', 'd'), 0);
  gQuietAlerts++;
  if (err == dupFNErr) {
    /* An existing file is replaced only once the new one is complete. */
    short ref = 0;
    int ok = saveThroughTempFile(name, vol, dirID, &ref, false, kBufWrite, writeRecord);
    gQuietAlerts--;
    return ok ? static_cast<OSErr>(noErr) : failCode();
  }
  if (err != noErr) {
    gQuietAlerts--;
    return err;
  }
  short ref = 0;
  gQuietFileErrors++;
  OSErr openErr =
      static_cast<OSErr>(openDocFile(name, vol, dirID, &ref, kOpenReadWrite3, kBufWrite));
  gQuietFileErrors--;
  int ok = openErr == noErr && writePrefsData(ref);
  // The close stands before "&& ok" so that it runs even after a failed write, and a failed close
  // makes the whole write fail.
  if (openErr == noErr) ok = closeDocFile(ref, vol) && ok;
  if (!ok) {
    gQuietDeleteErrors++;
    // Only a file created by this call gets here, so deleting the partial one loses no earlier
    // settings.
    deleteDocFile(name, vol, dirID);
    gQuietDeleteErrors--;
  }
  gQuietAlerts--;
  return ok ? static_cast<OSErr>(noErr) : failCode();
}

void savePrefs(void) {
  if (!gPrefsH) return;
  Str255 name;
  GetIndString(name, kPrefsNameList, kPrefsName);
  short vol;
  long dirID;
  findPrefsFolder(&vol, &dirID, kPrefsFolderUser);
  if (vol == 0 && dirID == 0) return;
  writePrefsFileAt(name, vol, dirID);
}

// The record is made from the globals as they stand, which during start-up are the defaults.
// Without a folder nothing is written, but the record is still freed.
void writeFreshPrefs(ConstStringPtr name, short vol, long dirID) {
  setPrefsH(makePrefsRec());
  if (!gPrefsH) return;
  if (vol != 0 || dirID != 0) writePrefsFileAt(name, vol, dirID);
  disposePrefsRec();
}

// Returns a record that the caller must install, apply and dispose, or nil when the globals are to
// stay as they are. Nil covers a cancelled choice, a refused file and the case where a fresh file
// was written instead.
PrefsHandle readPrefsFile(void) {
  Str255 name5, name12, name15, name16;
  GetIndString(name5, kPrefsNameList, kPrefsName);
  GetIndString(name12, kPrefsNameList, kOldName12);
  GetIndString(name15, kPrefsNameList, kOldName15);
  GetIndString(name16, kPrefsNameList, kOldName16);
  short uVol, fVol = 0;
  long uDir, fDir = 0;
  bool haveFallback = false;
  findPrefsFolder(&uVol, &uDir, kPrefsFolderUser);
  short ref = 0;
  bool toMove = false;
  OSErr err = openQuiet(name5, uVol, uDir, &ref);
  if (err != noErr) {
    ConstStringPtr older[2] = {name12, name15};
    for (ConstStringPtr n : older) {
      err = openQuiet(n, uVol, uDir, &ref);
      // Only a missing file leads to the fallback folder; another error, such as a locked file,
      // moves straight on to the next name. The fallback folder is looked up once, at its first
      // use.
      if (err == fnfErr) {
        if (!haveFallback) {
          findPrefsFolder(&fVol, &fDir, kPrefsFolderFallback);
          haveFallback = true;
        }
        err = openQuiet(n, fVol, fDir, &ref);
      }
      if (err == noErr) break;
    }
    // Name 16 is tried last and in the user folder alone.
    if (err != noErr) err = openQuiet(name16, uVol, uDir, &ref);
    if (err == noErr) toMove = true;
  }
  if (err != noErr) {
    short item = showAlertKind(kNoPrefsAlert, 1);
    if (item == 2) {
      Str255 picked;
      short pVol = 0;
      long pDir = 0;
      // Cancelling leaves without writing a fresh file, whereas an answer other than 2, or a
      // picked file that does not open, goes on to writeFreshPrefs.
      if (!gAskPrefsFileHook || !gAskPrefsFileHook(picked, &pVol, &pDir)) return nullptr;
      err = openQuiet(picked, pVol, pDir, &ref);
      if (err == noErr) toMove = true;
    }
  }
  if (err != noErr) {
    writeFreshPrefs(name5, uVol, uDir);
    return nullptr;
  }
  int refused = 0;
  PrefsHandle h = readPrefsData(ref, &refused);
  closeDocFile(ref, 0);
  if (!h) {
    if (refused) {
      /* The settings stay; the next write keeps the unreadable file aside. */
      gPrefsFileRefused = !toMove;
      static const unsigned char kEmpty[] = {0};
      errorMessage(kDamagedPrefsMsg, kEmpty);
    }
    return nullptr;
  }
  if (toMove) {
    // savePrefs writes whatever gPrefsH holds, so the record is lent to it and then taken back for
    // the caller.
    setPrefsH(h);
    savePrefs();
    setPrefsH(nullptr);
  }
  return h;
}

namespace {

enum { kFontList = 1010, kArticleEntry = 4, kFirstDeviceEntry = 17 };

/* A font number of string list 1010 when the entry is a number; the built-in value otherwise. */
void fontFromList(short entry, int32_t *font) {
  // An empty or non-numeric entry leaves *font untouched, so the caller's value serves as the
  // default.
  Str255 text;
  GetIndString(text, kFontList, entry);
  if (text[0] == 0 || !isRealText(text)) return;
  char c[256];
  pStrToCStr(text, c);
  *font = static_cast<int32_t>(strtol(c, nullptr, 10));
}

void setCStr(char **dst, const char *src) {
  // The copy is made before the old text is freed, so a failed allocation leaves the setting with
  // its former text.
  char *copy = newCStrCopy(src);
  if (allocFailed(copy)) return;
  if (*dst) DisposePtr(*dst);
  *dst = copy;
}

}  // namespace

void loadDesignPrefsAtStart(void) {
  Str255 text;
  GetIndString(text, kPrefsNameList, kArticleEntry);
  char *article = newCStrFromPStr(text);
  if (!allocFailed(article)) {
    if (gDefArticleText) DisposePtr(gDefArticleText);
    gDefArticleText = article;
  }
  // fontFromList stores 32 bits and gLabelFont is narrower, so the value goes through a local that
  // starts with the present font.
  int32_t labelFont = gLabelFont;
  fontFromList(1, &labelFont);
  gLabelFont = static_cast<short>(labelFont);
  fontFromList(2, &gScreenFont);
  setCStr(&gXchText20, "/");
  setCStr(&gXchText23, "C,H");
  setCStr(&gXchText28, "D");

  static const char *const kFirstList[] = {"XS", "S", "M", "L", "XL"};
  gDefSizeCount1 = 5;
  // Base sizes count from 0, so 2 selects "M" in the first list.
  gDefBaseSize1 = 2;
  gDefSizeCount2 = 1;
  gDefBaseSize2 = 0;
  // Slots past the counts get an empty string too, so they hold text of their own if a list grows
  // later.
  for (int i = 0; i < kMaxPrefSizes; i++) {
    setCStr(&gDefSizeNames1[i], i < 5 ? kFirstList[i] : "");
    gDefSizeFlags1[i] = 1;
    setCStr(&gDefSizeNames2[i], i == 0 ? "1" : "");
    gDefSizeFlags2[i] = 1;
  }

  // An array that is already there is reused; only its first entry is filled in again.
  if (!gPlotConfigs) {
    gPlotConfigs = reinterpret_cast<PlotDeviceRec *>(
        NewPtrClear(static_cast<Size>(kMaxPlotDevices * sizeof(PlotDeviceRec))));
    if (allocFailed(gPlotConfigs)) return;
  }
  gPlotConfigCount = 1;
  gPlotConfigDefault = 0;
  PlotDeviceRec &d = gPlotConfigs[0];
  d.devWidth = gDevPageWidth;
  d.devLength = gDevPageLength;
  d.devUnitScale = 1.0;
  d.devType = gDevType;
  d.devDashLength = gDevRealParam1;
  d.devDashGap = gDevRealParam2;
  d.devPenTool = gDevIntParam1;
  d.devCutTool = gDevIntParam2;
  copyPStr(gDevFileSuffix, d.devFileSuffix);
  d.devFilePerPage = gDevOption84;
  d.devStrokeText = gDevOption81;
  d.devDashAllowed = gDevOption96;
  d.devUseNamedFile = 0;
  d.devOutFolder[0] = 0;
  GetIndString(d.devName, kPrefsNameList, kFirstDeviceEntry);

  // This must come after all the defaults: the file's values overwrite them, and a field that an
  // older file lacks takes its global's value.
  PrefsHandle h = readPrefsFile();
  if (h) {
    setPrefsH(h);
    applyPrefsRec();
    disposePrefsRec();
  } else {
    gWindowTextStyle.tsFont = static_cast<short>(gScreenFont);
    gWindowTextStyle.tsSize = static_cast<short>(gLabelSizeLarge);
  }
}

void saveDesignPrefsAtQuit(void) {
  // gPrefsH is nil when memory is short, and the file on disk is then left as it was.
  setPrefsH(makePrefsRec());
  if (!gPrefsH) return;
  savePrefs();
  disposePrefsRec();
}

void installDesignPrefs(void) {
  gLoadPrefsAtStartHook = loadDesignPrefsAtStart;
  gSavePrefsAtQuitHook = saveDesignPrefsAtQuit;
}
