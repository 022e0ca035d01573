/*
 * statepick.cpp: taking patterns from a shown saved state by a dragged rectangle (see
 * statepick.h).
 */
#include "design/tools/statepick.h"

#include "design/tools/hiding.h"
#include "design/tools/pick.h"
#include "design/tools/selection.h"
#include "design/tools/shapetools.h"
#include "patmodel/current.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/savedstate.h"
#include "patmodel/viewmap.h"

namespace {

int sPickIndex = -1;  /* the state of the command being recorded */

long takePicked(void) { return takePickedFromShownState(sPickIndex); }

void leavePickMode(PatDoc **doc) { (*(*doc)->state)->editMode = 0; }

} // namespace

long pickFromShownState(DPoint pt) {
  PatDoc **doc = gCurPatDoc;
  if (doc == nullptr || (*doc)->shownState < 0) return 0;
  Point start;
  modelToViewPt(pt, &start);
  Rect r;
  trackDragRect(&start, &r);
  if (r.right <= r.left || r.bottom <= r.top) return 0;
  selectInRect(&r, 0, 0);
  bool any = false;
  for (PatRec **p = (*doc)->firstPat; p != nullptr && !any; p = (*p)->next)
    any = isPatVisible(p) && isPatSelected(p, 1);
  if (!any) {
    leavePickMode(doc);
    return 0;
  }
  deselectAttachmentsOfSel();
  const int index = (*doc)->shownState;
  switchShownState(-1, index);
  sPickIndex = index;
  const long result = gToolUndoableCmdHook(kCmdTakePickedFromState, takePicked);
  sPickIndex = -1;
  if ((*doc)->shownState == -1) switchShownState(index, -1);
  leavePickMode(doc);
  return result;
}
