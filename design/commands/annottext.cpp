/*
 * annottext.cpp: the text tool, the annotation text field and its commands (see annottext.h).
 *
 * The zoom conversions and the field's layout are here; the annotation records, their layout
 * and drawing are patmodel/annot.h's and output/draw/overlays.h's.
 */
#include "design/commands/annottext.h"

#include "design/commands/cmdregister.h"
#include <math.h>
#include <string.h>

#include "design/commands/editmodes.h"
#include "design/commands/selcmds.h"
#include "design/tools/selection.h"
#include "design/tools/toolpalette.h"
#include "output/draw/drawglobals.h"
#include "output/draw/overlays.h"
#include "output/draw/outputcmds.h"
#include "patmodel/annot.h"
#include "patmodel/current.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/viewmap.h"
#include "patmodel/windowinfo.h"
#include "platform/toolbox/drawtext.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/regions.h"
#include "platform/toolbox/windows.h"
#include "services/prefs/prefsglobals.h"
#include "services/ui/beeps.h"
#include "services/menubar/cmdtrace.h"
#include "services/ui/memfail.h"
#include "shell/views/screenbounds.h"
#include "shell/windows/scrollbars.h"

AnnotRec *gAnnotUnderEdit = nullptr;

namespace {

constexpr char kEnterChar = 3;
constexpr char kReturnChar = 13;

DocStateRec *curState(void) {
  return gCurPatDoc && (*gCurPatDoc)->state ? *(*gCurPatDoc)->state : nullptr;
}

double curZoom(void) {
  DocStateRec *st = curState();
  return st && st->zoom > 0 ? st->zoom : 1.0;
}

long roundAway(double x) { return roundHalfAway(x); }

short clampShort(long v) { return (short)(v > 32767 ? 32767 : v < -32767 ? -32767 : v); }

/* The pattern window's port with its origin at the scroll position and its clip the drawing
   area, for as long as the object lives; the port's origin and clip come back afterwards. */
class FieldPort {
 public:
  FieldPort() {
    GetPort(&pSaved);
    if (!gCurPatWindow) return;
    SetPortWindowPort(gCurPatWindow);
    Rect r = {0, 0, 0, 0};
    GrafPtr port = nullptr;
    GetPort(&port);
    if (port) GetPortBounds(port, &r);
    left = r.left;
    top = r.top;
    clip = NewRgn();
    if (clip) GetClip(clip);
    setOriginFromScroll(gCurPatWindow);
    bEntered = true;
  }
  ~FieldPort() {
    if (bEntered) {
      SetOrigin(left, top);
      if (clip) {
        SetClip(clip);
        DisposeRgn(clip);
      }
    }
    if (pSaved) SetPort(pSaved);
  }
  FieldPort(const FieldPort &) = delete;
  FieldPort &operator=(const FieldPort &) = delete;

 private:
  GrafPtr pSaved = nullptr;
  short left = 0, top = 0;
  RgnHandle clip = nullptr;
  bool bEntered = false;
};

/* The open field: the document's text-edit record while mode 51 or 53 runs. */
TEHandle openField(void) {
  DocStateRec *st = curState();
  if (!st || (st->editMode != kModeNewText && st->editMode != kModeEditText)) return nullptr;
  return st->textField;
}

TextStyle toTextStyle(const AnnotTextStyle &s) {
  return TextStyle{s.font, s.face, s.size, s.color};
}

/* Whether a is still an annotation of the current document. */
bool isDocAnnot(const AnnotRec *a) {
  if (!a || !gCurPatDoc) return false;
  for (const AnnotRec *b = (*(*gCurPatDoc)->objLists)->annots; b; b = b->next)
    if (b == a) return true;
  return false;
}

/* The frame (the rotated bounds when rotated) of an annotation in view coordinates. */
Rect annotViewFrame(const AnnotRec *a) {
  Rect r = (a->flags & kAnnotRotated) ? a->rotRect : a->textRect;
  modelRectToView(&r);
  return r;
}

/* The field's rectangle, set as both its destination and its view: text typed beyond a
   narrower view would not show. A field that shrinks leaves its old place to the update. */
void setFieldRect(TEHandle field, const Rect &r) {
  Rect view;
  TEGetViewRect(field, &view);
  if (r.right < view.right || r.bottom < view.bottom) {
    Rect old = view;
    InsetRect(&old, -1, -1);
    EraseRect(&old);
    invalViewRect(gCurPatWindow, old, 1);
  }
  TESetDestRect(field, &r);
  TESetViewRect(field, &r);
}

/* Ends the field: deactivated, disposed, its slot cleared; the rectangle it covered, grown by
   5 pixels, goes to the update when changed is set. */
void closeField(DocStateRec *st, const Rect &dest, bool changed) {
  if (st->textField) TEDispose(st->textField);
  st->textField = nullptr;
  if (changed) {
    Rect r = dest;
    InsetRect(&r, -5, -5);
    invalViewRect(gCurPatWindow, r, 1);
  }
}

void drawAnnotNow(AnnotRec *a) {
  relayoutAnnot(a);
  drawAnnotInView(a);
}

/* The field's text as a new annotation at the head of the list, selected: 0 when none. */
AnnotRec *addAnnotFromField(void) {
  DocStateRec *st = curState();
  if (!st || !st->textField) return nullptr;
  AnnotRec *a = annotFromTextEdit(st->textField);
  if (!a) return nullptr;
  addAnnotToDoc(gCurPatDoc, a);
  return a;
}

}  // namespace

