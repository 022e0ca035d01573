/*
 * windowinfo.cpp: the globals of the current pattern window (see windowinfo.h), and the
 * provisional disposal of window layers (see winbuffers.h).
 */
#include "patmodel/windowinfo.h"

#include "platform/toolbox/pstrings.h"
#include "shell/ui/alerts.h"
#include "patmodel/winbuffers.h"

WindowPtr gCurPatWindow = nullptr;
Rect gPWinRects[kPWinRectCount];

void disposeWindowBuffers(WinBuffersRec *buffers) {
  if (!buffers) return;
  internalMessageC("disposeWindowBuffers: window layers not supported yet");
}
