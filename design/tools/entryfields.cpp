/*
 * entryfields.cpp: keys, typing, committing and drawing of the entry fields (see
 * entryfields.h).
 */
#include "design/tools/entryfields.h"

#include <math.h>
#include <string.h>

#include "design/tools/constraints.h"
#include "output/draw/drawglobals.h"
#include "output/draw/overlays.h"
#include "patmodel/patdoc.h"
#include "patmodel/savedstate.h"
#include "patmodel/tracking.h"
#include "patmodel/windowinfo.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/drawtext.h"
#include "platform/toolbox/menus.h"
#include "platform/toolbox/regions.h"
#include "platform/toolbox/textedit.h"
#include "services/menubar/cmdtrace.h"
#include "services/menubar/menubar.h"
#include "shell/app/apphooks.h"
#include "shell/help/help.h"
#include "services/prefs/prefsglobals.h"
#include "services/ui/beeps.h"
#include "services/util/numbertext.h"
#include "shell/views/rulers.h"
#include "shell/views/zoomctl.h"
#include "shell/windows/docwindows.h"
#include "shell/windows/furniture.h"

short gFieldKeys[kEntryFieldKeys] = {0x64, 0x65, 0x6D, 0x67, 0x6F, 0x69};
uint8_t gSnapValueKind = 0;
double gSnapPercent = 50.0, gSnapDistance = 0.0, gSnapCount = 2.0;

