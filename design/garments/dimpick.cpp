/*
 * dimpick.cpp: the measurement pick mode and its dialog (see dimpick.h).
 */
#include "design/garments/dimpick.h"

#include <stdio.h>
#include <string.h>

#include "design/garments/modegarments.h"
#include "design/garments/patdims.h"
#include "geometry/hittest.h"
#include "geometry/vertex.h"
#include "output/draw/hilite.h"
#include "patmodel/current.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/viewmap.h"
#include "platform/toolbox/events.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/resources.h"
#include "platform/toolbox/windows.h"
#include "services/menubar/cmdtrace.h"
#include "services/prefs/newdocprefs.h"
#include "services/ui/beeps.h"
#include "services/ui/dialogitems.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/strutils.h"
#include "shell/help/help.h"
#include "shell/views/screenbounds.h"
#include "shell/windows/docwindows.h"
#include "shell/windows/scrollbars.h"

namespace {

// Turns two clicks on vertices into a measurement added through a command recorder.
// pickDimVertices looks up the first vertex, waits for a second click, refuses a pair that does
// not fit and then runs the dialog. The dialog handler and runDimDialog share gDim, because the
// handler is handed nothing but the dialog. The confirmed name, type and vertices travel as
// integers in CmdArgsRec through gDimUndoableCmd to addDimCallback. gNameTaken then tells
// pickDimVertices whether the name block is still its own to free.
int32_t recordOnly(int32_t code, uint8_t invalBefore, uint8_t restoreOnFail, CmdCallback,
                   CmdArgsRec args) {
  traceCmd("doUndoableCmd", code, invalBefore, restoreOnFail, args.mode);
  return 0;
}

enum { kUnitList = 1005, kUnitCm = 2, kUnitIn = 4 };

/* The callback of command 82; it takes the name over. */
int gNameTaken = 0;
// Sets gNameTaken before the call, so the name counts as handed over whatever doAddPatDim answers.
// The ref fields must be read in the order pickDimVertices fills them: name, first vertex, second
// vertex.
int32_t addDimCallback(CmdArgsRec a) {
  gNameTaken = 1;
  return doAddPatDim((char *)a.ref1, (VertexRec *)a.ref2, (VertexRec *)a.ref3, a.mode, a.param);
}

/* The dialog's state while it runs. */
struct DimDialogState {
  VertexRec *v1, *v2;
  int32_t keepSingle;
  int32_t type;
  int32_t accepted;
};
// runDimDialog refills the whole record before each run; type then follows the radio buttons and
// is read back after OK.
DimDialogState gDim;

short dimDialogHandler(DialogPtr dialog) {
  gDim.type = initDimDialog(dialog, gDim.v1, gDim.v2, gDim.keepSingle);
  showDialogWindow(dialog);
  for (;;) {
    short item = 0;
    if (tbNoMoreEvents()) return 2;  /* nobody can answer: as Cancel */
    ModalDialog(dialogFilter, &item);
    if (item == 1 || item == 2) return item;
    // A click on a label counts as one on its radio button. Item 11 is a label: 11 - 9 = 2, so
    // type 2 is chosen, whose button is item 7.
    if (item >= kDimItemFirstType && item < kDimItemFirstType + 4)
      gDim.type = item - kDimItemFirstType;
    else if (item >= kDimItemFirstLabel && item < kDimItemFirstLabel + 4)
      gDim.type = item - kDimItemFirstLabel;
    else
      continue;
    selectDimType(dialog, gDim.type, gDim.v1, gDim.v2, gDim.keepSingle);
  }
}

/* Waits for the second click: false when none can come. */
bool waitToolClick(EventRecord *e) {
  for (;;) {
    // The click is tried before the end-of-events test, so a click that is still waiting is taken.
    // Other events are passed over.
    if (getToolClick(e) && e->what == mouseDown) return true;
    if (tbNoMoreEvents()) return false;
  }
}

VertexRec *vertexAtWindowPt(Point where) {
  DPoint p;
  viewPtToModel(where, &p);
  return findAnyVertexAtPt(p);
}

// The open document's unit wins; the default for new documents counts only when none is open.
int isImperial(void) {
  return gCurPatDoc ? (*gCurPatDoc)->units == kUnitsImperial : gDefUnits == kUnitsImperial;
}

} // namespace

int32_t (*gDimUndoableCmd)(int32_t, uint8_t, uint8_t, CmdCallback, CmdArgsRec) = recordOnly;

void startDimPickMode(void) {
  if (gCurPatDoc) (*(*gCurPatDoc)->state)->editMode = kDimEditMode;
}

void endDimPickMode(void) {
  if (gCurPatDoc) (*(*gCurPatDoc)->state)->editMode = 0;
}

void showDimValue(DialogPtr dialog, int32_t type, VertexRec *v1, VertexRec *v2,
                  int32_t keepSingle) {
  double value = 0;
  measureDim(v1, v2, type, keepSingle, 1, 0, &value);
  // The value is measured in centimetres, so a length of 25.4 is shown as 10 inches.
  if (isImperial()) value /= 2.54;
  setItemReal(dialog, kDimItemValue, realToText52, value);
}

void selectDimType(DialogPtr dialog, int32_t type, VertexRec *v1, VertexRec *v2,
                   int32_t keepSingle) {
  const short radios[4] = {5, 6, 7, 8};
  setRadioGroup(dialog, (short)(kDimItemFirstType + type), 4, radios);
  showDimValue(dialog, type, v1, v2, keepSingle);
}