/* ---- Zoom ---- */

void zoomTextSize(AnnotTextStyle *style) {
  const double z = curZoom();
  if (fabs(z - 1.0) < 0.0001) return;
  style->size = clampShort(roundAway(style->size * z));
}

void unzoomTextSize(AnnotTextStyle *style) {
  const double z = curZoom();
  if (fabs(z - 1.0) < 0.0001) return;
  style->size = clampShort(roundAway(style->size / z));
}

/* ---- Finding and placing ---- */

AnnotRec *findAnnotAtPt(DPoint p) {
  if (!gCurPatDoc) return nullptr;
  Point pt;
  dPtToPt(p, &pt);
  for (AnnotRec *a = (*(*gCurPatDoc)->objLists)->annots; a; a = a->next) {
    if (a->flags & (kAnnotHidden | kAnnotHideCmd)) continue;
    const Rect &r = (a->flags & kAnnotRotated) ? a->rotRect : a->textRect;
    if (PtInRect(pt, &r)) return a;
  }
  return nullptr;
}

void annotEditRect(AnnotRec *annot, Rect *out) {
  /* Laid out at the zoom, the frame's size is its size in window pixels; everything the
     layout touches is put back. */
  const Rect text = annot->textRect, rot = annot->rotRect;
  const double h = annot->hScale, v = annot->vScale;
  const double z = curZoom();
  annot->hScale = annot->vScale = z;
  setAnnotBounds(annot, 0);
  const short width = (short)(annot->textRect.right - annot->textRect.left);
  const short height = (short)(annot->textRect.bottom - annot->textRect.top);
  annot->textRect = text;
  annot->rotRect = rot;
  annot->hScale = h;
  annot->vScale = v;
  Point corner;
  modelToViewPt(DPoint{(double)text.left, (double)text.top}, &corner);
  *out = Rect{corner.v, corner.h, clampShort((long)corner.v + height),
              clampShort((long)corner.h + width)};
}

/* ---- The field's layout ---- */

short widestTextLine(TEHandle field) {
  Rect dest;
  TEGetDestRect(field, &dest);
  const long n = TEGetTextLength(field);
  Handle h = TEGetText(field);
  if (n <= 0 || !h) return dest.left;
  TextStyle style;
  TEGetStyle(&style, field);
  TextState saved;
  GetPortTextState(&saved);
  TextFont(style.tsFont);
  TextFace(style.tsFace);
  TextSize(style.tsSize);
  const char *text = *h;
  long widest = dest.left;
  for (long i = 0; i < n; i++) {
    if (text[i] != kReturnChar) continue;
    const long at = TEGetPoint((short)i, field).h;
    if (at > widest) widest = at;
  }
  if (text[n - 1] != kReturnChar) {
    const long end = (long)TEGetPoint((short)(n - 1), field).h + CharWidth((unsigned char)text[n - 1]);
    if (end > widest) widest = end;
  }
  SetPortTextState(&saved);
  return clampShort(widest);
}

void fitTextEditFrame(TEHandle field) {
  Rect d;
  TEGetDestRect(field, &d);
  const long lineH = TEGetLineHeight(field);
  d.bottom = clampShort(d.top + (long)TECountLines(field) * lineH + lineH);
  if (d.right < kTextFieldFarRight)
    d.right = clampShort(widestTextLine(field) + roundAway((double)kTextFieldMargin * curZoom()));
  setFieldRect(field, d);
}

void setTextEditStyle(AnnotTextStyle style, TEHandle field) {
  zoomTextSize(&style);
  const TextStyle ts = toTextStyle(style);
  TESetStyle(doAll, &ts, 1, field);
  const long n = TEGetTextLength(field);
  TESetSelect(n, n, field);
}

AnnotTextStyle newAnnotTextStyle(void) {
  if (gCurTextStyle.size > 0) return gCurTextStyle;
  AnnotTextStyle s = gCurTextStyle;
  s.font = (int16_t)gDefTextFont;
  s.size = clampShort(gDefTextSize > 0 ? gDefTextSize : 12);
  return s;
}

