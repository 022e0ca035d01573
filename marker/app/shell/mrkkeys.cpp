/*
 * mrkkeys.cpp: the marker's keys (see mrkkeys.h).
 */
#include "marker/app/shell/mrkkeys.h"

#include "marker/app/commands/mrkselect.h"
#include "marker/app/draw/mrkinval.h"
#include "marker/app/shell/mrkhooks.h"
#include "marker/app/shell/mrklayout.h"
#include "marker/app/shell/mrkmenus.h"
#include "marker/app/shell/mrktools.h"
#include "marker/app/shell/mrkwindow.h"
#include "marker/model/draghooks.h"
#include "marker/model/mrkdoc.h"
#include "platform/toolbox/cursors.h"
#include "platform/toolbox/drawing.h"
#include "services/menubar/cmdtrace.h"
#include "services/ui/keystate.h"
#include "services/util/hooktrace.h"

namespace {

// Turns a key event into one marker command by a chain of early returns in doKeyDown, so the order
// of its tests decides which meaning of a key wins. The busy test looks at the marker of
// gMarkerWindow, while the editing steps work on gCurMarker. Work done elsewhere is reached
// through gMrkKeyHooks, whose defaults mostly just trace the call; a result that reports a change
// goes through markDirty to the window's changed flag.
void jobKeyNotBuilt(const EventRecord *e) {
  traceHookDefault("gMrkKeyHooks.jobKeyNotBuilt");
  traceCmd("nestJobKey", (int32_t)(e->message & 0xFFFF), 0, 0, 0);
}
long bumpNotBuilt(short key, int shift, int against) {
  traceCmd("doBumpKey", key, shift, against, 0);
  return 0;
}
void valueKeyRecorded(short ch, short keyCode) {
  traceHookDefault("gMrkKeyHooks.valueKeyRecorded");
  traceCmd("valueEntryKey", ch, keyCode, 0, 0);
}
void zoomNotBuilt(int in, int wheel) { traceCmd("zoomStep", in, wheel, 0, 0); }
void startNotBuilt(void) {
  traceHookDefault("gMrkKeyHooks.startNotBuilt");
  traceCmd("scrollToStart", 0, 0, 0, 0);
}
void endNotBuilt(void) {
  traceHookDefault("gMrkKeyHooks.endNotBuilt");
  traceCmd("scrollToEnd", 0, 0, 0, 0);
}
int handNotBuilt(Point p) {
  traceHookDefault("gMrkKeyHooks.handNotBuilt");
  traceCmd("trackHandScroll", p.h, p.v, 0, 0);
  return 0;
}

MrkStateRec *stateOf(MrkDoc **doc) {
  return doc && (*doc)->patDoc && (*(*doc)->patDoc)->state ? *(*(*doc)->patDoc)->state : nullptr;
}

void markDirty(long changed) {
  if (changed && gMrkMenuHooks.setMarkerDirty) gMrkMenuHooks.setMarkerDirty(gMarkerWindow);
}

/* The tool a translated key chooses, -1 for none. */
int32_t toolForKey(uint8_t code) {
  // Codes 0x53 to 0x59 map by offset onto consecutive tool numbers starting at kToolFlipH, so 0x55
  // gives kToolFlipH + 2. Those tool constants must stay consecutive and in this order.
  switch (code) {
    case 0x52: return kToolArrow;
    case 0x41: return kToolMove;
    case 0x5B: return kToolGuide;
    case 0x51: return kToolBump;
    case 0x4B: return kToolPolyline;
    case kKeyClearChar: return kToolCutOrder;
    case 0x43: return kToolZoom;
    default: return code >= 0x53 && code <= 0x59 ? code - 0x53 + kToolFlipH : -1;
  }
}

// GetMouse answers in the coordinates of the current port, so the marker window's port is set
// first. The caller's port is restored before the pane test, which needs only the point.
bool mouseInPane(void) {
  if (!gMarkerWindow) return false;
  GrafPtr saved;
  GetPort(&saved);
  SetPortWindowPort(gMarkerWindow);
  Point p;
  GetMouse(&p);
  SetPort(saved);
  return markerPaneAt(p) == 0;
}

} // namespace