int32_t initDimDialog(DialogPtr dialog, VertexRec *v1, VertexRec *v2, int32_t keepSingle) {
  int32_t type = kDimAlongOutline;
  // One inner point among the two is enough to rule out type 3, so its button and label go
  // together and the default must move to a type still on view.
  if (v1->kind == kVertexInner || v2->kind == kVertexInner) {
    HideDialogItem(dialog, kDimItemFirstType + 3);
    HideDialogItem(dialog, kDimItemFirstLabel + 3);
    type = kDimHorizontal;
  }
  setItemIndString(dialog, kDimItemUnit, kUnitList, isImperial() ? kUnitIn : kUnitCm);
  /* The default name: the template's text and the number of measurements already there. */
  Str255 name;
  getItemText(dialog, kDimItemName, name);
  char number[16];
  int n = snprintf(number, sizeof number, "%d", countPatDims(v1->owner));
  // A Pascal string holds at most 255 characters, so a number that does not fit is left off. With
  // a 5-character text and 12 measurements, n is 2, the digits go to bytes 6 and 7 and the length
  // becomes 7.
  if (name[0] + n <= 255) {
    memcpy(name + 1 + name[0], number, (size_t)n);
    name[0] = (unsigned char)(name[0] + n);
  }
  setItemText(dialog, kDimItemName, name);
  // The whole name is selected, so typing replaces the default.
  SelectDialogItemText(dialog, kDimItemName, 0, 32767);
  selectDimType(dialog, type, v1, v2, keepSingle);
  return type;
}

int runDimDialog(VertexRec *v1, VertexRec *v2, int32_t keepSingle, char **name, int32_t *type) {
  *name = nullptr;
  gDim = DimDialogState{v1, v2, keepSingle, 0, 0};
  /* The handler keeps the dialog; its name is read before it goes. */
  static char sName[256];
  // The name buffer is static because the handler below captures nothing and so cannot reach an
  // ordinary local. Emptying it keeps the name of an earlier run out.
  sName[0] = 0;
  short hit = runDialogWithProc(kDimDialogId, [](DialogPtr dialog) -> short {
    short item = dimDialogHandler(dialog);
    if (item == 1) {
      Str255 text;
      getItemText(dialog, kDimItemName, text);
      pStrToCStr(text, sName);
    }
    return item;
  });
  if (hit != 1) return 0;
  *name = newCStrCopy(sName);
  // Without memory for the name the answer is 0, as for Cancel, and the caller has no block to
  // free.
  if (!*name) return 0;
  *type = gDim.type;
  return 1;
}

long pickDimVertices(Point, DPoint pt, int16_t) {
  WindowPtr window = gCurPatWindow;
  VertexRec *v1 = findAnyVertexAtPt(pt);
  if (!v1 || (v1->flags & 0x10)) {
    beepWithMessage(kBeepDimNoFirst);
    endDimPickMode();
    return 0;
  }
  // Each hiliteVertex call in this routine is matched by a second one on the same vertex before it
  // returns, on the refusing paths too. A new exit must keep the pairs even.
  hiliteVertex(v1);
  EventRecord e = {};
  VertexRec *v2 = nullptr;
  if (waitToolClick(&e)) {
    /* the click in the drawing's own coordinates: the window's origin follows its scroll */
    Point local = e.where;
    if (window) {
      // GlobalToLocal works in the current port, so port and origin must be set before the
      // conversion.
      SetPortWindowPort(window);
      setOriginFromScroll(window);
      GlobalToLocal(&local);
    }
    v2 = vertexAtWindowPt(local);
  }
  // A missing second click ends here too, as v2 is then still null. The null test comes first, so
  // the owner is read only from a real vertex.
  if (!v2 || v2 == v1 || v2->owner != v1->owner) {
    beepWithMessage(!v2 ? kBeepDimNoSecond : v2 == v1 ? kBeepDimSameVertex : kBeepDimOtherPat);
    endDimPickMode();
    hiliteVertex(v1);
    return 0;
  }
  hiliteVertex(v2);
  int32_t keepSingle = (e.modifiers & cmdKey) ? 1 : 0;
  selectVertex(v1, 1);
  selectVertex(v2, 1);
  char *name = nullptr;
  int32_t type = 0;
  int ok = runDimDialog(v1, v2, keepSingle, &name, &type);
  endDimPickMode();
  if (window) {
    // The window is redrawn with gEraseOnUpdate off, and the caller's setting is put back
    // afterwards.
    unsigned char erase = gEraseOnUpdate;
    gEraseOnUpdate = 0;
    updatePWindow(window, 0);
    gEraseOnUpdate = erase;
    setOriginFromScroll(window);
  }
  deselectVertex(v1, 1);
  deselectVertex(v2, 1);
  hiliteVertex(v1);
  hiliteVertex(v2);
  // Nothing is freed here: runDimDialog hands out a name only when it answers 1.
  if (!ok) return 0;
  selectPat(v1->owner, 1);
  CmdArgsRec args = {};
  args.mode = type;
  args.param = keepSingle;
  args.ref1 = (intptr_t)name;
  args.ref2 = (intptr_t)v1;
  args.ref3 = (intptr_t)v2;
  gNameTaken = 0;
  long r = gDimUndoableCmd(kCodeAddDim, 0, 0, addDimCallback, args);
  // A recorder that never ran the callback, such as the default one, leaves the name with this
  // routine.
  if (!gNameTaken) DisposePtr((Ptr)name);
  return r;
}