void setTextEditDefaultStyle(TEHandle field) { setTextEditStyle(newAnnotTextStyle(), field); }

AnnotRec *annotFromTextEdit(TEHandle field) {
  const long n = TEGetTextLength(field);
  Handle h = TEGetText(field);
  if (n > 0 && !h) return nullptr;
  AnnotRec *a = newAnnot();
  if (!a) return nullptr;
  char *text = (char *)NewPtr((Size)n + 1);
  if (allocFailed(text)) {
    disposeAnnot(a);
    return nullptr;
  }
  if (n > 0) memcpy(text, *h, (size_t)n);
  text[n] = 0;
  a->text = text;
  a->textLen = (int32_t)n;
  TextStyle ts;
  TEGetStyle(&ts, field);
  a->style = AnnotTextStyle{ts.tsFont, ts.tsFace, ts.tsSize, ts.tsColor};
  unzoomTextSize(&a->style);
  /* The frame starts at the field's top-left corner; its size is the text's (a field opened
     on an annotation reaches far beyond any model coordinate). */
  Rect dest;
  TEGetDestRect(field, &dest);
  DPoint corner;
  viewPtToModel(Point{dest.top, dest.left}, &corner);
  Point c;
  dPtToPt(corner, &c);
  a->textRect = Rect{c.v, c.h, c.v, c.h};
  setAnnotBounds(a, 0);
  return a;
}

/* ---- Screen ---- */

void relayoutAnnot(AnnotRec *annot) {
  setAnnotBounds(annot, 0);
  if (annot->flags & kAnnotRotated) rotateAnnot(annot, annot->rotCos, annot->rotSin, 1);
}

void invalAnnot(const AnnotRec *annot) {
  Rect r;
  annotScreenRect(annot, &r);
  invalViewRect(gCurPatWindow, r, 1);
  gEraseOnUpdate = 0;
}

void copyAnnotTextToScrap(PatDoc **doc) {
  if (!doc || !(*doc)->objLists) return;
  AnnotRec *a = (*(*doc)->objLists)->annots;
  if (!a) return;
  FieldPort port;
  TextState saved;
  GetPortTextState(&saved);
  TextFont(gLabelFont);
  TextFace(normal);
  TextSize(gLabelSizeLarge);
  Rect r = a->textRect;
  modelRectToView(&r);
  /* The field is never shown: its view is empty, so making it draws nothing. */
  Rect none = {r.top, r.left, r.top, r.left};
  TEHandle te = TEStyleNew(&r, &none);
  if (te) {
    TESetText(a->text, a->textLen, te);
    TESetSelect(0, a->textLen, te);
    AnnotTextStyle style = a->style;
    zoomTextSize(&style);
    const TextStyle ts = toTextStyle(style);
    TESetStyle(doAll, &ts, 0, te);
    TECopy(te);
    TEDispose(te);
  }
  SetPortTextState(&saved);
}

/* ---- The tool ---- */

void selectTextTool(void) {
  traceCmd("selectTextTool", 0, 0, 0, 0);
  if (!gCurPatDoc) return;
  drawPatDoc();
  deselectAll(gCurPatDoc, 1);
  invalSelSummary();
}

long doTextTool(DPoint p) {
  DocStateRec *st = curState();
  if (!st || !gCurPatWindow) return 0;
  AnnotRec *a = findAnnotAtPt(p);
  if (a && (a->flags & kAnnotAttached)) {
    beepWithMessage(kBeepAnnotAttached);
    return 0;
  }
  gAnnotUnderEdit = a;
  FieldPort port;
  /* The field takes the document's text-edit slot; a record left there goes first. */
  if (st->textField) TEDispose(st->textField);
  st->textField = nullptr;
  if (!a) {
    Point w;
    modelToViewPt(p, &w);
    const Rect r = {w.v, w.h, clampShort(w.v + 10L), clampShort(w.h + 10L)};
    TEHandle field = TEStyleNew(&r, &r);
    if (allocFailed(field)) return 0;
    st = curState();
    st->textField = field;
    setEditModeInPlace(kModeNewText);
    setTextEditDefaultStyle(field);
    fitTextEditFrame(field);
    TEActivate(field);
    return 0;
  }
  Rect r;
  annotEditRect(a, &r);
  if (r.bottom < r.top + 13) r.bottom = clampShort(r.top + 13L);
  r.right = kTextFieldFarRight;
  TEHandle field = TEStyleNew(&r, &r);
  if (allocFailed(field)) {
    gAnnotUnderEdit = nullptr;
    return 0;
  }
  st = curState();
  st->textField = field;
  TESetText(a->text, a->textLen, field);
  setEditModeInPlace(kModeEditText);
  Rect frame = annotViewFrame(a);
  EraseRect(&frame);
  setTextEditStyle(a->style, field);
  TEActivate(field);
  Point w;
  modelToViewPt(p, &w);
  TEClick(w, 0, field);
  return 0;
}

