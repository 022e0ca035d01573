/*
 * pointinfocmds.cpp: the point information commands and dialog 432 (see pointinfocmds.h).
 *
 * Leaves the record itself to geometry/pointinfo and its file form to storage/patfile.
 */
#include "design/commands/pointinfocmds.h"

#include "design/commands/cmdregister.h"
#include <string.h>

#include "design/commands/editmodes.h"
#include "design/commands/gradedrefresh.h"
#include "design/commands/vertexkinds.h"
#include "design/commands/undocmd.h"
#include "design/tools/pairmeasure.h"
#include "design/tools/selection.h"
#include "design/tools/selsummary.h"
#include "geometry/hittest.h"
#include "geometry/pointinfo.h"
#include "geometry/vertex.h"
#include "output/draw/outputcmds.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/patwalk.h"
#include "patmodel/seamupkeep.h"
#include "patmodel/windowinfo.h"
#include "platform/toolbox/dialogs.h"
#include "platform/toolbox/sound.h"
#include "services/prefs/newdocprefs.h"
#include "platform/toolbox/menus.h"
#include "services/ui/beeps.h"
#include "services/ui/dialogitems.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/popupitems.h"
#include "services/util/numbertext.h"
#include "shell/help/help.h"
#include "shell/views/screenbounds.h"
#include "shell/windows/scrollbars.h"

namespace {

// Creates, edits, copies and removes the information records attached to outline vertices and
// inner points. For a new or edited record, runPointInfoDlg resets gDlg and runs the modal dialog;
// OK gathers the items into a PointInfoFields, which applyPointInfoFields writes to the first
// selected point. From there the record spreads by copying, to the other selected points when it
// is new and to the points with the same number when it is edited. The current document must be
// set throughout, since the walks over its points read it without a check.
enum { kItemOK = 1, kItemCancel = 2, kItemType1 = 3, kItemType2 = 4, kItemPop1a = 7,
       kItemPop1b = 8, kItemValue1 = 16, kItemUnit1 = 17, kItemValue2 = 19, kItemUnit2 = 20,
       kItemPop2a = 22, kItemPop2b = 24, kItemName = 32 };
/* The pop-ups' menus; the two of type 1 offer the same kinds under titles of their own. */
enum { kMenuType1 = 134, kMenuType1b = 137, kMenuType2a = 135, kMenuType2b = 136 };
enum { kUnitList = 1005, kUnitCm = 2, kUnitIn = 4 };
enum { kBeepNoPoint = 3, kBeepNoInfo = 72, kBeepNothingSelected = 73 };
constexpr short kLengthCode = 22;

const short kaTypeItems[2] = {kItemType1, kItemType2};

/* The dialog's state while it runs. */
struct PointInfoDlgState {
  int edit;
  int changed;          /* OK applied a change */
  int closed;
  Str255 shown1, shown2;/* the value texts as filled in */
  double value1, value2;/* the values they were filled from */
};
PointInfoDlgState gDlg = {};
PopupItemRec gaPopups[5] = {};

// The owner is tested first because a point without one has no pattern to ask; a hidden point in a
// visible pattern still counts as not visible.
int isVisiblePoint(const VertexRec *v) {
  return v->owner && isPatVisible(v->owner) && !(v->flags & kVFlagHidden);
}

/* f on every point of the document: every pattern's outline and split-line vertices, then
   every pattern's inner points. */
template <class F>
void forEachDocPoint(F f) {
  // The step to the next point reads v after f has run, so f may change a point's record or
  // selection but must not free the point.
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next)
    for (VertexRec *v = (*p)->outline; v; v = nextVertex(v, p)) f(v);
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next)
    for (VertexRec *v = firstPatPoint(p); v; v = nextPatPoint(v, p)) f(v);
}

/* A copy of src's record into v, with v's pattern invalidated; 1 when made. */
int copyInto(VertexRec *src, VertexRec *v) {
  // The pattern is invalidated only after a copy was made, so a refused copy causes no redraw.
  if (!copyPointInfo(src, v)) return 0;
  invalPat(v->owner);
  gEraseOnUpdate = 1;
  return 1;
}

void showPointInfo(void) {
  DocStateRec *st = *(*gCurPatDoc)->state;
  // The window is invalidated only when the display bit changes from off to on.
  if (!(st->dispB & kDispBPointInfo)) {
    st->dispB |= kDispBPointInfo;
    if (gCurPatWindow) invalPatWindow();
  }
}

short unitEntry(void) { return (*gCurPatDoc)->units == kUnitsMetric ? kUnitCm : kUnitIn; }