namespace {

constexpr short kKeyReturn = 13, kKeyEnter = 3, kKeyBackspace = 8, kKeyDelete = 127,
                kKeyEscape = 27;
constexpr short kCodeTab = 48, kCodeLeft = 123, kCodeRight = 124, kCodeDown = 125, kCodeUp = 126;
constexpr int32_t kModeDirection = 52, kModeRotateDart = 58, kModeInsertDart = 64,
                  kModeAnchorDistance = 80, kModeZoomEntry = 54, kModeStateShown = 81;
constexpr double kWholeTol = 0.0001;
constexpr short kMinCount = 2;   /* fewer parts divide nothing */
constexpr short kEntryFormat = 52;

DocStateRec *curState(void) {
  return gCurPatDoc && (*gCurPatDoc)->state ? *(*gCurPatDoc)->state : nullptr;
}

TEHandle entryTE(void) {
  DocStateRec *st = curState();
  return st ? st->entryField : nullptr;
}

int32_t curField(void) {
  DocStateRec *st = curState();
  return st ? st->entryMode : kEntryModeNone;
}

int fieldCount(void) {
  DocStateRec *st = curState();
  if (!st) return kEntryFieldMax - 1;
  return st->readoutMode < kEntryFieldMax ? st->readoutMode : kEntryFieldMax;
}

bool valueFieldShown(void) { return fieldCount() == kEntryFieldMax; }

bool isValueMode(int32_t mode) { return mode == kModeDirection || mode == kModeRotateDart ||
                                        mode == kModeInsertDart || mode == kModeAnchorDistance; }

/* The field is a plain number, not a length. */
bool isPlainField(int field) {
  if (field == kEntryAngle) return true;
  if (field != kEntryValue) return false;
  DocStateRec *st = curState();
  return st && (st->snapMode == 8 || st->snapMode == 9 || st->editMode == kModeRotateDart);
}

/* Runs work with the current pattern window's port current at origin (0, 0), clipped to r.
   Without a window, drawing is skipped, but the entry record's editing (always) still runs. */
template <typename F>
void inStrip(const Rect &r, F &&work, bool always = false) {
  WindowPtr window = gCurPatWindow;
  if (!window) {
    if (always) work();
    return;
  }
  GrafPtr saved;
  GetPort(&saved);
  SetPortWindowPort(window);
  Point origin;
  GetOrigin(&origin);
  SetOrigin(0, 0);
  RgnHandle clip = NewRgn();
  GetClip(clip);
  ClipRect(&r);
  work();
  SetClip(clip);
  DisposeRgn(clip);
  SetOrigin(origin.h, origin.v);
  SetPort(saved);
}

/* The field's text drawn plainly, on the white of the bar. */
void drawFieldPlain(int field) {
  Rect r;
  entryFieldRect(field, &r);
  if (r.right <= r.left) return;
  inStrip(r, [&] { drawReadoutText(&r, gReadoutTexts[field]); });
}

/* The current field drawn by the entry record over its rectangle. */
void drawFieldEditing(int field) {
  TEHandle te = entryTE();
  Rect r;
  entryFieldRect(field, &r);
  if (!te || r.right <= r.left) return;
  inStrip(r, [&] {
    RGBColor back;
    GetBackColor(&back);
    BackColor(whiteColor);
    EraseRect(&r);
    TEUpdate(&r, te);
    RGBBackColor(&back);
  });
}

void drawField(int field) {
  if (field == curField()) drawFieldEditing(field);
  else drawFieldPlain(field);
}

void setFieldText(int field, ConstStringPtr text) {
  memcpy(gReadoutTexts[field], text, (size_t)text[0] + 1);
}

/* The typed text of the entry record, at most 255 characters. */
void entryText(Str255 out) {
  out[0] = 0;
  TEHandle te = entryTE();
  if (!te) return;
  long n = TEGetTextLength(te);
  if (n > 255) n = 255;
  if (n > 0) memcpy(out + 1, *TEGetText(te), (size_t)n);
  out[0] = (unsigned char)n;
}

void putEntryText(ConstStringPtr text) {
  TEHandle te = entryTE();
  if (!te) return;
  /* Selecting the text draws its highlight at once: in the read-out bar's coordinates, not those
     of the view a tool may have set, or the highlight lands inside the drawing. */
  Rect r;
  entryFieldRect(curField(), &r);
  inStrip(r, [&] {
    TESetText(text + 1, text[0], te);
    TESetSelect(0, 32767, te);
  }, true);
}

void invalStrip(void) {
  if (gCurPatWindow) invalReadoutFields(gCurPatWindow);
}

/* The remembered value of the field's current kind. */
double rememberedValue(void) {
  if (gSnapValueKind & kSnapValueCount) return gSnapCount;
  if (gSnapValueKind & kSnapValueDistance) return gSnapDistance;
  return gSnapPercent;
}

uint8_t valueKindOf(int32_t mode) {
  switch (mode) {
    case 8: return kSnapValueCount;
    case 9: return kSnapValuePercent;
    case 10: return kSnapValueDistance;
    default: return 0;
  }
}

/* Shows or hides the value field holding value. */
void showValueField(double value, int show) {
  DocStateRec *st = curState();
  if (!st) return;
  if (show) {
    if (st->readoutMode < kEntryFieldMax) {
      st->readoutMode = kEntryFieldMax;
      Rect r;
      entryFieldRect(kEntryValue, &r);
      InsetRect(&r, -1, -1);
      Rect wide = r;
      InsetRect(&wide, -1, -1);
      inStrip(wide, [&] {
        PenNormal();
        ForeColor(blackColor);
        FrameRect(&r);
      });
    }
    commitEntryField();
    st->entryMode = kEntryValue;
    gEntryValues[kEntryValue] = value;
    Str255 t;
    formatEntryValue(kEntryValue, value, t);
    setFieldText(kEntryValue, t);
    gEntryStates[kEntryValue] = kEntryStateCommitted;
    beginFieldTyping();
  } else {
    if (st->readoutMode >= kEntryFieldMax) {
      st->readoutMode = kEntryFieldMax - 1;
      Rect r;
      entryFieldRect(kEntryValue, &r);
      InsetRect(&r, -2, -2);
      inStrip(r, [&] {
        BackColor(whiteColor);
        EraseRect(&r);
      });
      /* The bar's own background comes back with the next update. */
      if (gCurPatWindow) InvalWindowRect(gCurPatWindow, &r);
    }
    if (st->entryMode != kEntryValue) commitEntryField();
    st->entryMode = kEntryModeNone;
    gEntryTyping = 0;
  }
  invalStrip();
}

/* Default snap-mode switch: the document's mode and the value field, nothing drawn. */
int plainToggleSnapMode(int32_t k) {
  DocStateRec *st = curState();
  if (!st) return 0;
  if ((k < 0 || k > 12) && k != kSnapOff) return 0;
  if (k == 8 && st->tool != 4 && st->tool != 401) return 0;
  int32_t old = st->snapMode;
  if (k == kSnapOff || k == old) {
    if (old != kSnapOff) showSnapValueField(old, 0);
    st->snapMode = kSnapOff;
    return 1;
  }
  if (old != kSnapOff) showSnapValueField(old, 0);
  st->snapMode = k;
  showSnapValueField(k, 1);
  return 1;
}

int noSnapStep(void) {
  traceHookDefault("gSnapSwitch.step");
  return 0;
}
int noToolKeys(const EventRecord *) {
  traceHookDefault("gSnapSwitch.toolKeys");
  return 0;
}

/* The next field from the current one by a selection key; -1 when the key selects none. */
int fieldForKey(short k) {
  const int32_t cur = curField();
  const int n = fieldCount();
  const bool outside = gKeysOutsideDrag != 0;
  const bool none = cur == kEntryModeNone || cur < 0 || cur >= n;
  if (k == kCodeTab || k == kCodeRight) {
    if (none) return kEntryX;
    if (!outside) return cur + 1 >= n ? kEntryX : cur + 1;
    if (cur == kEntryX) return kEntryY;
    if (cur == kEntryY) return valueFieldShown() ? kEntryValue : kEntryX;
    if (cur == kEntryValue) return kEntryX;
    return cur;
  }
  if (k == kCodeLeft) {
    if (none) return kEntryX;
    if (!outside) return cur == 0 ? n - 1 : cur - 1;
    if (cur == kEntryX) return valueFieldShown() ? kEntryValue : kEntryY;
    if (cur == kEntryY) return kEntryX;
    if (cur == kEntryValue) return kEntryY;
    return cur;
  }
  for (int i = 0; i < kEntryFieldKeys; i++)
    if (gFieldKeys[i] == k) {
      if (outside && i > kEntryY) return -1;
      return i;
    }
  return -1;
}

}  // namespace

