/*
 * drawtoolcmds.cpp: the command callbacks of the drawing tools (see drawtoolcmds.h).
 */
#include "design/tools/drawtoolcmds.h"

#include "design/tools/constrtool.h"
#include "design/tools/outlinetool.h"
#include "design/tools/shapetools.h"
#include "patmodel/current.h"
#include "patmodel/patdoc.h"
#include "patmodel/windowinfo.h"
#include "platform/toolbox/windows.h"
#include "services/ui/messages.h"
#include "shell/windows/winbuffers.h"

// Takes the whole port rectangle, so callers need not know which area their tool changed; without
// a current window it does nothing.
void redrawPatDocWindow(void) {
  if (gCurPatWindow == nullptr) return;
  Rect r;
  GetWindowPortBounds(gCurPatWindow, &r);
  invalWindowBuffers(gCurPatWindow, r, 3);
}

int32_t patToolCmd(CmdArgsRec args) {
  int result = 0;
  switch (args.mode) {
    case 1: result = trackRectPat(args.pt1); break;
    case 2: result = trackCirclePat(args.pt1); break;
    case 3: result = trackPolygonPat(args.pt1, 0); break;
    // Shares the tracker of mode 3; only the second argument differs, 1 for an open outline and 0
    // for a closed one.
    case 301: result = trackPolygonPat(args.pt1, 1); break;
    // An unknown mode skips the redraw and answers 0, like a tool that made nothing.
    default: return 0;
  }
  if (result) redrawPatDocWindow();
  return result;
}

int32_t constrLineToolCmd(CmdArgsRec args) {
  if (gCurPatDoc == nullptr) return 0;
  // Tested before tracking, so with the lines hidden the click never reaches the tool.
  if (!((*(*gCurPatDoc)->state)->dispA & kDispAConstrLines)) {
    doMessage(kMsgConstrLinesHidden);
    return 0;
  }
  const int result = trackConstrLineTool(args.pt1);
  if (result) redrawPatDocWindow();
  return result;
}
