/*
 * controls.cpp: control records, their values and ranges, part codes and tracking of presses.
 *
 * A control belongs to the window whose list holds it; a handle is checked against those lists
 * before use, so a control disposed of with its window is ignored rather than read after free.
 * Every change that shows (value, range, highlight, title, place) redraws the control at once
 * when it can be seen, as tracking feedback needs; drawing itself is controldraw.cpp's.
 *
 * Scroll bar layout: an arrow box of kScrollArrow pixels at each end, the track between them,
 * and a thumb of kScrollThumb pixels whose offset into the track is proportional to
 * (value - min) / (max - min). A bar whose range is a single value has no thumb and no live
 * parts, so a click on it does nothing.
 */
#include "platform/toolbox/controlsInt.h"

#include <algorithm>
#include <new>

#include "platform/toolbox/backend.h"
#include "platform/toolbox/uiReadInt.h"
#include "platform/toolbox/regions.h"
#include "platform/toolbox/windowsInt.h"

using tbui::makeRect;
using tbui::pointIn;
using tbui::rectEmpty;

namespace {

constexpr int kThumbSlop = 24;    /* a thumb released this far beyond the bar still counts; further
                                     away the person has taken it back */
constexpr uint32_t kRepeatTicks = 3; /* live input: pause between action calls while an arrow is
                                        held, about 20 steps a second */

bool kindOf(short procID, ControlKind *pKind) {
  if (procID == popupMenuProc) {
    *pKind = ControlKind::popup;
    return true;
  }
  switch (procID & ~7) {   /* the low bits choose variations (title font) */
    case pushButProc:
      switch (procID & 7) {
        case pushButProc: *pKind = ControlKind::button; return true;
        case checkBoxProc: *pKind = ControlKind::checkBox; return true;
        case radioButProc: *pKind = ControlKind::radio; return true;
        default: return false;
      }
    case scrollBarProc: *pKind = ControlKind::scrollBar; return true;
    default: return false;
  }
}

/* Pulls the value into the range; a maximum below the minimum is raised to it. */
void settleRange(ControlRecord *c) {
  if (c->max < c->min) c->max = c->min;
  c->value = static_cast<short>(tbui::clampInt(c->value, c->min, c->max));
}

/* A field of a listed control, or fallback for a stale handle. */
template <typename T>
T field(ControlHandle c, T ControlRecord::*pField, T fallback = T()) {
  return tbui::controlIsListed(c) ? c->*pField : fallback;
}

void redraw(ControlRecord *c) { tbDrawControl(c); }

Point toLocal(const ControlRecord *c, Point global) {
  GlobalToLocalWindow(c->pOwner, &global);
  return global;
}

int axisOf(const tbui::ScrollLayout &l, Point p) { return l.bVertical ? p.v : p.h; }

int thumbOffsetOf(const ControlRecord *c, const tbui::ScrollLayout &l) {
  if (c->max <= c->min) return 0;
  return static_cast<int>(static_cast<long>(c->value - c->min) * l.slack / (c->max - c->min));
}

short valueAtOffset(const ControlRecord *c, const tbui::ScrollLayout &l, int offset) {
  if (l.slack <= 0) return c->value;
  long range = c->max - c->min;
  return static_cast<short>(c->min + (offset * range + l.slack / 2) / l.slack);
}

/* Live input only: a short pause, so that a held arrow steps at a pace a person can follow. */
void repeatPause() {
  if (displayBackend()->bLiveInput) displayBackend()->xWaitForInput(kRepeatTicks);
}

/* Arrows and page areas: the action runs at once and for every step while held. */
short trackRepeating(ControlRecord *c, short part, Point startGlobal, ControlActionProcPtr xAction) {
  HiliteControl(c, part);
  if (xAction) xAction(c, part);
  Point p = startGlobal;
  bool bIn = true;
  while (tbui::trackMouse(&p)) {
    if (!tbui::controlIsListed(c)) return 0;  /* the action procedure disposed of it */
    bIn = TestControl(c, toLocal(c, p)) == part;
    HiliteControl(c, bIn ? part : 0);
    repeatPause();
    if (xAction) xAction(c, bIn ? part : 0);
  }
  if (!tbui::controlIsListed(c)) return 0;
  bIn = TestControl(c, toLocal(c, p)) == part;
  HiliteControl(c, 0);
  return bIn ? part : 0;
}

/* The thumb follows the mouse along the bar; the value changes only on release near the bar. */
short trackThumb(ControlRecord *c, Point startGlobal) {
  tbui::ScrollLayout l = tbui::scrollLayout(c);
  int start = thumbOffsetOf(c, l);
  int startAxis = axisOf(l, toLocal(c, startGlobal));
  Point p = startGlobal;
  auto offsetAt = [&](Point global) {
    return tbui::clampInt(start + axisOf(l, toLocal(c, global)) - startAxis, 0, l.slack);
  };
  HiliteControl(c, inThumb);
  while (tbui::trackMouse(&p)) {
    c->thumbDrag = offsetAt(p);
    redraw(c);
  }
  c->thumbDrag = -1;
  Rect rSlop = tbui::insetRect(c->rBounds, -kThumbSlop, -kThumbSlop);
  bool bKeep = pointIn(toLocal(c, p), rSlop);
  short newValue = valueAtOffset(c, l, offsetAt(p));
  HiliteControl(c, 0);
  if (!bKeep) return 0;
  SetControlValue(c, newValue);
  return inThumb;
}

/* Buttons and boxes: highlighted while the mouse is over them; counted only when released there. */
short trackButton(ControlRecord *c, short part, Point startGlobal) {
  Point p = startGlobal;
  HiliteControl(c, part);
  while (tbui::trackMouse(&p)) HiliteControl(c, TestControl(c, toLocal(c, p)) == part ? part : 0);
  bool bIn = TestControl(c, toLocal(c, p)) == part;
  HiliteControl(c, 0);
  return bIn ? part : 0;
}

short trackPopup(ControlRecord *c) {
  Point topLeft{c->rBounds.top, c->rBounds.left};
  LocalToGlobalWindow(c->pOwner, &topLeft);
  HiliteControl(c, kControlMenuPart);
  long choice = PopUpMenuSelect(c->hMenu, topLeft.v, topLeft.h, c->value);
  HiliteControl(c, 0);
  short item = static_cast<short>(choice & 0xFFFF);
  if (!choice || item < 1) return 0;
  SetControlValue(c, item);
  return kControlMenuPart;
}

} // namespace