SnapSwitchHooks gSnapSwitch = {plainToggleSnapMode, noSnapStep, noSnapStep, noSnapStep,
                               noSnapStep, noToolKeys};

/* ---- Fields ---- */

void entryFieldRect(int field, Rect *out) {
  readoutFieldRect(field, out);
  short right = gPWinRects[0].right;
  if (right > 0 && out->right > right) out->right = right;
  if (out->right < out->left) out->right = out->left;
}

void formatEntryValue(int field, double value, StringPtr out) {
  if (isPlainField(field)) {
    /* A plain number keeps its decimals in either unit system. */
    uint8_t was = gFormatAsLength;
    gFormatAsLength = 0;
    realToFormatText(value, out, kEntryFormat);
    gFormatAsLength = was;
  } else {
    inchesToText(value, out, kEntryFormat);
  }
}

void showFieldValue(int field) {
  if (field < 0 || field >= kEntryFieldMax) return;
  Str255 t;
  formatEntryValue(field, gEntryValues[field], t);
  setFieldText(field, t);
  if (field == curField()) putEntryText(t);
  gEntryStates[field] = kEntryStateCommitted;
  drawField(field);
}

void beginFieldTyping(void) {
  const int32_t field = curField();
  TEHandle te = entryTE();
  if (field < 0 || field >= kEntryFieldMax || !te) return;
  Str255 t;
  if (gEntryStates[field] != kEntryStateEmpty) formatEntryValue(field, gEntryValues[field], t);
  else memcpy(t, gReadoutTexts[field], (size_t)gReadoutTexts[field][0] + 1);
  Rect r;
  entryFieldRect(field, &r);
  /* An active record draws at every change, so the record moves to the field, takes the text
     and is activated in the bar's coordinates: in those of the view a tool may have set, the
     old field's text and highlight would land inside the drawing. */
  inStrip(r, [&] {
    TESetDestRect(te, &r);
    TESetViewRect(te, &r);
  }, true);
  putEntryText(t);
  inStrip(r, [&] { TEActivate(te); }, true);
  drawFieldEditing(field);
}

