/*
 * selarticles.cpp: adding the selected patterns to the garment (see selarticles.h).
 */
#include "design/commands/selarticles.h"

#include "design/commands/links.h"
#include "design/tools/selection.h"
#include "output/draw/outputcmds.h"
#include "patmodel/altsets.h"
#include "patmodel/current.h"
#include "patmodel/garment.h"
#include "patmodel/garmentadd.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/windowinfo.h"
#include "services/menubar/cmdtrace.h"
#include "services/ui/beeps.h"
#include "shell/windows/scrollbars.h"

namespace {

/* Beep explanation: nothing is selected. */
constexpr short kBeepNoPatSelected = 66;

/* Set by the walk when a pattern was added or its articles updated. */
bool gbSelPatHandled = false;

}  // namespace

int addSelPatArticle(void *obj) {
  if (addPatToGarment((PatRec **)obj)) gbSelPatHandled = true;
  return 1;
}

long addSelPatsToGarment(void) {
  traceCmd("addSelPatsToGarment", 0, 0, 0, 0);
  PatDoc **doc = gCurPatDoc;
  if (!doc || !gCurGarment) return 0;
  const int32_t mode = (*(*doc)->state)->gradeMode;
  setGradingMode(doc, 0);
  if (gCurPatWindow) setOriginFromScroll(gCurPatWindow);
  drawPatDoc();
  deselectDependents(1);
  deselectOpenPats(1);
  drawPatDoc();
  invalSelSummary();
  resetOriginAndClip(gCurPatWindow);
  gbSelPatHandled = false;
  gStopAddingPats = 0;
  const int visited = forEachSelObj(kKindPat, addSelPatArticle);
  if (!visited && !gbSelPatHandled) beepWithMessage(kBeepNoPatSelected);
  setGradingMode(doc, mode);
  return visited;
}
