/*
 * garmentinfo.cpp: the garment information dialog, alternate grading over the articles and the
 * article documents' undo and save walks (see garmentinfo.h).
 */
#include "design/garments/garmentinfo.h"

#include <string.h>

#include "design/garments/articlepat.h"
#include "patmodel/altsets.h"
#include "patmodel/garment.h"
#include "patmodel/patdoc.h"
#include "patmodel/undo.h"
#include "platform/toolbox/dialogs.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/pstrings.h"
#include "services/menubar/cmdtrace.h"
#include "services/ui/dialogitems.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/memfail.h"
#include "services/ui/questions.h"
#include "shell/help/help.h"
#include "storage/commands/altgradeask.h"
#include "storage/commands/cmdhooks.h"
#include "storage/commands/doccommands.h"

namespace {

enum {
  kItemOK = 1, kItemCancel = 2, kItemName = 4, kItemCode = 6, kItemSizeCount = 9,
  kItemArticleCount = 10, kItemAltGrading = 11, kItemNote = 12
};

// Stands in until the program installs its own hook: sets the modified bit and does nothing else.
// A window without a document, or a document without state, is passed over.
void markModifiedOnly(WindowPtr window) {
  PatDoc **doc = docOfPWindow(window);
  if (doc && (*doc)->state) (*(*doc)->state)->dispA |= kDispAModified;
}
void noRefresh(void) { traceHookDefault("gGarmentDocHooks.refreshChangedGradedPats"); }

// Lets a missing text compare equal to an empty field, so a garment whose code is null does not
// count as changed when the field is left blank.
const char *orEmpty(const char *s) { return s ? s : ""; }

// A null text leaves the item as the dialog already has it.
void setTextItem(DialogPtr dialog, short item, const char *text) {
  if (!text) return;
  Str255 p;
  CopyCStringToPascal(text, p);
  setItemText(dialog, item, p);
}

// The length byte is at most 255, so the closing zero lands at out[255] at the latest and 256
// bytes are enough.
void itemCString(DialogPtr dialog, short item, char out[256]) {
  Str255 p;
  getItemText(dialog, item, p);
  memcpy(out, p + 1, p[0]);
  out[p[0]] = 0;
}

/* The string slot takes a copy of text; 0 (slot untouched) when memory is short. */
int replaceString(char **slot, const char *text) {
  size_t n = strlen(text) + 1;
  // The copy is made before the old string is freed, so a failed allocation still leaves the slot
  // pointing at valid text.
  char *copy = (char *)NewPtr((long)n);
  if (allocFailed(copy)) return 0;
  memcpy(copy, text, n);
  if (*slot) DisposePtr(*slot);
  *slot = copy;
  return 1;
}

// Carries the outcome from garmentInfoProc back to doGarmentInfoDialog, since the dialog procedure
// returns nothing itself.
struct InfoRun {
  int result;
};
InfoRun gInfo;

void fillGarmentInfo(DialogPtr dialog) {
  GarmentRec *g = *gCurGarment;
  setTextItem(dialog, kItemName, g->styleName);
  setTextItem(dialog, kItemCode, g->text2);
  setTextItem(dialog, kItemNote, g->text3);
  setItemLong(dialog, kItemSizeCount, g->sizeCount);
  setItemLong(dialog, kItemArticleCount, g->articleCount);
  setCtlItemValue(dialog, kItemAltGrading, g->altSizesOn ? 1 : 0);
  SelectDialogItemText(dialog, kItemName, 0, 32767);
}

/* OK with something typed or clicked: 1 when the dialog may close (*changed set when the
   garment now differs), 0 when a question was refused and the dialog stays. */
int applyGarmentInfo(DialogPtr dialog, int *changed) {
  char name[256], code[256], note[256];
  itemCString(dialog, kItemName, name);
  itemCString(dialog, kItemCode, code);
  itemCString(dialog, kItemNote, note);
  GarmentRec **garment = gCurGarment;
  // Both states are reduced to 0 or 1 so that they can be compared directly.
  const int now = isCtlItemOn(dialog, kItemAltGrading) ? 1 : 0;
  const int was = (*garment)->altSizesOn ? 1 : 0;
  const bool textsDiffer = strcmp(name, orEmpty((*garment)->styleName)) != 0 ||
                           strcmp(code, orEmpty((*garment)->text2)) != 0 ||
                           strcmp(note, orEmpty((*garment)->text3)) != 0;
  /* A box clicked twice or a text typed back as it was changes nothing and saves nothing. */
  if (!textsDiffer && now == was) return 1;
  // The questions come before the first write, so a refusal leaves the garment exactly as it was.
  // Switching on with 3 articles asks twice (alternate grading, then changing the articles); with
  // 0 articles it asks once.
  if (now != was) {
    if (!now && !askAltGradingDisable()) return 0;
    if (now && !askByIndex(kAskAltGradingOn, 4)) return 0;
    if ((*garment)->articleCount > 0 && !askByIndex(kAskChangeAllArticles, 4)) return 0;
  }
  if (textsDiffer) {
    replaceString(&(*garment)->styleName, name);
    replaceString(&(*garment)->text2, code);
    replaceString(&(*garment)->text3, note);
  }
  // Runs after the texts are stored. The switch functions report whether a pattern changed, which
  // is not needed here: the garment's own switch differs in either case.
  if (now != was) {
    if (now) enableGarmentAltGrading(garment);
    else disableGarmentAltGrading(garment);
  }
  *changed = 1;
  return 1;
}

// Runs the dialog until Cancel, item 0 or an accepted OK. A refused question keeps the loop going
// with the typed values still in the fields; leaving by Cancel keeps the result at 0.
void garmentInfoProc(DialogPtr dialog) {
  fillGarmentInfo(dialog);
  showDialogWindow(dialog);
  outlineDefaultButton(dialog);
  gUnderlyingDialog = dialog;
  int touched = 0;
  for (;;) {
    short item = 0;
    ModalDialog(dialogFilter, &item);
    if (item == kItemName || item == kItemCode || item == kItemNote || item == kItemAltGrading) {
      touched = 1;  /* the dialog manager turns the check box over itself */
    } else if (item == kItemCancel || item == 0) {
      break;
    } else if (item == kItemOK) {
      // With no field or box touched, OK closes at once, without reading the items back.
      if (!touched) break;
      int changed = 0;
      if (applyGarmentInfo(dialog, &changed)) {
        gInfo.result = changed;
        break;
      }
    }
  }
  gUnderlyingDialog = nullptr;
}

} // namespace