void typeIntoEntryField(short c) {
  const int32_t field = curField();
  TEHandle te = entryTE();
  if (field < 0 || field >= kEntryFieldMax || !te || !isEntryFieldChar(c)) return;
  Rect r;
  entryFieldRect(field, &r);
  if (c == kKeyDelete || c == kKeyEscape) {
    inStrip(r, [&] {
      TESetSelect(0, 32767, te);
      TEDelete(te);
    }, true);
    clearEntryField();
    return;
  }
  gEntryStates[field] = kEntryStateTyped;
  inStrip(r, [&] { TEKey(c, te); }, true);
  gEntryTyping = 1;
}

void commitEntryField(void) {
  DocStateRec *st = curState();
  const int32_t field = curField();
  if (!st || field < 0 || field >= kEntryFieldMax) return;
  if (gEntryTyping) {
    gEntryTyping = 0;
    Str255 text;
    entryText(text);
    double v = 0;
    uint8_t was = gFormatAsLength;
    if (isPlainField(field)) gFormatAsLength = 0;
    int ok = parseLengthText(text, &v);
    gFormatAsLength = was;
    if (ok) gEntryValues[field] = v;
    Str255 t;
    formatEntryValue(field, gEntryValues[field], t);
    setFieldText(field, t);
    putEntryText(t);
    gEntryStates[field] = kEntryStateCommitted;
    gCommittedField = field;
  }
  drawField(field);
  if (field != kEntryValue) return;
  if (gSnapValueKind & kSnapValuePercent) {
    gSnapPercent = gEntryValues[kEntryValue];
  } else if (gSnapValueKind & kSnapValueDistance) {
    gSnapDistance = gEntryValues[kEntryValue];
  } else if (gSnapValueKind & kSnapValueCount) {
    double v = gEntryValues[kEntryValue];
    if (fabs(v - nearbyint(v)) <= kWholeTol && nearbyint(v) >= kMinCount) {
      gSnapCount = nearbyint(v);
    } else {
      beepWithMessage(kBeepBadCount);
      gEntryValues[kEntryValue] = gSnapCount;
      Str255 t;
      formatEntryValue(kEntryValue, gSnapCount, t);
      setFieldText(kEntryValue, t);
      putEntryText(t);
      drawField(kEntryValue);
    }
  }
}

void clearEntryField(void) {
  const int32_t field = curField();
  if (field < 0 || field >= kEntryFieldMax) return;
  gEntryStates[field] = kEntryStateEmpty;
  gEntryTyping = 0;
  switch (field) {
    case kEntryX: gEntryStates[kEntryDX] = kEntryStateEmpty; break;
    case kEntryDX: gEntryStates[kEntryX] = kEntryStateEmpty; break;
    case kEntryY: gEntryStates[kEntryDY] = kEntryStateEmpty; break;
    case kEntryDY: gEntryStates[kEntryY] = kEntryStateEmpty; break;
    default: break;
  }
  clearTrackConstraint();
  constrainToSnapEdge(gTrackOrigin);
  /* Rebuilt from what is still committed, in index order. A partner field (DX of X, DY of Y)
     describes the line its partner gave, so once one of a pair is in, the other is skipped:
     combining the same line twice would find it parallel and drop the other fields. */
  bool lineOfPair[2] = {false, false};
  for (int i = kEntryX; i <= kEntryAngle; i++) {
    if (gEntryStates[i] != kEntryStateCommitted) continue;
    if (i <= kEntryDY) {
      if (lineOfPair[i % 2]) continue;
      lineOfPair[i % 2] = true;
    }
    DPoint origin = gTrackOrigin;
    gCommittedField = i;
    buildTrackConstraint(&origin);
  }
  gCommittedField = kEntryModeNone;
}

