/*
 * dxfcmds.cpp: the DXF import and export commands (see dxfcmds.h).
 */
#include "storage/commands/dxfcmds.h"

#include <ctype.h>
#include <string.h>

#include "patmodel/current.h"
#include "patmodel/docfileinfo.h"
#include "patmodel/garment.h"
#include "patmodel/modelhooks.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/files.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/pstrings.h"
#include "services/menubar/cmdtrace.h"
#include "services/prefs/prefsglobals.h"
#include "services/ui/dialogitems.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/memfail.h"
#include "services/ui/osdialogs.h"
#include "services/ui/questions.h"
#include "storage/commands/filedialogs.h"
#include "storage/files/docfiles.h"
#include "storage/files/fileerrors.h"

int32_t gDxfExportMode = 3;
uint8_t gDxfCutLineBoundary = 0;
uint8_t gDxfCutLineInternal = 0;
uint8_t gDxfRulTable = 0;
uint8_t gDxfGradedNest = 0;
uint8_t gDxfPerSizeFiles = 0;

namespace {

/* Set when dialog 454 was confirmed. */
uint8_t gDxfDialogOK = 0;

enum { kItemGroupFrame = 4, kItemOptionB = 10, kItemOptionBNote = 11, kItemOptionA = 12 };
const short kaFormatItems[3] = {6, 7, 8};

/* ---- The hooks' defaults: no exchange module is linked ---- */

/* Each records its call and refuses: the programs install the exchange module's routines at
   start-up, so these answer only where no program did (a tool or test of this layer alone). */
int noReader(Ptr text, long, ConstStringPtr, short, long, Boolean first) {
  DisposePtr(text);
  traceCmd("readDxfData", first, 0, 0, 0);
  return 0;
}
void noAfterFile(void) { traceCmd("afterDxfFile", 0, 0, 0, 0); }
void noFinish(short, long) { traceCmd("finishDxfImport", 0, 0, 0, 0); }
void noEnd(void) { traceCmd("endDxfImport", 0, 0, 0, 0); }
int noSizes(void) {
  traceCmd("chooseDxfSizes", 0, 0, 0, 0);
  return 0;
}
int noWriter(short, ConstStringPtr, short, long) {
  traceCmd("writeDxfGarment", 0, 0, 0, 0);
  return 0;
}
void redrawCurrent(void) { gDocChangedHook(); }
void noEmptyReport(void) { traceCmd("reportEmptyGarment", 0, 0, 0, 0); }

constexpr DxfHooks kDefaultHooks = {noReader, noAfterFile, noFinish, noEnd, noSizes, noWriter,
                                    redrawCurrent, noEmptyReport};

/* name without a final suffix of four characters (".GAR", ".DXF", any case). */
void stripSuffix(StringPtr name, const char *zSuffix) {
  const int n = (int)strlen(zSuffix);
  if (name[0] < n) return;
  for (int i = 0; i < n; i++)
    if (toupper(name[name[0] - n + 1 + i]) != toupper((unsigned char)zSuffix[i])) return;
  name[0] = (unsigned char)(name[0] - n);
}

void dimOptionB(DialogPtr dialog, Boolean dim) {
  enableCtlItem(dialog, kItemOptionB, !dim);
  enableCtlItem(dialog, kItemOptionBNote, !dim);
}

}  // namespace

DxfHooks gDxfHooks = kDefaultHooks;

void finishDxfImportRun(short vol, long dirID) {
  gDxfHooks.finishDxfImport(vol, dirID);
  gDxfHooks.redrawAndFit();
  gDxfHooks.endDxfImport();
}

void resetDxfHooks(void) { gDxfHooks = kDefaultHooks; }

int isDxfFileName(ConstStringPtr name) {
  if (name[0] < 4) return 0;
  const unsigned char *e = name + name[0] - 3;
  return e[0] == '.' && toupper(e[1]) == 'D' && toupper(e[2]) == 'X' && toupper(e[3]) == 'F';
}