GarmentDocHooks gGarmentDocHooks = {markModifiedOnly, noRefresh};

// The result is cleared first because gInfo outlives the call and would otherwise still hold the
// previous dialog's answer.
int doGarmentInfoDialog(void) {
  if (!gCurGarment) return 0;
  gInfo.result = 0;
  runPlainDialog(kGarmentInfoDialogId, garmentInfoProc);
  traceCmd("doGarmentInfoDialog", gInfo.result, (*gCurGarment)->altSizesOn, 0, 0);
  return gInfo.result;
}

int enableGarmentAltGrading(GarmentRec **garment) {
  if (!garment) return 0;
  int changed = 0;
  forEachArticlePat(garment, [&](WindowPtr window, PatRec **pat) {
    if (!enablePatAltGrading(pat)) return;
    changed = 1;
    gGarmentDocHooks.setDocModified(window);
  });
  (*garment)->altSizesOn = 1;
  // The call without arguments is a different function from this one, not a recursion. It takes no
  // garment, hence the test that this garment is the current one. The combined sizes are built
  // before they are installed.
  if (!(*garment)->altSizes1 && garment == gCurGarment && enableGarmentAltGrading()) {
    combineGarmentAltLists();
    installGarmentSizes(garment);
  }
  // The outlines are refreshed before saving, so the documents are written after their rebuild. If
  // the garment's switch or size lists changed but no pattern did, this is skipped and the result
  // is 0.
  if (changed) {
    clearArticleUndoLists(garment);
    gGarmentDocHooks.refreshChangedGradedPats();
    saveArticlePats(garment);
  }
  return changed;
}

int disableGarmentAltGrading(GarmentRec **garment) {
  if (!garment) return 0;
  int changed = 0;
  forEachArticlePat(garment, [&](WindowPtr window, PatRec **pat) {
    // Done before the pattern is tried, so a document is marked stale even when its pattern has no
    // sets to drop.
    if (PatDoc **doc = docOfPWindow(window)) setGradingModeStale(doc, 0);
    if (!disablePatAltGrading(pat)) return;
    changed = 1;
    gGarmentDocHooks.setDocModified(window);
  });
  (*garment)->altSizesOn = 0;
  // List 1 has to be loaded into the garment before the next line frees both lists; installing the
  // sizes comes last, once the garment's lists are settled.
  if (gKeepSet1OnDisable && garment == gCurGarment) loadAltListIntoGarment(1);
  disposeAltSizeLists(garment);
  installGarmentSizes(garment);
  if (changed) {
    clearArticleUndoLists(garment);
    gGarmentDocHooks.refreshChangedGradedPats();
    saveArticlePats(garment);
  }
  return changed;
}

void clearArticleUndoLists(GarmentRec **garment) {
  forEachArticlePat(garment, [](WindowPtr window, PatRec **) {
    if (PatDoc **doc = docOfPWindow(window)) clearUndoList(doc);
  });
}

int saveArticlePats(GarmentRec **garment) {
  int saved = 0;
  forEachArticlePat(garment, [&](WindowPtr window, PatRec **) {
    PatDoc **doc = docOfPWindow(window);
    // The modified test stands before the permission test, so an unchanged document outside the
    // garment's folders raises no question. A refused document is skipped and the walk goes on.
    if (!doc || !patDocModified(doc) || !articleDocSaveAllowed(doc)) return;
    if (savePatternCmd(window)) saved = 1;
  });
  return saved;
}