namespace tbui {

bool controlIsListed(const ControlRecord *c) {
  if (!c) return false;
  for (const WindowRecord *w : windowList())
    if (std::find(w->aControl.begin(), w->aControl.end(), c) != w->aControl.end()) return true;
  return false;
}

ScrollLayout scrollLayout(const ControlRecord *c) {
  ScrollLayout l{};
  const Rect &b = c->rBounds;
  l.bVertical = b.bottom - b.top > b.right - b.left;
  int length = l.bVertical ? b.bottom - b.top : b.right - b.left;
  /* A bar shorter than two arrows squeezes them and has no track. */
  int arrow = std::min(kScrollArrow, length / 2);
  if (l.bVertical) {
    l.rUp = makeRect(b.top, b.left, b.top + arrow, b.right);
    l.rDown = makeRect(b.bottom - arrow, b.left, b.bottom, b.right);
    l.rTrack = makeRect(b.top + arrow, b.left, b.bottom - arrow, b.right);
  } else {
    l.rUp = makeRect(b.top, b.left, b.bottom, b.left + arrow);
    l.rDown = makeRect(b.top, b.right - arrow, b.bottom, b.right);
    l.rTrack = makeRect(b.top, b.left + arrow, b.bottom, b.right - arrow);
  }
  int trackLength = l.bVertical ? l.rTrack.bottom - l.rTrack.top : l.rTrack.right - l.rTrack.left;
  l.slack = trackLength - kScrollThumb;
  l.rThumb = Rect{0, 0, 0, 0};
  if (c->max > c->min && l.slack >= 0)
    l.rThumb = thumbAt(l, c->thumbDrag >= 0 ? c->thumbDrag : thumbOffsetOf(c, l));
  return l;
}

Rect thumbAt(const ScrollLayout &l, int offset) {
  const Rect &t = l.rTrack;
  if (l.bVertical) return makeRect(t.top + offset, t.left, t.top + offset + kScrollThumb, t.right);
  return makeRect(t.top, t.left + offset, t.bottom, t.left + offset + kScrollThumb);
}

} // namespace tbui

/* ---- Making and disposing ---- */

ControlHandle NewControl(WindowPtr owner, const Rect *boundsRect, ConstStringPtr title,
                         Boolean visible, short value, short min, short max, short procID,
                         long refCon) {
  ControlKind eKind;
  if (!tbui::windowIsListed(owner) || !boundsRect || !kindOf(procID, &eKind)) return nullptr;
  auto *c = new (std::nothrow) ControlRecord;
  if (!c) return nullptr;
  c->pOwner = owner;
  c->eKind = eKind;
  c->procID = procID;
  c->rBounds = *boundsRect;
  c->title = tbui::fromPascal(title);
  c->value = value;
  c->min = min;
  c->max = max;
  c->refCon = refCon;
  c->bVisible = visible != 0;
  if (eKind == ControlKind::popup) {
    /* The minimum names the menu; it is taken from the menu list or the resource file and kept
       out of the bar, as every pop-up menu is. */
    MenuHandle hMenu = GetMenuHandle(min);
    if (!hMenu && (hMenu = GetMenu(min)) != nullptr) InsertMenu(hMenu, hierMenu);
    if (!hMenu || CountMItems(hMenu) < 1) {
      delete c;
      return nullptr;
    }
    c->hMenu = hMenu;
    c->min = 1;
    c->max = CountMItems(hMenu);
    c->value = 1;
  }
  settleRange(c);
  owner->aControl.push_back(c);
  redraw(c);
  return c;
}

