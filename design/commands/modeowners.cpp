/*
 * modeowners.cpp: provisional edit-mode routines (see modeowners.h).
 */
#include "design/commands/modeowners.h"

#include "design/commands/editmodes.h"
#include "services/menubar/cmdtrace.h"

namespace {

void endUnbuiltMode(const char *name) {
  traceCmd(name, 0, 0, 0, 0);
  clearEditMode();
}

}  // namespace

long clickCopyGradeSource(Point, DPoint, int16_t) { return notBuiltCmd("clickCopyGradeSource"); }
long clickGradeBetween(Point, DPoint, int16_t) { return notBuiltCmd("clickGradeBetween"); }
long clickInTextEdit(Point, DPoint, int16_t) { return notBuiltCmd("clickInTextEdit"); }
long clickCopyGradeRun(Point, DPoint, int16_t) { return notBuiltCmd("clickCopyGradeRun"); }
long copyPointInfoFromClick(Point, DPoint, int16_t) { return notBuiltCmd("copyPointInfoFromClick"); }
long clickGradeByRatio(Point, DPoint, int16_t) { return notBuiltCmd("clickGradeByRatio"); }
long pickCollapseEnd(Point, DPoint, int16_t) { return notBuiltCmd("pickCollapseEnd"); }
long clickGradeFromSizePats(Point, DPoint, int16_t) { return notBuiltCmd("clickGradeFromSizePats"); }
long doEdgePickTool(Point, DPoint, int16_t) { return notBuiltCmd("doEdgePickTool"); }
long clickSlashSpread(Point, DPoint, int16_t) { return notBuiltCmd("clickSlashSpread"); }
long doSpiralDialog(Point, DPoint, int16_t) { return notBuiltCmd("doSpiralDialog"); }
long copyCurveToClickedEdge(Point, DPoint, int16_t, int32_t variant) {
  return notBuiltCmd("copyCurveToClickedEdge", variant);
}
long pickFoldLineVertices(Point, DPoint, int16_t, int32_t mode) {
  return notBuiltCmd("pickFoldLineVertices", mode);
}

void exitCopyGradeMode(void) { endUnbuiltMode("exitCopyGradeMode"); }
void exitGradeBetweenMode(void) { endUnbuiltMode("exitGradeBetweenMode"); }
void endCurveCopyMode(void) { endUnbuiltMode("endCurveCopyMode"); }
void finishNewAnnotText(void) { endUnbuiltMode("finishNewAnnotText"); }
void finishAnnotTextEdit(void) { endUnbuiltMode("finishAnnotTextEdit"); }
void exitCopyGradeRunMode(void) { endUnbuiltMode("exitCopyGradeRunMode"); }
void exitAnnotFrameEdit(void) { endUnbuiltMode("exitAnnotFrameEdit"); }
void endCopyPointInfo(void) { endUnbuiltMode("endCopyPointInfo"); }
void endCollapseMode(void) { endUnbuiltMode("endCollapseMode"); }
void endEdgePick(void) { endUnbuiltMode("endEdgePick"); }
void endSlashSpread(void) { endUnbuiltMode("endSlashSpread"); }
void endEdgePickAndUpdate(void) { endUnbuiltMode("endEdgePickAndUpdate"); }
void clearPickMode(void) { endUnbuiltMode("clearPickMode"); }

void hiliteEdgePicks(void) { traceCmd("hiliteEdgePicks", 0, 0, 0, 0); }
void drawFrameHandles(void) { traceCmd("drawFrameHandles", 0, 0, 0, 0); }

void enterAnnotFrameEdit(void) { notBuiltCmd("enterAnnotFrameEdit"); }
