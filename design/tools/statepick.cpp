/*
 * statepick.cpp: taking patterns from a shown saved state by a dragged rectangle (see
 * statepick.h).
 */
#include "design/tools/statepick.h"
#include "geometry/vertex.h"

#include "design/tools/hiding.h"
#include "design/tools/pick.h"
#include "design/tools/selection.h"
#include "design/tools/shapetools.h"
#include "design/tools/toolsInt.h"
#include "patmodel/current.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/patwalk.h"
#include "patmodel/savedstate.h"
#include "patmodel/viewmap.h"

namespace {



/* Every outline vertex of the visible pattern lies in r (window coordinates). */
bool patInRect(PatRec **pat, const Rect *r) {
  if (!isPatVisible(pat) || (*pat)->outline == nullptr) return false;
  const DPoint off = (*pat)->pendingOffset;
  for (VertexRec *v = (*pat)->outline; v != nullptr; v = nextVertex(v, pat))
    if (!toolPtIn(toolWindowPt(makeDPt(v->pos.x + off.x, v->pos.y + off.y)), r)) return false;
  return true;
}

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
  /* A state's patterns are locked while it is on view, so the plain rectangle selection
     refuses them; picking selects whole patterns regardless. */
  bool any = false;
  for (PatRec **p = (*doc)->firstPat; p != nullptr; p = (*p)->next) {
    if (!patInRect(p, &r)) continue;
    selectPatNodes(p, 1);
    any = true;
  }
  invalSelSummary();
  if (!any) {
    leavePickMode(doc);
    return 0;
  }
  deselectAttachmentsOfSel();
  const int index = (*doc)->shownState;
  switchShownState(-1, index);
  const long result = gToolEntries.doRegisteredCmd(kCmdTakePickedFromState, 0, cmdArgs(index));
  if ((*doc)->shownState == -1) switchShownState(index, -1);
  leavePickMode(doc);
  return result;
}