void updateEntryField(void) {
  TEHandle te = entryTE();
  const int32_t field = curField();
  if (!te || field < 0 || field >= kEntryFieldMax) return;
  Rect r;
  entryFieldRect(field, &r);
  inStrip(r, [&] { TEIdle(te); });
}

/* ---- Keys ---- */

int selectEntryFieldByKey(short keyCode) {
  DocStateRec *st = curState();
  if (!st) return 0;
  int next = fieldForKey(keyCode);
  if (next < 0) return 0;
  commitEntryField();
  int32_t old = st->entryMode;
  st->entryMode = next;
  if (old >= 0 && old < kEntryFieldMax && old != next) drawFieldPlain(old);
  beginFieldTyping();
  return 1;
}

int handleToolKey(const EventRecord *event, Boolean *handled) {
  DocStateRec *st = curState();
  const short c = (short)(event->message & charCodeMask);
  const short k = (short)((event->message & keyCodeMask) >> 8);
  if (handled) *handled = 0;
  if (!st) return kToolKeyGoOn;
  if (isHelpKey(k, c, event->modifiers)) {
    doHelpKey();
    if (handled) *handled = 1;
    return kToolKeyGoOn;
  }
  if (event->modifiers & cmdKey) {
    /* During a drag only the first menu's second item is open to a command key. */
    disableAllMenuItems();
    enableMenuItem(kMenuIds[0], 2);
    long choice = MenuKey(c);
    if ((choice >> 16) != 0 && gMenuHooks.doMenuChoice) gMenuHooks.doMenuChoice(choice, 1);
    if (handled) *handled = 1;
    return kToolKeyGoOn;
  }
  if (c == kKeyEscape && st->editMode == kModeAnchorDistance) return kToolKeyCancel;
  if (c != kKeyReturn && c != kKeyEnter) {
    if (st->entryMode == kEntryModeNone && (c == kKeyBackspace || c == kKeyDelete || c == kKeyEscape))
      return kToolKeyCancel;
    if (selectEntryFieldByKey(k)) {
      if (handled) *handled = 1;
      return kToolKeyGoOn;
    }
    if (st->entryMode != kEntryModeNone) {
      typeIntoEntryField(c);
      if (handled && isEntryFieldChar(c)) *handled = 1;
    }
    if (k == kCodeUp) {
      if (st->snapMode == kSnapOff) gSnapSwitch.selectLastSnapMode();
      else gSnapSwitch.selectPrevSnapMode();
      if (handled) *handled = 1;
    } else if (k == kCodeDown) {
      if (st->snapMode == kSnapOff) gSnapSwitch.selectFirstSnapMode();
      else gSnapSwitch.selectNextSnapMode();
      if (handled) *handled = 1;
    }
    if (c == ' ' && !gEntryTyping) gSnapSwitch.toggleSnapMode(kSnapOff);
    return kToolKeyGoOn;
  }
  if (isValueMode(st->editMode)) {
    commitEntryField();
    return kToolKeyCommitted;
  }
  if (st->entryMode == kEntryValue) {
    commitEntryField();
    return kToolKeyGoOn;
  }
  if (gTrackConstraint.kind == kTrackFree && !gEntryTyping) return kToolKeyNothing;
  commitEntryField();
  return kToolKeyCommitted;
}

int handleWindowToolKey(const EventRecord *event, int flag) {
  DocStateRec *st = curState();
  gKeysOutsideDrag = 1;
  const bool valueBefore = st && st->entryMode == kEntryValue;
  Boolean handled = 0;
  int result = handleToolKey(event, &handled);
  if (result == kToolKeyGoOn && !handled) {
    /* The view's zoom and pan keys, then the tool keys. */
    if (!viewKeyDown(event)) gSnapSwitch.windowToolKeys(event);
  }
  buildTrackConstraint(nullptr);
  gKeysOutsideDrag = 0;
  st = curState();
  if (flag && valueBefore && st && !isValueMode(st->editMode)) return kToolKeyGoOn;
  return result;
}

/* ---- The strip ---- */