MrkKeyHooks gMrkKeyHooks = {jobKeyNotBuilt, bumpNotBuilt, valueKeyRecorded, zoomNotBuilt,
                            startNotBuilt,  endNotBuilt,  handNotBuilt,     isKeyPressed};

void doKeyDown(const EventRecord *event) {
  WindowPtr front = FrontWindow();
  MrkWindowHandle rec = mrkWindowRec(front);
  if (!rec) return;
  if ((*rec)->kind == kMrkWinJob) {
    gMrkKeyHooks.nestJobKey(event);
    return;
  }
  // The event message carries the character in its low byte and the key code in the byte above it,
  // hence the shift by 8.
  const short ch = (short)(event->message & charCodeMask);
  const short keyCode = (short)((event->message & keyCodeMask) >> 8);
  MrkDoc **doc = gMarkerWindow ? windowMarker(gMarkerWindow) : nullptr;
  if (gMarkerWindow && doc && (gMrkAppHooks.isMarkerBusy(doc) || gMrkAppHooks.findQueuedNestJob(doc)))
    return;
  if (gMarkerWindow && (keyCode == kKeyRedraw1 || keyCode == kKeyRedraw2)) {
    invalMarkerWindow(gMarkerWindow);
    return;
  }
  MrkStateRec *st = stateOf(gCurMarker);
  // This comes after the redraw keys, so those still work while a value is being typed; later
  // rules, such as the arrows and Delete, do not see the key.
  if (st && st->word2 == kValueEntryMode) {
    gMrkKeyHooks.valueEntryKey(ch, keyCode);
    return;
  }
  if (keyCode != kKeyPadPlus && keyCode != kKeyPadMinus && gCurMarker && (*gCurMarker)->options &&
      (*(*gCurMarker)->options)->showMatch) {
    // The line is handled while showMatch is still set; clearing the flag afterwards keeps the
    // next key from calling drawMeasureLine again.
    drawMeasureLine(gCurMarker);
    (*(*gCurMarker)->options)->showMatch = 0;
  }
  if (keyCode == kKeyUp || keyCode == kKeyDown || keyCode == kKeyLeft || keyCode == kKeyRight) {
    if (!gCurMarker) return;
    // With S held the shift state is not passed on: the bump gets shift 0 and against 1.
    if (gMrkKeyHooks.isKeyHeld(kKeyCodeS))
      markDirty(gMrkKeyHooks.doBumpKey(keyCode, 0, 1));
    else
      markDirty(gMrkKeyHooks.doBumpKey(keyCode, (event->modifiers & shiftKey) != 0, 0));
    return;
  }
  /* "No key" (-1) is kKeyClearChar here: the cut-order tool's key and the zoom-out sign. */
  const uint8_t code = (uint8_t)keypadCommandKey(ch, keyCode);
  switch (code) {
    case kKeyDelete:
    case kKeyClear:
    case kKeyForwardDelete:
      if (gCurMarker && !isMrkSelEmpty()) markDirty(gMrkToolCmdHooks.deleteSelectionCmd());
      return;
    case kKeyPadPlus:
    case kKeyPadMinus:
      // The second argument tests the typed character, not the translated code: character 255 asks
      // for a zoom around the last wheel point.
      gMrkKeyHooks.zoomStep(code == kKeyPadPlus, ch == kKeyClearChar);
      return;
    case kKeyHome: gMrkKeyHooks.scrollToStart(); return;
    case kKeyEnd: gMrkKeyHooks.scrollToEnd(); return;
    default: break;
  }
  const int32_t tool = toolForKey(code);
  if (tool >= 0) {
    setMarkerTool(tool);
    return;
  }
  if (!mouseInPane()) return;
  if (ch == 'Z' || ch == 'z') {
    setMarkerTool(kToolZoom);
  } else if (ch == ' ' && keyCode == kKeySpacePan) {
    GrafPtr saved;
    GetPort(&saved);
    SetPortWindowPort(gMarkerWindow);
    Point p;
    GetMouse(&p);
    SetPort(saved);
    gMrkKeyHooks.trackHandScroll(p);
  }
}