ControlHandle GetNewControl(short controlID, WindowPtr owner) {
  tbui::ControlTemplate t;
  if (!tbui::readControlTemplate(controlID, &t)) return nullptr;
  Str255 title;
  tbui::toPascal(t.title, title);
  ControlHandle c = NewControl(owner, &t.rBounds, title, t.bVisible, t.value, t.min, t.max,
                               t.procID, t.refCon);
  if (!c) tbui::templateFail("'CNTL' " + std::to_string(controlID) + " names no control kind we have");
  return c;
}

void DisposeControl(ControlHandle theControl) {
  if (!tbui::controlIsListed(theControl)) return;
  auto &a = theControl->pOwner->aControl;
  a.erase(std::find(a.begin(), a.end(), theControl));
  if (theControl->bVisible) InvalWindowRect(theControl->pOwner, &theControl->rBounds);
  delete theControl;
}

void KillControls(WindowPtr window) {
  if (!tbui::windowIsListed(window)) return;
  std::vector<ControlRecord *> a;
  a.swap(window->aControl);
  for (ControlRecord *c : a) delete c;
}

/* ---- Showing and drawing ---- */

void ShowControl(ControlHandle theControl) {
  if (!tbui::controlIsListed(theControl) || theControl->bVisible) return;
  theControl->bVisible = true;
  redraw(theControl);
}

void HideControl(ControlHandle theControl) {
  if (!tbui::controlIsListed(theControl) || !theControl->bVisible) return;
  theControl->bVisible = false;
  InvalWindowRect(theControl->pOwner, &theControl->rBounds);
}

Boolean IsControlVisible(ControlHandle theControl) {
  return tbui::controlIsListed(theControl) && theControl->bVisible;
}

void HiliteControl(ControlHandle theControl, short hiliteState) {
  if (!tbui::controlIsListed(theControl) || theControl->hilite == hiliteState) return;
  theControl->hilite = hiliteState;
  redraw(theControl);
}

short GetControlHilite(ControlHandle theControl) { return field(theControl, &ControlRecord::hilite); }

void DrawControls(WindowPtr window) {
  if (!tbui::windowIsListed(window)) return;
  for (ControlRecord *c : window->aControl) tbDrawControl(c);
}

void Draw1Control(ControlHandle theControl) {
  if (tbui::controlIsListed(theControl)) tbDrawControl(theControl);
}

void UpdateControls(WindowPtr window, RgnHandle updateRgn) {
  if (!tbui::windowIsListed(window)) return;
  for (ControlRecord *c : window->aControl)
    if (!updateRgn || RectInRgn(&c->rBounds, updateRgn)) tbDrawControl(c);
}

/* ---- Place and size ---- */

void MoveControl(ControlHandle theControl, short h, short v) {
  if (!tbui::controlIsListed(theControl)) return;
  if (theControl->bVisible) InvalWindowRect(theControl->pOwner, &theControl->rBounds);
  theControl->rBounds = tbui::offsetRect(theControl->rBounds, h - theControl->rBounds.left,
                                         v - theControl->rBounds.top);
  redraw(theControl);
}

void SizeControl(ControlHandle theControl, short w, short h) {
  if (!tbui::controlIsListed(theControl)) return;
  if (theControl->bVisible) InvalWindowRect(theControl->pOwner, &theControl->rBounds);
  Rect &b = theControl->rBounds;
  b = makeRect(b.top, b.left, b.top + std::max<short>(h, 0), b.left + std::max<short>(w, 0));
  redraw(theControl);
}

void GetControlBounds(ControlHandle theControl, Rect *pBounds) {
  *pBounds = tbui::controlIsListed(theControl) ? theControl->rBounds : Rect{0, 0, 0, 0};
}

/* ---- Values and properties ---- */

namespace {
/* Sets one of the three numbers and redraws when anything changed. */
void setNumber(ControlHandle c, short ControlRecord::*pField, short v) {
  if (!tbui::controlIsListed(c)) return;
  short oldValue = c->value, oldMin = c->min, oldMax = c->max;
  c->*pField = v;
  settleRange(c);
  if (c->value != oldValue || c->min != oldMin || c->max != oldMax) redraw(c);
}
} // namespace

