/*
 * patwindow.cpp: pattern window records with their documents, and the palette mouse-up (see
 * patwindow.h).
 */
#include "patmodel/patwindow.h"

#include "patmodel/patdoc.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/memory.h"
#include "services/ui/memfail.h"
#include "services/util/doubleclick.h"
#include "patmodel/winbuffers.h"
#include "patmodel/windowinfo.h"

WindowInfoRec **newWindowInfo(void) {
  WindowInfoRec **info = (WindowInfoRec **)NewHandleClear(sizeof(WindowInfoRec));
  if (allocFailed(info)) return nullptr;
  (*info)->winType = kWinPattern;
  PatDoc **doc = newPatDoc();
  gCurPatDoc = doc;
  if (!doc) {
    DisposeHandle((Handle)info);
    return nullptr;
  }
  (*info)->doc = doc;
  (*info)->scrollInfo = nullptr;
  return info;
}

void disposeWindowInfo(WindowInfoRec **info) {
  if (!info) return;
  PatDoc **doc = (*info)->doc;
  disposePatDoc(doc);
  (*info)->doc = nullptr;
  if (gCurPatDoc == doc) gCurPatDoc = nullptr;  /* no current document outlives its window */
  DisposePtr((Ptr)(*info)->scrollInfo);
  disposeWindowBuffers((*info)->buffers);
  DisposeHandle((Handle)info);
}

void notePaletteMouseUp(WindowPtr window, EventRecord *event) {
  GrafPtr port = window ? GetWindowPort(window) : nullptr;
  if (!port) return;  /* not one of our windows: it has no layout to test */
  GrafPtr saved;
  GetPort(&saved);
  SetPort(port);
  GlobalToLocal(&event->where);
  for (int i = 0; i < kPWinRectCount; i++)
    if (PtInRect(event->where, &gPWinRects[i])) {
      isDoubleClick(event);
      break;
    }
  SetPort(saved);
}