int importDxfFile(ConstStringPtr name, short vol, long dirID, Boolean first) {
  short ref = 0;
  if (openDocFile(name, vol, dirID, &ref, kOpenRead, kBufNone) != 1) return 0;
  long size = 0;
  Ptr text = readWholeDocFile(ref, &size);
  closeDocFile(ref, vol);
  if (!text) return 0;
  return gDxfHooks.readDxfData(text, size, name, vol, dirID, first);
}

long importDxfFileCmd(void) {
  traceCmd("importDxfFileCmd", 0, 0, 0, 0);
  /* No document needs to be open: the import makes its garment and window. */
  Str255 name;
  short vol = 0;
  long dirID = 0;
  if (!askOpenFileName(kFileKindDxf, name, &vol, &dirID)) return 0;
  if (!importDxfFile(name, vol, dirID, 1)) {
    reportMemFailure(0);
    return 0;
  }
  finishDxfImportRun(vol, dirID);
  return 1;
}

long importDxfFolder(short vol, long dirID) {
  startBusyCursor();
  int seen = 0, taken = 0;
  CatInfo info;
  for (int16_t i = 1; i > 0 && GetCatInfoByIndex(vol, (int32_t)dirID, i, &info) == noErr; i++) {
    if (!(info.attributes & kioFlAttribDirMask) && isDxfFileName(info.name)) {
      if (importDxfFile(info.name, vol, dirID, seen == 0)) {
        taken++;
        gDxfHooks.afterDxfFile();
      }
      seen++;
    }
    animateBusyCursor();
  }
  useArrowCursor();
  if (seen == 0) return 0;
  if (taken == 0) {
    reportMemFailure(0);
    return 0;
  }
  finishDxfImportRun(vol, dirID);
  return 1;
}

long importDxfBatchCmd(void) {
  traceCmd("importDxfBatchCmd", 0, 0, 0, 0);
  Str255 path;
  short vol = 0;
  long dirID = 0;
  if (!askFileOrFolder(path, &vol, &dirID, 0)) return 0;
  return importDxfFolder(vol, dirID);
}

/* ---- Export ---- */

void drawDxfExportGroup(DialogPtr dialog) {
  /* The frame is drawn in the dialog, whatever port is current (the pattern window's, when
     the dialog has just opened). */
  GrafPtr saved;
  GetPort(&saved);
  SetPortWindowPort(dialog);
  PenState ps;
  GetPenState(&ps);
  PenNormal();
  short type = 0;
  Handle h = nullptr;
  Rect box;
  GetDialogItem(dialog, kItemGroupFrame, &type, &h, &box);
  FrameRect(&box);
  SetPenState(&ps);
  SetPort(saved);
  dimOptionB(dialog, isCtlItemOn(dialog, kItemOptionA));
}

Boolean dxfExportFilter(DialogPtr dialog, EventRecord *event, short *itemHit) {
  if (event->what == updateEvt || event->what == activateEvt) drawDxfExportGroup(dialog);
  return dialogKeyFilter(dialog, event, itemHit);
}