short GetControlValue(ControlHandle theControl) { return field(theControl, &ControlRecord::value); }
void SetControlValue(ControlHandle theControl, short value) {
  setNumber(theControl, &ControlRecord::value, value);
}
short GetControlMinimum(ControlHandle theControl) { return field(theControl, &ControlRecord::min); }
void SetControlMinimum(ControlHandle theControl, short min) {
  setNumber(theControl, &ControlRecord::min, min);
}
short GetControlMaximum(ControlHandle theControl) { return field(theControl, &ControlRecord::max); }
void SetControlMaximum(ControlHandle theControl, short max) {
  setNumber(theControl, &ControlRecord::max, max);
}
long GetControlReference(ControlHandle theControl) { return field(theControl, &ControlRecord::refCon); }
void SetControlReference(ControlHandle theControl, long data) {
  if (tbui::controlIsListed(theControl)) theControl->refCon = data;
}
void SetControlTitle(ControlHandle theControl, ConstStringPtr title) {
  if (!tbui::controlIsListed(theControl)) return;
  theControl->title = tbui::fromPascal(title);
  redraw(theControl);
}
void GetControlTitle(ControlHandle theControl, StringPtr title) {
  tbui::toPascal(tbui::controlIsListed(theControl) ? theControl->title : std::string(), title);
}
short GetControlVariant(ControlHandle theControl) { return field(theControl, &ControlRecord::procID); }
WindowPtr GetControlOwner(ControlHandle theControl) { return field(theControl, &ControlRecord::pOwner); }
MenuHandle GetControlPopupMenuHandle(ControlHandle theControl) { return field(theControl, &ControlRecord::hMenu); }
void SetControlAction(ControlHandle theControl, ControlActionProcPtr actionProc) {
  if (tbui::controlIsListed(theControl)) theControl->xAction = actionProc;
}
ControlActionProcPtr GetControlAction(ControlHandle theControl) { return field(theControl, &ControlRecord::xAction); }

void SetControlTextFont(ControlHandle theControl, short font, short size) {
  if (!tbui::controlIsListed(theControl)) return;
  theControl->txFont = font;
  theControl->txSize = size > 0 ? size : 12;
}

void GetControlTextFont(ControlHandle theControl, short *font, short *size) {
  const bool bListed = tbui::controlIsListed(theControl);
  if (font) *font = bListed ? theControl->txFont : 0;
  if (size) *size = bListed ? theControl->txSize : 12;
}

/* ---- Finding and tracking ---- */

short TestControl(ControlHandle theControl, Point thePt) {
  if (!tbui::controlIsListed(theControl)) return 0;
  const ControlRecord *c = theControl;
  if (!c->bVisible || c->hilite == kControlInactive || !pointIn(thePt, c->rBounds)) return 0;
  switch (c->eKind) {
    case ControlKind::button: return inButton;
    case ControlKind::checkBox:
    case ControlKind::radio: return inCheckBox;
    case ControlKind::popup: return kControlMenuPart;
    case ControlKind::scrollBar: {
      if (c->max <= c->min) return 0;
      tbui::ScrollLayout l = tbui::scrollLayout(c);
      if (pointIn(thePt, l.rUp)) return inUpButton;
      if (pointIn(thePt, l.rDown)) return inDownButton;
      if (pointIn(thePt, l.rThumb)) return inThumb;
      if (rectEmpty(l.rThumb)) return 0;
      return axisOf(l, thePt) < (l.bVertical ? l.rThumb.top : l.rThumb.left) ? inPageUp : inPageDown;
    }
  }
  return 0;
}

short FindControl(Point thePoint, WindowPtr theWindow, ControlHandle *theControl) {
  *theControl = nullptr;
  if (!tbui::windowIsListed(theWindow) || !theWindow->bVisible) return 0;
  /* The last drawn lies on top, so it is asked first. */
  for (auto it = theWindow->aControl.rbegin(); it != theWindow->aControl.rend(); ++it) {
    short part = TestControl(*it, thePoint);
    if (part) {
      *theControl = *it;
      return part;
    }
    if ((*it)->bVisible && (*it)->hilite != kControlInactive && pointIn(thePoint, (*it)->rBounds))
      return 0;  /* an immovable bar still covers what lies under it */
  }
  return 0;
}

short TrackControl(ControlHandle theControl, Point startPoint, ControlActionProcPtr actionProc) {
  short part = TestControl(theControl, startPoint);
  if (!part) return 0;
  ControlRecord *c = theControl;
  Point startGlobal = startPoint;
  LocalToGlobalWindow(c->pOwner, &startGlobal);
  ControlActionProcPtr xAction = actionProc ? actionProc : c->xAction;
  switch (part) {
    case inUpButton:
    case inDownButton:
    case inPageUp:
    case inPageDown: return trackRepeating(c, part, startGlobal, xAction);
    case inThumb: return trackThumb(c, startGlobal);
    case kControlMenuPart: return trackPopup(c);
    default: return trackButton(c, part, startGlobal);
  }
}
