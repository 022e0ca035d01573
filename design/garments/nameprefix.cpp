/*
 * nameprefix.cpp: the pattern name prefix of the garment (see nameprefix.h).
 */
#include "design/garments/nameprefix.h"

#include <string.h>

#include <algorithm>
#include <vector>

#include "design/garments/articlepat.h"
#include "design/garments/garmentinfo.h"
#include "design/garments/garmentwindow.h"
#include "patmodel/current.h"
#include "patmodel/garment.h"
#include "patmodel/patattrs.h"
#include "patmodel/pattern.h"
#include "patmodel/undo.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/sound.h"
#include "platform/toolbox/tbtime.h"
#include "services/ui/dialogitems.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/questions.h"
#include "services/ui/strutils.h"
#include "shell/help/help.h"
#include "storage/commands/cmdhooks.h"

// Puts a prefix in front of the names of the current garment's patterns, or takes it off, and
// gives the articles their patterns' new names. The command runs the modal dialog, whose procedure
// hands its result over in the three globals here. The OK flag is cleared at the start and set
// only once prefix and mode have been taken over, so a cancelled dialog ends the command early.
// The walk along the article chain then does the renaming, and the patterns are saved only when it
// reports a renamed article.
Str255 gPatNamePrefix = {0};
uint8_t gPatNamePrefixAdd = 0;
uint8_t gPatNamePrefixOK = 0;

namespace {

const short kModeItems[2] = {kPrefixItemRemove, kPrefixItemAdd};

void fillRenameDialog(DialogPtr dialog) {
  setRadioGroup(dialog, gPatNamePrefixAdd ? kPrefixItemAdd : kPrefixItemRemove, 2, kModeItems);
  setItemText(dialog, kPrefixItemText, gPatNamePrefix);
  SelectDialogItemText(dialog, kPrefixItemText, 0, 32767);
  SetDialogItemProc(dialog, kPrefixItemLine, bottomLineItemProc);
}

/* OK: 1 when the dialog may end. An empty prefix would change no name: refused. */
int readRenameDialog(DialogPtr dialog) {
  Str255 text;
  getItemText(dialog, kPrefixItemText, text);
  if (text[0] == 0) {
    SysBeep(1);
    return 0;
  }
  // Prefix and mode are stored only after this answer, so a refusal leaves the former ones
  // standing and the dialog open.
  if (!askByIndex(kAskChangeAllArticles, 4)) return 0;
  memcpy(gPatNamePrefix, text, (size_t)text[0] + 1);
  gPatNamePrefixAdd = isCtlItemOn(dialog, kPrefixItemAdd) ? 1 : 0;
  return 1;
}

}  // namespace

void renameArticlePatsDialogProc(DialogPtr dialog) {
  gPatNamePrefixOK = 0;
  fillRenameDialog(dialog);
  showDialogWindow(dialog);
  for (;;) {
    short item = 0;
    ModalDialog(dialogFilter, &item);
    if (item == kPrefixItemRemove || item == kPrefixItemAdd) {
      setRadioGroup(dialog, item, 2, kModeItems);
    } else if (item == kPrefixItemCancel) {
      return;
    } else if (item == kPrefixItemOK && readRenameDialog(dialog)) {
      gPatNamePrefixOK = 1;
      return;
    }
  }
}

int renameArticlePats(const char *prefix, int add) {
  if (!gCurGarment || !prefix || !prefix[0]) return 0;
  uint32_t now = 0;
  GetDateTime(&now);
  int renamed = 0;
  short row = 0;
  std::vector<PatRec **> done;
  // The loop step advances row for skipped articles too. It has to stay in step with the chain,
  // because it picks the list row that gets the new name.
  for (ArticleRec **a = (*gCurGarment)->articles; a; a = (*a)->next, row++) {
    WindowPtr window = nullptr;
    int wasOpen = 0;
    PatRec **pat = getArticlePat(a, &window, &wasOpen);
    if (!pat || !window) continue;
    /* Articles that share a pattern take its new name; the pattern is renamed once. */
    const bool seen = std::find(done.begin(), done.end(), pat) != done.end();
    if (!seen) {
      const int changed = add ? addPatNamePrefix(pat, prefix) : updatePatName(pat, prefix, 0);
      if (!changed) continue;
      done.push_back(pat);
    } else if (strcmp((*a)->name ? (*a)->name : "", (*pat)->name ? (*pat)->name : "") == 0) {
      // This article already bears the shared pattern's new name, so it is neither rewritten nor
      // counted.
      continue;
    }
    // The article gets a copy of its own, made before its old name is released; when the copy
    // fails, the article keeps the old name.
    char *copy = newCStrCopy((*pat)->name ? (*pat)->name : "");
    if (!copy) continue;
    if (!seen) {
      (*pat)->modTime = now;
      // The document is marked and its undo list cleared once for a pattern, at the first article
      // that leads to it.
      gGarmentDocHooks.setDocModified(window);
      if (PatDoc **doc = docOfPWindow(window)) clearUndoList(doc);
    }
    if ((*a)->name) DisposePtr((*a)->name);
    (*a)->name = copy;
    setGarmentListRow(row, copy, row + 1);
    renamed++;
  }
  return renamed;
}

int doRenameArticlePats(void) {
  if (!gCurGarment) return 0;
  runModalDialog(kNamePrefixDialogId, renameArticlePatsDialogProc);
  if (!gPatNamePrefixOK) return 0;
  char prefix[256];
  pStrToCStr(gPatNamePrefix, prefix);
  if (!renameArticlePats(prefix, gPatNamePrefixAdd)) return 0;
  saveArticlePats(gCurGarment);
  return 1;
}