void dxfExportDialogProc(DialogPtr dialog) {
  if (gDxfExportMode < 1 || gDxfExportMode > 3) gDxfExportMode = 3;
  setRadioGroup(dialog, kaFormatItems[gDxfExportMode - 1], 3, kaFormatItems);
  if (gDxfCutLineBoundary) gDxfCutLineInternal = 0;
  setCtlItemValue(dialog, kItemOptionA, gDxfCutLineBoundary);
  setCtlItemValue(dialog, kItemOptionB, gDxfCutLineInternal);
  showDialogWindow(dialog);
  outlineDefaultButton(dialog);
  drawDxfExportGroup(dialog);
  gDxfDialogOK = 0;
  for (;;) {
    short item = 0;
    ModalDialog(dxfExportFilter, &item);
    switch (item) {
      case 1: {
        const short on = getRadioGroupItem(dialog, 3, kaFormatItems);
        gDxfExportMode = on == 7 ? 2 : on == 8 ? 3 : 1;
        gDxfCutLineInternal = isCtlItemOn(dialog, kItemOptionB) ? 1 : 0;
        gDxfCutLineBoundary = isCtlItemOn(dialog, kItemOptionA) ? 1 : 0;
        if (gDxfCutLineBoundary) gDxfCutLineInternal = 0;
        gDxfDialogOK = 1;
        return;
      }
      case 0:
      case 2: return;
      case 6:
      case 7:
      case 8: setRadioGroup(dialog, item, 3, kaFormatItems); break;
      /* The dialog manager has switched a clicked box already. */
      case kItemOptionB:
        /* Cut lines on their own layer mean nothing when only cut lines are written. */
        if (isCtlItemOn(dialog, kItemOptionA)) setCtlItemValue(dialog, kItemOptionB, 0);
        break;
      case kItemOptionA: {
        const Boolean on = isCtlItemOn(dialog, kItemOptionA);
        if (isCtlItemOn(dialog, kItemOptionB)) setCtlItemValue(dialog, kItemOptionB, 0);
        dimOptionB(dialog, on);
        break;
      }
      default: break;
    }
  }
}

long exportDxfFile(void) {
  GarmentRec **g = gCurGarment;
  if (!g || (*g)->articleCount <= 0) {
    /* Nothing to write: no name is asked and no file made, but the user learns why. */
    gDxfHooks.reportEmptyGarment();
    return 0;
  }
  Str255 name;
  memcpy(name, (*g)->fileInfo.name, (size_t)(*g)->fileInfo.name[0] + 1);
  stripSuffix(name, ".GAR");
  if (name[0] > 251) name[0] = 251;
  memcpy(name + name[0] + 1, ".DXF", 4);
  name[0] = (unsigned char)(name[0] + 4);
  short vol = 0;
  long dirID = 0;
  if (!askSaveFileName(kFileKindDxf, name, &vol, &dirID)) return 0;
  const bool ownFiles = gXchCheck14 || gDxfPerSizeFiles;
  short ref = 0;
  /* The one file is written as a temporary file that takes the name once complete. */
  TempDocFile file;
  if (!ownFiles) {
    const OSErr err = beginTempDocFile(name, vol, dirID, kDxfFileKind, kBufNone, &file);
    if (err != noErr) {
      reportFileError(err, kFileOpWrite, name, vol, dirID);
      return 0;
    }
    ref = file.ref;
  }
  Str255 base;
  memcpy(base, name, (size_t)name[0] + 1);
  stripSuffix(base, ".DXF");
  const int written = gDxfHooks.writeDxfGarment(ref, base, vol, dirID);
  if (!ownFiles) {
    /* Only a whole file takes the name: after a failed write (or a termination request) the
       file of that name keeps what it held. */
    OSErr err = closeTempDocFile(&file, vol);
    if (err == noErr && written) err = placeTempDocFile(&file, 0);
    if (err != noErr && err != kCloseFailedErr) reportFileError(err, kFileOpWrite, name, vol, dirID);
    endTempDocFile(&file, vol);
  }
  gDxfHooks.endDxfImport();
  return 1;
}

long exportDXFCmd(void) {
  traceCmd("exportDXFCmd", 0, 0, 0, 0);
  runModalDialog(kDxfExportDialogId, dxfExportDialogProc);
  if (!gDxfDialogOK) return 0;
  gDxfDialogOK = 0;
  if (gDxfCutLineBoundary && !askByIndex(kQuestionDxfCutLinesOnly, 4)) return 0;
  gDxfPerSizeFiles = 0;
  switch (gDxfExportMode) {
    case 1:
      if (!gDxfHooks.chooseDxfSizes()) return 0;
      break;
    case 2:
      gDxfRulTable = 0;
      gDxfGradedNest = 1;
      break;
    default:
      gDxfRulTable = 1;
      gDxfGradedNest = 0;
      break;
  }
  return exportDxfFile();
}