long clickInTextEdit(Point where, DPoint, int16_t modifiers) {
  TEHandle field = openField();
  if (!field) return 0;
  Rect view;
  TEGetViewRect(field, &view);
  if (!PtInRect(where, &view)) {
    exitEditMode();
    returnToArrowTool();
    return 0;
  }
  FieldPort port;
  TEClick(where, (modifiers & shiftKey) != 0, field);
  return 0;
}

int keyInTextEdit(short ch) {
  TEHandle field = openField();
  if (!field) return 0;
  if ((char)ch == kEnterChar) {
    exitEditMode();
    returnToArrowTool();
    return 1;
  }
  FieldPort port;
  if ((char)ch == kReturnChar) {
    Rect d;
    TEGetDestRect(field, &d);
    d.bottom = clampShort(d.bottom + (long)TEGetLineHeight(field));
    setFieldRect(field, d);
  }
  TEKey(ch, field);
  fitTextEditFrame(field);
  return 1;
}

void idleTextEdit(void) {
  TEHandle field = openField();
  if (!field) return;
  FieldPort port;
  TEIdle(field);
}

void redrawTextEdit(void) {
  TEHandle field = openField();
  if (!field) return;
  Rect view;
  TEGetViewRect(field, &view);
  TEUpdate(&view, field);
}

/* ---- Ending ---- */

namespace {

/* The open field deactivated, its destination in *dest; without one the mode is only
   cleared (false). */
bool fieldToFinish(DocStateRec *st, Rect *dest) {
  if (!st->textField) {
    clearEditModeInPlace();
    return false;
  }
  TEGetDestRect(st->textField, dest);
  TEDeactivate(st->textField);
  return true;
}

}  // namespace

void finishNewAnnotText(void) {
  DocStateRec *st = curState();
  FieldPort port;
  Rect dest;
  if (!st || !fieldToFinish(st, &dest)) return;
  bool made = false;
  if (TEGetTextLength(st->textField) > 0)
    made = doRegisteredCmdMode(kCodeNewAnnotText, kFormUsual, 0) != 0;
  st = curState();
  closeField(st, dest, made);
  clearEditModeInPlace();
}

void finishAnnotTextEdit(void) {
  DocStateRec *st = curState();
  if (!st) return;
  AnnotRec *a = isDocAnnot(gAnnotUnderEdit) ? gAnnotUnderEdit : nullptr;
  gAnnotUnderEdit = nullptr;
  FieldPort port;
  Rect dest;
  if (!fieldToFinish(st, &dest)) return;
  const bool typed = TEGetTextLength(st->textField) > 0;
  bool changed = false;
  if (a) {
    /* The annotation is the whole selection of its command, so that the delete command
       removes nothing else and the replacement takes nothing else along. */
    deselectAll(gCurPatDoc, 1);
    selectAnnot(a, 1);
    gAnnotUnderEdit = a;
    CmdArgsRec args = cmdArgs(0);
    args.ref1 = (intptr_t)a;
    if (typed)
      changed = doRegisteredCmd(kCodeEditAnnotText, kFormUsual, args) != 0;
    else
      changed = doUndoableCmd(kCodeDeleteSel, 0, 0, registeredCallback(kCodeDeleteSel),
                              cmdArgs(0)) != 0;
    gAnnotUnderEdit = nullptr;
  }
  st = curState();
  closeField(st, dest, true);
  /* The annotation's frame was erased when the field opened: whatever became of it, its
     place is drawn again. */
  if (a && !changed && isDocAnnot(a)) invalAnnot(a);
  clearEditModeInPlace();
}

/* ---- Commands ---- */

int32_t newAnnotTextCallback(CmdArgsRec) {
  AnnotRec *a = addAnnotFromField();
  if (!a) return 0;
  drawAnnotNow(a);
  gEraseOnUpdate = 1;
  return 1;
}

int32_t editAnnotTextCallback(CmdArgsRec args) {
  AnnotRec *old = (AnnotRec *)args.ref1;
  if (!isDocAnnot(old)) return 0;
  AnnotRec *a = addAnnotFromField();
  if (!a) return 0;
  a->hScale = old->hScale;
  a->vScale = old->vScale;
  setAnnotBounds(a, 0);
  const bool rotated = (old->flags & kAnnotRotated) != 0;
  if (rotated && !rotateAnnot(a, old->rotCos, old->rotSin, 1)) {
    deleteAnnot(a);
    return 0;
  }
  /* The replaced annotation leaves inside the command: the snapshot taken before it holds
     its copy, so Undo brings it back. */
  invalAnnot(old);
  deleteAnnot(old);
  drawAnnotNow(a);
  selectAnnot(a, 1);
  gEraseOnUpdate = 1;
  return 1;
}
