/*
 * windowsInt.h: the window record, which the dialog, control, list and text-edit managers and
 * the frame renderer look into. Programs see only the calls of windows.h.
 */
#ifndef VESTAMO_TOOLBOX_WINDOWS_INT_H
#define VESTAMO_TOOLBOX_WINDOWS_INT_H

#include <string>
#include <vector>

#include "platform/toolbox/drawing.h"
#include "platform/toolbox/uiGeomInt.h"
#include "platform/toolbox/windows.h"

struct ControlRecord;
struct DialogData;
struct WindowPort;

struct WindowRecord {
  uint32_t nSerial = 0;         /* the number in update and activate event messages */
  short iVariant = 0;           /* window definition (procID & 15) */
  Rect rContent{};              /* content, global */
  bool bVisible = false;
  bool bHilited = false;        /* drawn as the active window */
  bool bFloating = false;       /* a tip: drawn in front, never the active window, never hit */
  bool bGoAway = false;         /* has a close box (document kinds only) */
  short windowKind = userKind;  /* userKind, dialogKind, or what the program sets */
  long refCon = 0;
  std::string title;
  tbui::Area update;            /* update area, local coordinates */
  tbui::Area updating;          /* what BeginUpdate took over, until EndUpdate */
  bool bInUpdate = false;
  Rect rUserState{};            /* content before zooming out, global */
  Rect rStdState{};             /* content when zoomed out, global; empty: the document area */
  bool bZoomed = false;
  std::vector<ControlRecord *> aControl; /* controls.cpp: front (last drawn) last */
  DialogData *pDialog = nullptr;         /* dialogs.cpp: set for dialog windows */
  WindowPort *pPort = nullptr;           /* windowdraw.cpp: made on first GetWindowPort */
};

namespace tbui {

bool hasTitleBar(const WindowRecord *w);
bool hasGrowBox(const WindowRecord *w);
bool hasZoomBox(const WindowRecord *w);
Rect titleBarRect(const WindowRecord *w);   /* global; empty without a title bar */
Rect closeBoxRect(const WindowRecord *w);   /* global; empty without one */
Rect zoomBoxRect(const WindowRecord *w);
Rect growBoxRect(const WindowRecord *w);
Rect structureRect(const WindowRecord *w);
bool windowIsListed(const WindowRecord *w); /* false for a pointer not (or no longer) ours */
const std::vector<WindowRecord *> &windowList(); /* front to back */

/* windowdraw.cpp: the frame surface and window ports */
void frameChanged();                       /* the list changed: repaint the chrome, refit ports */
void updateChanged(WindowRecord *w);       /* BeginUpdate or EndUpdate: refit its visible region */
void disposeWindowPort(WindowRecord *w);
GrafPort *chromePort();                    /* whole-frame port for the chrome, origin (0, 0) */

} // namespace tbui

/* What the event manager asks of the window manager: a pending activate event (before queued
 * events) or update event (after them) that matches mask. */
bool tbTakeActivateEvent(EventMask mask, EventRecord *pEvent, bool bRemove);
bool tbTakeUpdateEvent(EventMask mask, EventRecord *pEvent, bool bRemove);

#endif
