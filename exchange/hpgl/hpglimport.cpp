/*
 * hpglimport.cpp: the HP-GL import and its options dialog (see hpglimport.h).
 */
#include "exchange/hpgl/hpglimport.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <new>

#include "exchange/hpgl/plotcleanup.h"
#include "exchange/hpgl/plotreader.h"
#include "exchange/hpgl/plotrec.h"
#include "geometry/ringedit.h"
#include "patmodel/annot.h"
#include "patmodel/current.h"
#include "patmodel/joinopen.h"
#include "patmodel/objkinds.h"
#include "patmodel/patattrs.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/resources.h"
#include "services/ui/alerts.h"
#include "services/ui/beeps.h"
#include "services/ui/dialogitems.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/memfail.h"
#include "services/util/program.h"
#include "shell/help/help.h"
#include "shell/views/zoom.h"
#include "shell/windows/docwindows.h"
#include "storage/files/fileerrors.h"

// Turns an HP-GL plot into the patterns of a new document and runs the dialog that sets how this
// is done. An accepted dialog stores its choices in gHpglOptions, which later imports read.
// readHpglIntoNewDoc reads the file into a record, checks its size, opens a window and lets
// plotRecToPatterns make the patterns and clean them up in a fixed order. gHpglLastRead keeps the
// counts of the latest read, and problems are reported to the user by message.
HpglOptions gHpglOptions = {1, 1, 1, 1, kHpglUnitsStandard, 400, 1016, 400.0};
uint8_t gHpglOptionsAccepted = 0;
HpglReadInfo gHpglLastRead = {};

namespace {

// 400 units to the centimetre make one unit 0.025 mm, the standard HP-GL plotter unit.
constexpr double kStandardUnitsPerCm = 400.0;
constexpr double kMergeTolSq = kHpglCleanupTolSq;
const short kUnitItems[3] = {kHpglItemStandard, kHpglItemPerCm, kHpglItemPerInch};

/* The file layer's message for a plot that could not be opened, by the reason the host gave. */
void reportOpenFailure(const char *path, int err) {
  // Reasons not singled out below, ENOENT among them, are reported as a file not found.
  short n = kErrFileNotFound;
  if (err == EACCES || err == EPERM) n = kErrFileLocked;
  else if (err == EISDIR || err == EIO) n = kErrReadFailed;
  else if (err == EBUSY) n = kErrFileBusy;
  /* The message shows the file's name (its last component), whatever the path's length. */
  const char *leaf = strrchr(path, '/');
  // "/tmp/a.plt" gives "a.plt"; a path without a slash is used whole.
  leaf = leaf ? leaf + 1 : path;
  Str255 param;
  size_t len = strlen(leaf);
  // A Pascal string keeps its length in one byte, so a longer name is cut at 255 bytes.
  if (len > 255) len = 255;
  param[0] = (unsigned char)len;
  memcpy(param + 1, leaf, len);
  fileErrorMessage(n, param);
}

// The result replaces the outline pointer, so a vertex pointer taken before this call must not be
// used after it.
void mergeNearVerticesOf(PatRec **pat) {
  if ((*pat)->outline) (*pat)->outline = removeCoincidentVerticesTol((*pat)->outline, kMergeTolSq);
}

void mergeNearVerticesAll(void) {
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next)
    if (!((*p)->attrs & kAttrLinkedCopy)) mergeNearVerticesOf(p);
}

/* Every pattern and annotation of the current document out of selection 1. */
void deselectDocument(void) {
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) deselectPat(p, 1);
  if ((*gCurPatDoc)->objLists)
    for (AnnotRec *a = (*(*gCurPatDoc)->objLists)->annots; a; a = nextAnnot(a)) deselectAnnot(a, 1);
}

}  // namespace

/* ---- Options dialog ---- */

short hpglOptionsDialogId(void) {
  // The template check and the dialog run both take the id from here, so the one checked is the
  // one opened.
  return gProgram == kProgramMarker ? kHpglOptionsDialogMarker : kHpglOptionsDialogDesign;
}