void setValueText(DialogPtr dialog, short item, double value, StringPtr shown) {
  inchesToText(value, shown, kLengthCode);
  setItemText(dialog, item, shown);
}

void initPointInfoDlg(DialogPtr dialog) {
  int32_t choices[4] = {1, 1, 1, 1};
  Str255 zero = {1, '0'};
  gDlg.value1 = gDlg.value2 = 0;
  // Two bytes are the length and the digit of "0". With them as the shown text, an untouched field
  // reads back as exactly 0.
  memcpy(gDlg.shown1, zero, 2);
  memcpy(gDlg.shown2, zero, 2);
  setItemText(dialog, kItemValue1, zero);
  setItemText(dialog, kItemValue2, zero);
  if (!gDlg.edit) {
    setRadioGroup(dialog, kItemType1, 2, kaTypeItems);
    // The proposed name is one above the counter, which does not move here: with the counter at 4
    // the name starts as 5, while the record will be numbered 4.
    setItemLong(dialog, kItemName, (long)(*gCurPatDoc)->nextPointInfoId + 1);
  } else {
    VertexRec *v = firstSelPoint();
    const PointInfoRec *r = v ? v->info : nullptr;
    // Leaves before the pop-ups are set up; pointInfoDlgProc makes the same test and returns
    // without showing the dialog.
    if (!r) return;
    if (r->type == 2) {
      setRadioGroup(dialog, kItemType2, 2, kaTypeItems);
      choices[2] = r->choice1;
      choices[3] = r->choice2;
      gDlg.value1 = r->value1;
      gDlg.value2 = r->value2;
      // The text is also kept in shown1, beside the exact value, so that OK can tell whether the
      // user changed the field.
      setValueText(dialog, kItemValue1, r->value1, gDlg.shown1);
      setValueText(dialog, kItemValue2, r->value2, gDlg.shown2);
    } else {
      setRadioGroup(dialog, kItemType1, 2, kaTypeItems);
      choices[0] = r->choice1;
      choices[1] = r->choice2;
    }
    setItemText(dialog, kItemName, r->name);
  }
  setItemIndString(dialog, kItemUnit1, kUnitList, unitEntry());
  setItemIndString(dialog, kItemUnit2, kUnitList, unitEntry());
  const short items[4] = {kItemPop1a, kItemPop1b, kItemPop2a, kItemPop2b};
  const short menus[4] = {kMenuType1, kMenuType1b, kMenuType2a, kMenuType2b};
  for (int k = 0; k < 4; k++)
    gaPopups[k] = PopupItemRec{items[k], menus[k], GetMenu(menus[k]), (short)choices[k]};
  // No count is passed on, so an entry of zeros closes the list; this is why the array has five
  // places for four pop-ups.
  gaPopups[4] = PopupItemRec{0, 0, nullptr, 0};
  setupPopupItems(dialog, gaPopups);
  // The range 0 to 32767 exceeds any Str255, so the whole name is selected and typing replaces it.
  SelectDialogItemText(dialog, kItemName, 0, 32767);
}

/* A value field read back. */
int readValue(DialogPtr dialog, short item, ConstStringPtr shown, double was, double *value) {
  Str255 text;
  getItemText(dialog, item, text);
  return pointInfoValueFromText(text, shown, was, value);
}

int applyPointInfoDlg(DialogPtr dialog) {
  PointInfoFields f = {};
  getItemText(dialog, kItemName, f.name);
  // Only the chosen type's pop-ups are read. Type 1 leaves both values at 0 from the initialiser,
  // whatever the value fields contain.
  f.type = isCtlItemOn(dialog, kItemType1) ? 1 : 2;
  if (f.type == 1) {
    f.choice1 = gaPopups[0].choice;
    f.choice2 = gaPopups[1].choice;
  } else {
    f.choice1 = gaPopups[2].choice;
    f.choice2 = gaPopups[3].choice;
    // The second field is read only when the first is accepted. Either refusal beeps and returns
    // 0, which keeps the dialog open with nothing applied.
    if (!readValue(dialog, kItemValue1, gDlg.shown1, gDlg.value1, &f.value1) ||
        !readValue(dialog, kItemValue2, gDlg.shown2, gDlg.value2, &f.value2)) {
      SysBeep(1);
      return 0;
    }
  }
  if (applyPointInfoFields(&f, gDlg.edit)) {
    // Applying also returns 1 when there is no target, so whether something changed is judged by
    // the selection instead.
    gDlg.changed = firstSelPoint() != nullptr;
    return 1;
  }
  return 1;
}

