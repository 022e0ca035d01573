/*
 * grulefile.cpp: grade-rule files and the load command (see grulefile.h).
 */
#include "design/commands/grulefile.h"

#include <string.h>

#include <initializer_list>

#include "design/commands/gradedrefresh.h"
#include "design/commands/gradepoint.h"
#include "geometry/nodexform.h"
#include "geometry/vertex.h"
#include "output/draw/outputcmds.h"
#include "patmodel/current.h"
#include "patmodel/garmentadd.h"
#include "patmodel/grule.h"
#include "patmodel/nodegrules.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/sizename.h"
#include "patmodel/windowinfo.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/resources.h"
#include "services/menubar/cmdtrace.h"
#include "services/ui/alerts.h"
#include "services/ui/memfail.h"
#include "services/ui/messages.h"
#include "services/util/chartables.h"
#include "shell/views/screenbounds.h"
#include "shell/windows/docwindows.h"
#include "shell/windows/scrollbars.h"
#include "storage/commands/filedialogs.h"
#include "storage/files/docfiles.h"
#include "storage/files/fileheader.h"
#include "storage/files/grulerec.h"
#include "storage/files/primitives.h"

namespace {

enum { kFileNameList = 1003 };

/* The rule the save writes: saveThroughTempFile's writer takes the file alone. */
GRuleRec **sSavedRule = nullptr;
int writeSavedRule(short ref) { return writeGRuleFile(sSavedRule, ref); }

/* Both a copy and a merge leave the point's rule with the file's sizes. */
void giveRule(VertexRec *v, GRuleRec **rule, int axes, int op) {
  if (!v->gRule) {
    v->gRule = dupOrMergeGRule(rule, nullptr, axes, op);
    return;
  }
  mergeGRule(rule, v->gRule, axes, op);
}

}  // namespace

int writeGRuleFile(GRuleRec **rule, short ref) {
  if (!rule) return 0;
  return setDocFilePos(ref, 0) && writeFileHeader(ref) && writeFileTag('G', 'R', 'L', ref) &&
         writeGRule(rule, ref);
}

int readGRuleFile(GRuleRec **rule, short ref) {
  if (!rule || !setDocFilePos(ref, 0)) return 0;
  long version = -1;
  if (!acceptFileHeader(ref, 'G', 'R', 'L', kMsgNotGrlFile, &version)) return 0;
  /* The record's own refusals are internal messages about a damaged field; to the user a
     record that no rule can hold means the file is not a grade-rule file. */
  const long quiet = gQuietAlerts;
  gQuietAlerts = 1;
  const int32_t memBefore = gMemFailed;
  gMemFailed = 0;
  int ok = readGRule(rule, ref);
  const bool memory = gMemFailed != 0;
  gMemFailed = memBefore || memory;
  gQuietAlerts = quiet;
  if (ok && ((*rule)->sizeCount < 1 || (*rule)->baseSize >= (*rule)->sizeCount)) ok = 0;
  if (!ok && !memory) doMessage(kMsgNotGrlFile);
  return ok;
}

int32_t saveGRuleFile(ConstStringPtr proposed) {
  traceCmd("saveGRuleFile", 0, 0, 0, 0);
  Str255 name;
  memcpy(name, proposed, (size_t)proposed[0] + 1);
  translateChars(name[0], name + 1, kToHostChars);
  short vol = 0;
  long dirID = 0;
  if (!askSaveFileName(kGrlFileKind, name, &vol, &dirID)) return 0;
  GRuleRec **rule = getGradePointRule();
  if (!rule) return 0;
  /* The safe save needs a file to replace; a new one that could not be written goes again. */
  const bool existed = fileExists(name, vol, dirID) == 0;
  if (!existed && !createDocFile(kGrlFileKind, name, vol, dirID)) return 0;
  sSavedRule = rule;
  short ref = 0;
  const int ok = saveThroughTempFile(name, vol, dirID, &ref, 0, kBufNone, writeSavedRule);
  sSavedRule = nullptr;
  if (!ok && !existed) deleteDocFile(name, vol, dirID);
  return ok;
}

int32_t applyGRuleToSelPoints(GRuleRec **rule, int axes, int op) {
  if (!rule || !gCurPatDoc) return 0;
  int32_t any = 0;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
    bool checked = false, fits = false;
    for (VertexRec *ring : {(*p)->outline, (*p)->innerPoints}) {
      if (!ring) continue;
      VertexRec *v = ring;
      do {
        if ((v->flags & kVFlagSel1) && v != (*p)->refPoint) {
          /* One report per pattern whose sizes are not the rule's. */
          if (!checked) {
            fits = checkRuleSizesMatch(rule, p, 1) != 0;
            checked = true;
          }
          if (fits) {
            giveRule(v, rule, axes, op);
            if (v->gRule) {
              (*p)->status |= kStatusGradedStale;
              any = 1;
            }
          }
        }
        v = v->next;
      } while (v && v != ring);
    }
  }
  return any;
}

int32_t doLoadGRuleCmd(void) {
  traceCmd("doLoadGRuleCmd", 0, 0, 0, 0);
  if (!gCurPatDoc) return 0;
  if (gCurPatWindow) setOriginFromScroll(gCurPatWindow);
  redrawSelectedObjects();
  gEraseOnUpdate = 1;
  if (gCurPatWindow) {
    updatePWindow(gCurPatWindow, 0);
    resetOriginAndClip(gCurPatWindow);
  }
  Str255 name;
  GetIndString(name, kFileNameList, kProposedGrlName);
  short vol = 0, ref = 0;
  long dirID = 0;
  if (!askOpenFileName(kGrlFileKind, name, &vol, &dirID)) return 0;
  if (!openDocFile(name, vol, dirID, &ref, kOpenRead, kBufNone)) return 0;
  GRuleRec **rule = newGRuleForPat(nullptr);
  int32_t applied = 0;
  if (rule && readGRuleFile(rule, ref)) {
    drawPatDoc();
    applied = applyGRuleToSelPoints(rule, kGRuleAxisBoth, kGRuleOpCopy);
    if (applied) {
      rebuildDocGradedBounds(gCurPatDoc);
      gEraseOnUpdate = 1;
    }
    drawPatDoc();
  }
  disposeGRule(rule);
  closeDocFile(ref, vol);
  /* No point took the rule: nothing changed, nothing to record. */
  return applied;
}

int32_t loadGRuleCallback(CmdArgsRec) { return doLoadGRuleCmd(); }
