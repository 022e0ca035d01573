/*
 * patclick.cpp: the provisional pattern-window click (see patclick.h).
 */
#include "design/tools/patclick.h"

#include "design/tools/hiding.h"
#include "design/tools/pick.h"
#include "patmodel/patdoc.h"
#include "patmodel/viewmap.h"
#include "patmodel/windowinfo.h"
#include "platform/toolbox/drawing.h"
#include "shell/menubar/cmdtrace.h"
#include "shell/views/zoomctl.h"
#include "shell/windows/docwindows.h"
#include "shell/windows/scrollbars.h"

void doPatWindowClick(WindowPtr window, const EventRecord *event) {
  if (window == nullptr || event == nullptr) return;
  if (scrollBarClick(window, event->where)) return;
  /* The zoom control, zoom box and real-size button, a drag in zoom mode, the click that ends
     a typed zoom. */
  if (viewWindowClick(window, event)) return;
  WindowInfoRec **info = getWindowInfo(window);
  PatDoc **doc = info != nullptr ? (*info)->doc : nullptr;
  if (doc == nullptr || doc != gCurPatDoc) return;
  Point local = event->where;
  GlobalToLocalWindow(window, &local);
  if (!PtInRect(local, &gPWinRects[0])) return;
  DocStateRec *st = *(*doc)->state;
  const int tool = st->tool;
  const bool showHidden = st->editMode == 78;
  if (!showHidden && tool != 0 && tool != 51 && tool != 52) {
    notBuiltCmd("doPatWindowClick", tool);
    return;
  }
  SetPortWindowPort(window);
  setOriginFromScroll(window);
  Point scrolled = event->where;
  GlobalToLocal(&scrolled);
  DPoint pt;
  viewPtToModel(scrolled, &pt);
  if (showHidden) {
    doShowHiddenInRect(pt);
  } else {
    int both = 0;
    pickObjectAt(pt, (short)event->modifiers, &both, 0, 0);
  }
  SetPortWindowPort(window);
  SetOrigin(0, 0);
  Rect r;
  GetWindowPortBounds(window, &r);
  ClipRect(&r);
}