Boolean pointInfoDlgFilter(DialogPtr dialog, EventRecord *event, short *itemHit) {
  // The pop-ups get a mouse click first; a click they do not take, and every other event, goes on
  // to the common filter.
  if (event->what == mouseDown && popupItemClick(dialog, event, itemHit)) return true;
  return dialogFilter(dialog, event, itemHit);
}

void pointInfoDlgProc(DialogPtr dialog) {
  initPointInfoDlg(dialog);
  if (gDlg.edit && !(firstSelPoint() && firstSelPoint()->info)) return;
  showDialogWindow(dialog);
  for (;;) {
    short item = 0;
    if (tbNoMoreEvents()) break;  /* nobody can answer: as Cancel */
    ModalDialog(pointInfoDlgFilter, &item);
    if (item == kItemType1 || item == kItemType2) setRadioGroup(dialog, item, 2, kaTypeItems);
    else if (item == kItemOK && applyPointInfoDlg(dialog)) break;
    else if (item == kItemCancel) break;
  }
  disposePopupItems();
}


}  // namespace

int pointInfoValueFromText(ConstStringPtr text, ConstStringPtr shown, double was, double *value) {
  // These are Pascal strings: equal length bytes come first, then that many characters are
  // compared. If 2.54321 was shown as 2.54 and left alone, the result is 2.54321, not 2.54.
  if (text[0] == shown[0] && memcmp(text + 1, shown + 1, text[0]) == 0) {
    *value = was;
    return 1;
  }
  // Text that is no number leaves *value untouched.
  if (!isRealText(text)) return 0;
  parseLengthText(text, value);
  return 1;
}

/* ---- Groups ---- */

VertexRec *firstSelPoint(void) {
  VertexRec *v = (VertexRec *)getFirstSelVisObj(kKindVertex);
  return v ? v : (VertexRec *)getFirstSelVisObj(kKindInnerPoint);
}

// The record takes the counter's value before the increment: at 7 the record becomes 7 and the
// counter 8.
void numberPointInfoRec(PointInfoRec *info) { info->number = (*gCurPatDoc)->nextPointInfoId++; }

int copyPointInfoToSel(VertexRec *src) {
  if (!src || !src->info) return 0;
  int any = 0;
  forEachDocPoint([&](VertexRec *v) {
    // Hidden points, and points of hidden patterns, are passed over even when selected.
    if (v != src && (v->flags & kVFlagSel1) && isVisiblePoint(v) && copyInto(src, v)) any = 1;
  });
  return any;
}

int propagatePointInfo(VertexRec *src) {
  if (!src || !src->info) return 0;
  int32_t number = src->info->number;
  int any = 0;
  forEachDocPoint([&](VertexRec *v) {
    // Unlike the copy to the selection, this has no test for visibility or selection. Hidden
    // members are updated too, so that a group does not end up with differing records under one
    // number.
    if (v != src && v->info && v->info->number == number && copyInto(src, v)) any = 1;
  });
  return any;
}

VertexRec *selectSamePointInfo(void) {
  VertexRec *found = nullptr;
  forEachDocPoint([&](VertexRec *v) {
    // Keeps the first match in document order, as a fallback for when the first selected point has
    // no record but a later one does.
    if (!found && (v->flags & kVFlagSel1) && isVisiblePoint(v) && v->info) found = v;
  });
  /* The first selected point in the selection's own order, when it has a record. */
  VertexRec *first = firstSelPoint();
  if (first && first->info) found = first;
  if (!found) return nullptr;
  int32_t number = found->info->number;
  forEachDocPoint([&](VertexRec *v) {
    // Hidden members of the group stay unselected, though a later edit still reaches them through
    // their number.
    if (v != found && v->info && v->info->number == number && isVisiblePoint(v)) selectVertex(v, 1);
  });
  invalSelSummary();
  return found;
}

int removePointInfo(VertexRec *v) {
  if (!v->info) return 0;
  disposeVertexInfo(v);
  invalPat(v->owner);
  gEraseOnUpdate = 1;
  return 1;
}

void disposeVertexInfoRecs(PatRec **pat) {
  // Both walks ignore visibility and selection, and nothing is invalidated or renumbered.
  for (VertexRec *v = (*pat)->outline; v; v = nextVertex(v, pat)) disposeVertexInfo(v);
  for (VertexRec *v = firstPatPoint(pat); v; v = nextPatPoint(v, pat)) disposeVertexInfo(v);
}

/* ---- Commands ---- */