// Both unit fields are filled whichever unit is chosen, so switching the radio button shows the
// number last accepted for that unit.
void setupHpglOptionsDlg(DialogPtr dialog) {
  setCtlItemValue(dialog, kHpglItemNotches, gHpglOptions.notches ? 1 : 0);
  setCtlItemValue(dialog, kHpglItemCurves, gHpglOptions.curves ? 1 : 0);
  setCtlItemValue(dialog, kHpglItemInner, gHpglOptions.innerPats ? 1 : 0);
  setCtlItemValue(dialog, kHpglItemTexts, gHpglOptions.texts ? 1 : 0);
  const short on = gHpglOptions.unitChoice == kHpglUnitsPerCm    ? kHpglItemPerCm
                   : gHpglOptions.unitChoice == kHpglUnitsPerInch ? kHpglItemPerInch
                                                                  : kHpglItemStandard;
  setRadioGroup(dialog, on, 3, kUnitItems);
  setItemLong(dialog, kHpglItemPerCmText, gHpglOptions.perCm);
  setItemLong(dialog, kHpglItemPerInchText, gHpglOptions.perInch);
}

int readHpglOptionsDlg(DialogPtr dialog) {
  // Changes are gathered in a copy, so a number that cannot be read leaves the options in force
  // untouched.
  HpglOptions o = gHpglOptions;
  if (isCtlItemOn(dialog, kHpglItemPerCm) || isCtlItemOn(dialog, kHpglItemPerInch)) {
    const bool perCm = isCtlItemOn(dialog, kHpglItemPerCm);
    const short item = perCm ? kHpglItemPerCmText : kHpglItemPerInchText;
    long v = 0;
    // Only the field of the chosen unit is read; the other keeps its earlier value, whatever was
    // typed there.
    if (!getItemLong(dialog, item, nullptr, false, false, &v)) {
      if (gProgram != kProgramMarker) beepWithMessage(kHpglBeepBadUnits);
      // Selects the whole text for retyping; the 0 returned keeps the dialog open.
      SelectDialogItemText(dialog, item, 0, 32767);
      return 0;
    }
    if (perCm) {
      o.unitChoice = kHpglUnitsPerCm;
      o.perCm = v;
      o.unitsPerCm = (double)v;
    } else {
      o.unitChoice = kHpglUnitsPerInch;
      o.perInch = v;
      // Units per inch are brought to units per centimetre: 1016 / 2.54 = 400, the standard scale.
      o.unitsPerCm = (double)v / 2.54;
    }
  } else {
    o.unitChoice = kHpglUnitsStandard;
    o.unitsPerCm = kStandardUnitsPerCm;
  }
  o.notches = isCtlItemOn(dialog, kHpglItemNotches) ? 1 : 0;
  o.innerPats = isCtlItemOn(dialog, kHpglItemInner) ? 1 : 0;
  o.curves = isCtlItemOn(dialog, kHpglItemCurves) ? 1 : 0;
  o.texts = isCtlItemOn(dialog, kHpglItemTexts) ? 1 : 0;
  gHpglOptions = o;
  gHpglUnitsPerCm = o.unitsPerCm;
  return 1;
}

void hpglOptionsDlgProc(DialogPtr dialog) {
  setupHpglOptionsDlg(dialog);
  SetDialogItemProc(dialog, kHpglItemHLine, bottomLineItemProc);
  SetDialogItemProc(dialog, kHpglItemVLine, grayLeftLineItemProc);
  showDialogWindow(dialog);
  /* OK is the default button: Return chooses it, and it is shown so once the dialog is up. */
  outlineDefaultButton(dialog);
  for (;;) {
    short item = 0;
    ModalDialog(dialogFilter, &item);
    if (item == kHpglItemOK) {
      // OK with an unreadable number does not leave the loop; the accepted flag is set only after
      // the options were stored.
      if (readHpglOptionsDlg(dialog)) {
        gHpglOptionsAccepted = 1;
        return;
      }
    } else if (item == kHpglItemCancel || item == 0) {
      return;
    } else if (item >= kHpglItemStandard && item <= kHpglItemPerInch) {
      // The range test needs the three unit items to be numbered in a row, from kHpglItemStandard
      // to kHpglItemPerInch.
      setRadioGroup(dialog, item, 3, kUnitItems);
    }
    /* The option boxes: the dialog manager switches a clicked box itself. */
  }
}

