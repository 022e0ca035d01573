/*
 * modelhooks.cpp: the defaults of the pattern model's hooks (see modelhooks.h).
 */
#include "patmodel/modelhooks.h"

#include "geometry/edge.h"
#include "geometry/vertex.h"
#include "patmodel/pattern.h"

namespace {
void eraseNoGradedOutlines(PatRec **) {}
void moveNoTwins(PatRec **, double, double) {}
void invalNothing(PatRec **) {}
void eraseNothing(void) {}
void deselectNoAttachments(void) {}
int edgeFlagsSelected(PatRec **pat) {
  VertexRec *first = (*pat)->outline, *v = first;
  if (v == nullptr) return 0;
  do {
    if (v->outEdge && (v->outEdge->flags & 0x0001)) return 1;
    v = v->next;
  } while (v != first);
  return 0;
}
int cancelAltGradingDisable(void) { return 0; }
}  // namespace

void (*gEraseGradedOutlinesHook)(PatRec **pat) = eraseNoGradedOutlines;
void (*gMoveHiddenTwinPatsHook)(PatRec **pat, double dx, double dy) = moveNoTwins;
void (*gInvalPatHook)(PatRec **pat) = invalNothing;
void (*gEraseOnUpdateHook)(void) = eraseNothing;
void (*gDeselectAttachmentsOfSelHook)(void) = deselectNoAttachments;
int (*gPatHasSelectedEdgeHook)(PatRec **pat) = edgeFlagsSelected;
int (*gAskAltGradingDisableHook)(void) = cancelAltGradingDisable;