namespace {

/* Choice 1 of a marked point (type 1): the point is a notch of its outline. */
constexpr int32_t kMarkedKindNotch = 1;

int notchIfMarkedNotch(void *obj) {
  VertexRec *v = (VertexRec *)obj;
  const PointInfoRec *r = v->info;
  // Only corners qualify, so a vertex of another kind keeps its kind even when its record says
  // notch.
  if (r && r->type == 1 && r->choice1 == kMarkedKindNotch && v->kind == kVertexCorner)
    makeNotchVertexDrawn(v);
  return 1;
}

/* Every selected outline corner whose record marks it a notch becomes a notch with its default
   direction, so that the notch is drawn, plotted and exported like any other; the seams and
   graded outlines of the changed patterns follow. */
void notchMarkedNotchPoints(void) {
  forEachSelObj(kKindVertex, notchIfMarkedNotch);
  applyPendingSeams();
  rebuildDocGradedBounds(gCurPatDoc);
}

}  // namespace

int applyPointInfoFields(const PointInfoFields *f, int edit) {
  VertexRec *target = firstSelPoint();
  if (!target) return 1;
  if (!edit) {
    PointInfoRec *r = newPointInfoRec();
    if (!r) return 1;
    // The number is given before any copying, because the copies must carry it to form one group.
    numberPointInfoRec(r);
    setPointInfoRec(r, f->name, f->type, f->value1, f->value2, f->choice1, f->choice2);
    // The point's previous record is freed before the pointer is overwritten; otherwise nothing
    // would refer to it any more.
    disposeVertexInfo(target);
    target->info = r;
    invalPat(target->owner);
    // Comes after the record is attached, since copyPointInfoToSel does nothing for a source
    // without one.
    copyPointInfoToSel(target);
  } else {
    if (!target->info) return 1;
    // The record is changed in place and its number is not among the fields set, so
    // propagatePointInfo can still find the group by it.
    setPointInfoRec(target->info, f->name, f->type, f->value1, f->value2, f->choice1, f->choice2);
    invalPat(target->owner);
    gEraseOnUpdate = 1;
    propagatePointInfo(target);
  }
  // Runs after the record has spread, so that the other selected corners are judged by their new
  // records as well.
  notchMarkedNotchPoints();
  if (gCurPatWindow) setDocModified(gCurPatWindow);
  return 1;
}

int runPointInfoDlg(int edit) {
  gDlg = PointInfoDlgState{};
  // Set after the reset, which would clear it.
  gDlg.edit = edit;
  runModalDialog(kPointInfoDialogId, pointInfoDlgProc);
  if (gDlg.changed) showPointInfo();
  return gDlg.changed;
}

long doPointInfoCmd(int32_t code, int edit) {
  if (!gCurPatDoc) return 0;
  // Editing first widens the selection to the visible points of the group, so the user sees what
  // the change will touch.
  VertexRec *found = edit ? selectSamePointInfo() : nullptr;
  CmdArgsRec args = cmdArgs(edit);
  int32_t r = doRegisteredCmd(code, kFormUsual, args);
  if (edit && !r) {
    // When the edit gives 0, as after Cancel, the widened selection is dropped and only the point
    // it started from is selected again.
    deselectAll(gCurPatDoc, 1);
    if (found) selectVertex(found, 1);
    invalSelSummary();
  }
  return r;
}

void startCopyPointInfo(void) {
  redrawSelectedObjects();
  setEditMode(kModeCopyPointInfo, 0);
}

void endCopyPointInfo(void) { clearEditMode(); }

long copyPointInfoFromClick(Point where, DPoint pt, int16_t) {
  VertexRec *v = findAnyVertexAtPt(pt);
  long r = 0;
  if (!v) beepWithMessage(kBeepNoPoint);
  else if (!v->info) beepWithMessage(kBeepNoInfo);
  else {
    CmdArgsRec args = cmdArgs(0);
    args.scrPt1 = where;
    // The source point travels to the command body as a pointer in ref1, and the click position
    // goes along in scrPt1.
    args.ref1 = (intptr_t)v;
    r = doRegisteredCmd(kCodeCopyPointInfo, kFormUsual, args);
  }
  // The mode ends after one click whatever came of it, including a miss or a point without a
  // record.
  endCopyPointInfo();
  if (r) showPointInfo();
  return r;
}

int removeSelPointInfo(void) {
  if (!gCurPatDoc) return 0;
  redrawSelectedObjects();
  int anyPoint = 0, any = 0;
  forEachDocPoint([&](VertexRec *v) {
    if (!(v->flags & kVFlagSel1) || !isVisiblePoint(v)) return;
    // Kept apart from any: selected points that have no records return 0 silently, while an empty
    // selection also beeps.
    anyPoint = 1;
    if (removePointInfo(v)) any = 1;
  });
  if (!anyPoint) {
    beepWithMessage(kBeepNothingSelected);
    return 0;
  }
  return any;
}