int hpglOptionsTemplateFound(void) {
  if (GetResource(FOUR_CC('D', 'L', 'O', 'G'), hpglOptionsDialogId())) return 1;
  internalMessageC("The HP-GL import options dialog is missing from the resource file.");
  return 0;
}

int runHpglOptionsDialog(void) {
  // The dialog procedure returns nothing, so its outcome travels in this flag. Clearing it first
  // makes Cancel or a missing template answer 0, even after an earlier OK.
  gHpglOptionsAccepted = 0;
  /* A resource file without the template (an older or damaged one) refuses the import with a
     message instead of stopping the program. */
  if (!hpglOptionsTemplateFound()) return 0;
  runModalDialog(hpglOptionsDialogId(), hpglOptionsDlgProc);
  return gHpglOptionsAccepted;
}

/* ---- The import ---- */

int makePatFromPolyline(const HpglPolyline *polyline) {
  // A single point makes no pattern and is skipped.
  if (!gCurPatDoc || !polyline || polyline->count < 2) return 0;
  if (!makePatFromPoints(gCurPatDoc, polyline->count, polyline->points, polyline->open ? 1 : 0))
    return 0;
  // The first pattern of the list is taken to be the one just made, so makePatFromPoints must put
  // new patterns at the head.
  PatRec **pat = (*gCurPatDoc)->firstPat;
  assureCcwise(pat);
  mergeNearVerticesOf(pat);
  // The direction is assured again because merging may have dropped vertices from the outline.
  assureCcwise(pat);
  updatePatAfterEdit(pat);
  deselectPat(pat, 1);
  return 1;
}

// Counts all strokes and points before anything is made; a plot exactly at both limits still
// passes.
int plotFitsImport(const HpglPlotRec *record) {
  long points = 0;
  for (int32_t i = 0; i < record->polylineCount; i++) points += record->polylines[i].count;
  if (record->polylineCount <= kHpglMaxPatterns && points <= kHpglMaxOutlinePoints) return 1;
  char text[240];
  snprintf(text, sizeof text,
           "read HPGL - the plot is too large: %ld strokes of %ld points; an import takes at most %ld strokes "
           "and %ld points",
           (long)record->polylineCount, points, (long)kHpglMaxPatterns, (long)kHpglMaxOutlinePoints);
  internalMessageC(text);
  return 0;
}

// Works on gCurPatDoc, which the caller must have set to the document meant to receive the
// patterns. The result is 1 as soon as one polyline became a pattern. The clean-up steps build on
// one another, so their order matters.
int plotRecToPatterns(const HpglPlotRec *record) {
  if (!gCurPatDoc || !record) return 0;
  gHpglUnitsPerCm = gHpglOptions.unitsPerCm;
  // Checked here too for callers that bring a record directly, without readIntoNewDoc.
  if (!plotFitsImport(record)) return 0;
  int made = 0;
  for (int32_t i = 0; i < record->polylineCount; i++)
    if (makePatFromPolyline(&record->polylines[i])) made = 1;
  // Spikes and marks are turned into notches while the outlines are still as plotted, before
  // smoothing works on them.
  if (gHpglOptions.notches) {
    convertSpikesToNotches();
    convertMarkPatsToNotches();
  }
  markFramePats();
  if (gHpglOptions.innerPats) linkInnerPats(0);
  if (gHpglOptions.curves) smoothAllPats();
  if (gHpglOptions.notches) convertEndStubsAll();
  if (made) {
    int changed = 0;
    // Joining brings stroke ends together, which can leave vertices almost on top of each other,
    // so the merge runs again over the document.
    if (joinOpenPats(kJoinOpenTolSq, 0, &changed)) mergeNearVerticesAll();
  }
  // Repeated because joining may have changed which outlines there are since the first marking.
  markFramePats();
  if (gHpglOptions.texts) {
    // Labels that did not become annotations count as dropped: 12 read and 9 made give 3.
    gHpglLastRead.labelsDropped = gHpglLastRead.labelsRead - labelsToAnnots(record);
    attachAnnotsToPats(gCurPatDoc);
  }
  // Done after the last change to the outlines, so that no info block or region describes an
  // earlier shape.
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
    disposePatInfoBlock(p);
    makePatRgn(p);
  }
  deselectDocument();
  return made;
}