void clickEntryField(Point where, int dragging) {
  DocStateRec *st = curState();
  if (!st) return;
  if ((*gCurPatDoc)->shownState >= 0) {
    /* While a saved state is on view the strip only leads back to the document's own
       content. */
    if (st->editMode != kModeStateShown) showState(-1);
    return;
  }
  const int n = fieldCount();
  int hit = -1;
  for (int i = 0; i < n; i++) {
    Rect r;
    entryFieldRect(i, &r);
    if (PtInRect(where, &r)) {
      hit = i;
      break;
    }
  }
  if (hit < 0) return;
  if (!dragging && hit != kEntryX && hit != kEntryY && hit != kEntryValue) return;
  if (hit != st->entryMode) {
    commitEntryField();
    int32_t old = st->entryMode;
    st->entryMode = hit;
    if (old >= 0 && old < kEntryFieldMax) drawFieldPlain(old);
    beginFieldTyping();
    return;
  }
  TEHandle te = entryTE();
  if (te) {
    Rect r;
    entryFieldRect(hit, &r);
    inStrip(r, [&] { TEClick(where, 0, te); });
  }
  if (hit != kEntryValue) gEntryStates[hit] = kEntryStateTyped;
  gEntryTyping = 1;
}

void showSnapValueField(int32_t mode, int show) {
  uint8_t kind = valueKindOf(mode);
  if (!kind) {
    gSnapValueKind = 0;
    invalStrip();
    return;
  }
  gSnapValueKind = kind;
  showValueField(rememberedValue(), show);
}

void showEntryValue(double value, int show) {
  DocStateRec *st = curState();
  gSnapValueKind = st ? valueKindOf(st->snapMode) : 0;
  showValueField(value, show);
}

void drawEntryFields(int first, int last, int all) {
  if (first < 0) first = 0;
  if (last >= kEntryFieldMax) last = kEntryFieldMax - 1;
  for (int i = first; i <= last; i++) {
    if (!all && gEntryStates[i] != kEntryStateEmpty) continue;
    if (gEntryStates[i] != kEntryStateEmpty) {
      Str255 t;
      formatEntryValue(i, gEntryValues[i], t);
      setFieldText(i, t);
    }
    drawField(i);
  }
}

void deactivateEntryFields(void) {
  DocStateRec *st = curState();
  if (!st || gHelpMode) return;
  TEHandle te = entryTE();
  /* Emptying and deactivating the record draw it: in the bar's coordinates, as above. */
  Rect r = {0, 0, 0, 0};
  if (te) TEGetViewRect(te, &r);
  if (st->editMode != kModeZoomEntry) {
    if (te) inStrip(r, [&] { TESetText("", 0, te); }, true);
    resetTrackConstraints();
    st->entryMode = kEntryModeNone;
  }
  if (te) inStrip(r, [&] { TEDeactivate(te); }, true);
  clearReadouts();
}

/* ---- The shell's entry points ---- */

namespace {

void idleField(WindowPtr) { updateEntryField(); }

void activateField(WindowPtr) {
  TEHandle te = entryTE();
  const int32_t field = curField();
  if (!te || field < 0 || field >= kEntryFieldMax) return;
  Rect r;
  entryFieldRect(field, &r);
  inStrip(r, [&] { TEActivate(te); }, true);
}

void drawFields(WindowPtr) { drawEntryFields(0, fieldCount() - 1, 1); }

}  // namespace

/* Field i of the read-out bar for the drawing side's clearing: its text and its rectangle. */
static int readoutField(int i, StringPtr *text, Rect *rect) {
  if (i < 0 || i >= kReadoutTexts) return 0;
  *text = gReadoutTexts[i];
  entryFieldRect(i, rect);
  return 1;
}

void installEntryFieldHooks(void) {
  gReadoutFieldHook = readoutField;
  gAppHooks.updateEntryField = idleField;
  gWindowHooks.activateEntryField = activateField;
  gWindowHooks.endEntryAndClearReadouts = deactivateEntryFields;
  gWindowHooks.drawReadoutFields = drawFields;
}
