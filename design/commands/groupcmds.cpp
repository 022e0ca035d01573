/*
 * groupcmds.cpp: grouping and ungrouping (see groupcmds.h).
 */
#include "design/commands/groupcmds.h"

#include "design/commands/cmdregister.h"
#include <assert.h>

#include "design/commands/undocmd.h"
#include "design/tools/selection.h"
#include "patmodel/current.h"
#include "patmodel/groups.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"

namespace {



}  // namespace

int groupSelectedPats(void) {
  if (!gCurPatDoc) return 1;
  // Groups are completed before counting: one selected member of a group of three plus a single
  // pattern gives a new ring of four.
  selectWholeGroups();
  invalSelSummary();
  deselectAttachmentsOfSel();
  long count = 0;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next)
    if (isPatVisible(p) && isPatSelected(p, 1)) count++;
  // Leaving here, before any link is touched, keeps an existing group intact.
  if (count < 2) return 1;
  /* Each member leaves its old ring first, so that no pattern left out keeps a link into the
     new one. */
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next)
    if (isPatVisible(p) && isPatSelected(p, 1)) removeFromGroup(p);
  // Links the members in list order: A, B and C give A to B and B to C, and the line after the
  // loop closes the ring from C to A.
  PatRec **first = nullptr, **last = nullptr;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
    if (!isPatVisible(p) || !isPatSelected(p, 1)) continue;
    if (!first) first = p;
    else (*last)->groupNext = p;
    last = p;
  }
  (*last)->groupNext = first;
  invalSelSummary();
  return 1;
}

// Unlike grouping, this does not extend the selection to whole groups, so one member can leave
// while the others stay together.
int ungroupSelectedPats(void) {
  if (!gCurPatDoc) return 0;
  int any = 0;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next)
    if (isPatVisible(p) && isPatSelected(p, 1) && removeFromGroup(p)) any = 1;
  invalSelSummary();
  return any;
}

int32_t doGroupSelectedPats(void) {
  return doRegisteredCmdMode(kCodeGroup, kFormUsual, 0);
}

int32_t doUngroupSelectedPats(void) {
  return doRegisteredCmdMode(kCodeUngroup, kFormUsual, 0);
}