// Only reports: the import goes on with what was read, and a plot with both kinds of damage gives
// both messages.
void reportHpglReadDamage(const HpglPlotRec *rec) {
  char text[200];
  if (rec->truncated)
    internalMessageC("read HPGL - the plot is damaged: the file ends inside a command; what came before was read");
  if (rec->peErrors > 0) {
    snprintf(text, sizeof text, "read HPGL - the plot is damaged: %ld errors in PE data; the drawing is incomplete",
             rec->peErrors);
    internalMessageC(text);
  }
}

namespace {

/* The read and its patterns; may throw std::bad_alloc from the clean-up's working lists. */
int readIntoNewDoc(const char *path, HpglPlotRec **recOut) {
  int status = kHpglReadOK;
  // Cleared so that an old error is not taken for the reason this file could not be opened.
  errno = 0;
  // The record is handed to the caller at once, so that readHpglIntoNewDoc can dispose of it on
  // every way out, a thrown bad_alloc included.
  HpglPlotRec *rec = readPlotFile(path, &status);
  *recOut = rec;
  // Saved before other calls can overwrite errno.
  const int err = errno;
  if (status == kHpglReadCannotOpen) {
    reportOpenFailure(path, err);
    return 0;
  }
  // Without a record the status tells a fatal error in the plot from one that is too large;
  // anything else is reported as a failed allocation.
  if (!rec) {
    char text[200];
    if (status == kHpglReadFatal) {
      snprintf(text, sizeof text, "read HPGL - the plot is damaged: %s", hpglLastFatalMessage());
      internalMessageC(text);
    } else if (status == kHpglReadTooLarge) {
      snprintf(text, sizeof text,
               "read HPGL - the plot is too large: it makes more than %ld points or %ld labels",
               (long)kHpglMaxPlotPoints, (long)kHpglMaxPlotLabels);
      internalMessageC(text);
    } else {
      allocFailed(nullptr);
    }
    return 0;
  }
  gHpglLastRead.labelsRead = rec->labelCount;
  // All labels count as dropped until plotRecToPatterns makes annotations of them; with the texts
  // option off this figure stands.
  gHpglLastRead.labelsDropped = rec->labelCount;
  gHpglLastRead.peErrors = rec->peErrors;
  gHpglLastRead.truncated = rec->truncated;
  gHpglLastRead.polylines = rec->polylineCount;
  reportHpglReadDamage(rec);
  // Refused before the window is opened, so a plot that is too large leaves no empty document
  // behind.
  if (!plotFitsImport(rec)) return 0;
  int made = 0;
  // plotRecToPatterns fills the current document, so the new window's document must be current by
  // then. A plot without polylines gives the message and a result of 0, and the new window stays
  // open.
  if (newUntitledPWindow()) {
    setPageSize(gCurPatDoc, 500, 500);
    if (rec->polylineCount == 0)
      internalMessageC("read HPGL - no patterns found");
    else
      made = plotRecToPatterns(rec);
  }
  return made;
}

}  // namespace

int readHpglIntoNewDoc(const char *path) {
  gHpglUnitsPerCm = gHpglOptions.unitsPerCm;
  // Emptied first, so that a failed read does not show the counts of the one before.
  gHpglLastRead = HpglReadInfo{};
  HpglPlotRec *rec = nullptr;
  // Remembered so that running out of memory closes only a window opened by this import, not the
  // one the user already had.
  WindowPtr before = gCurPatWindow;
  int made = 0;
  try {
    made = readIntoNewDoc(path, &rec);
  } catch (const std::bad_alloc &) {
    /* Memory ran out part way: the half-made document goes, and the plot is refused as a
       damaged one. */
    if (gCurPatWindow && gCurPatWindow != before) disposePWindow(gCurPatWindow);
    internalMessageC("read HPGL - the plot is damaged: there is not enough memory to read it");
    made = 0;
  }
  // Reached after success, refusal and lack of memory alike; rec is nil when no record was made.
  disposePlotRec(rec);
  return made;
}
