/*
 * savedstate.cpp: saved states of a document, their commands and dialogs (see savedstate.h).
 *
 * While a state is on view its lists are the document's lists, and the document's own lists
 * wait in the stash; every other routine works on the heads without knowing which is shown.
 */
#include "patmodel/savedstate.h"

#include <stdio.h>
#include <string.h>

#include "geometry/constrline.h"
#include "patmodel/annot.h"
#include "patmodel/imageobj.h"
#include "patmodel/modelhooks.h"
#include "patmodel/objkinds.h"
#include "patmodel/patattrs.h"
#include "patmodel/patdoc.h"
#include "patmodel/patdup.h"
#include "patmodel/patlinks.h"
#include "patmodel/pattern.h"
#include "patmodel/ringutil.h"
#include "patmodel/undo.h"
#include "platform/toolbox/dialogs.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/resources.h"
#include "platform/toolbox/tbtime.h"
#include "platform/winsvc/ossvc.h"
#include "services/ui/alerts.h"
#include "services/ui/dialogitems.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/memfail.h"
#include "services/ui/messages.h"
#include "services/ui/osdialogs.h"
#include "services/ui/questions.h"
#include "services/ui/strutils.h"

Str255 gNewStateName;
Str255 gNewStateComment;
Str255 gNewStateAuthor;
uint32_t gNewStateTime;
uint8_t gNewStateConfirmed;
uint8_t gStatesConfirmed;

/* The states dialog's marks, one entry per slot. */
static uint8_t sDeleteMark[kSavedStateSlots];
static uint8_t sRenameMark[kSavedStateSlots];
static uint8_t sCommentMark[kSavedStateSlots];
static Str255 sNewName[kSavedStateSlots];
static Str255 sNewComment[kSavedStateSlots];
static int sDeletions, sRenames, sCommentChanges;

enum {
  kMessageList = 1001,
  kTooManyStatesMsg = 89,
  kNoSameNameMsg = 90,
  kDeleteStatesQuestion = 91,
  kRevertQuestion = 92,
  kPromptList = 1005,
  kNewStateNamePrompt = 63
};

static PatDoc *curDoc(void) { return *gCurPatDoc; }
static DocObjLists *curLists(void) { return *curDoc()->objLists; }
static bool isStateIndex(const PatDoc *d, int i) { return i >= 0 && i < d->savedStateCount; }
static bool isCopy(PatRec **p) { return ((*p)->attrs & kAttrLinkedCopy) != 0; }

/* ---------------------------------------------------------------- the list exchange */

int switchShownState(int newIndex, int writeBackIndex) {
  PatDoc *d = curDoc();
  DocObjLists *lists = curLists();
  if (newIndex != -1 && !isStateIndex(d, newIndex)) return 0;
  if (writeBackIndex != -1 && !isStateIndex(d, writeBackIndex)) return 0;
  if (newIndex == -1) {
    /* The own content on view already: there is no stash to take back, and writing its heads
       into a state would give one list two owners. */
    if (d->shownState == -1) return 1;
    /* Only the state on view owns the lists in the heads. */
    if (writeBackIndex != -1 && writeBackIndex != d->shownState) return 0;
    if (writeBackIndex != -1) {
      SavedStateRec *s = &d->savedStates[writeBackIndex];
      s->pats = d->firstPat;
      s->annots = lists->annots;
      s->images = lists->images;
    }
    d->firstPat = d->stashPats;
    lists->annots = d->stashAnnots;
    lists->images = d->stashImages;
    lists->constrLines = d->stashConstrLines;
    d->stashPats = nullptr;
    d->stashAnnots = nullptr;
    d->stashImages = nullptr;
    d->stashConstrLines = nullptr;
  } else {
    if (writeBackIndex != -1 && writeBackIndex != d->shownState) return 0;
    if (d->shownState == -1) {
      d->stashPats = d->firstPat;
      d->stashAnnots = lists->annots;
      d->stashImages = lists->images;
      d->stashConstrLines = lists->constrLines;
    }
    const SavedStateRec *s = &d->savedStates[newIndex];
    d->firstPat = s->pats;
    lists->annots = s->annots;
    lists->images = s->images;
    lists->constrLines = nullptr;
  }
  d->shownState = newIndex;
  resetMarkedConstrLine(gCurPatDoc);
  return 1;
}

void savedStateName(PatDoc **doc, int n, unsigned char *name) {
  if (doc && n >= 0 && n < kSavedStateSlots && (*doc)->savedStates[n].stateName[0]) {
    copyPStr((*doc)->savedStates[n].stateName, name);
    return;
  }
  char digits[16];
  snprintf(digits, sizeof digits, "%d", (n < 0 ? 0 : n) + 1);
  name[0] = (unsigned char)strlen(digits);
  memcpy(name + 1, digits, name[0]);
}

/* Every command but showing works on the own content. */
static void backToOwnContent(void) {
  if (curDoc()->shownState != -1) showState(-1);
}

/* ---------------------------------------------------------------- hiding and showing */

/* The patterns of a state are kept hidden with their attachments, so that copies taken out
   of it arrive hidden too. */
static void hideFamilies(PatRec **first) {
  for (PatRec **p = first; p; p = (*p)->next)
    if (!isCopy(p)) gHidePatWithAttachmentsHook(p);
}

/* ---------------------------------------------------------------- saving */

/* Empties the document's heads and counters and fills them with copies of the families of
   from; 0 when a copy fails (what was copied stays in the heads). */
static int copyFamiliesIntoEmptyDoc(PatRec **from) {
  PatDoc *d = curDoc();
  DocObjLists *lists = curLists();
  d->firstPat = nullptr;
  lists->constrLines = nullptr;
  lists->annots = nullptr;
  lists->images = nullptr;
  d->nextPatId = d->nextAnnotId = d->nextImageId = d->nextMarkNumber = 0;
  int ok = 1;
  for (PatRec **p = from; p && ok; p = (*p)->next)
    if (!isCopy(p)) ok = dupPatFamily(p);
  return ok;
}

/* The document's four heads and its id counters: set aside while copies are made in their
   place, put back, or disposed. */
struct DocContent {
  PatRec **pats;
  ConstrLineRec *constr;
  AnnotRec *annots;
  ImageObjRec *images;
  int32_t ids[4];
};

static DocContent docContent(void) {
  const PatDoc *d = curDoc();
  const DocObjLists *lists = curLists();
  return DocContent{d->firstPat, lists->constrLines, lists->annots, lists->images,
                    {d->nextPatId, d->nextAnnotId, d->nextImageId, d->nextMarkNumber}};
}

static void setDocContent(const DocContent &c) {
  PatDoc *d = curDoc();
  DocObjLists *lists = curLists();
  d->firstPat = c.pats;
  lists->constrLines = c.constr;
  lists->annots = c.annots;
  lists->images = c.images;
  d->nextPatId = c.ids[0];
  d->nextAnnotId = c.ids[1];
  d->nextImageId = c.ids[2];
  d->nextMarkNumber = c.ids[3];
}

static void disposeContent(const DocContent &c) {
  disposePatList(c.pats, 0);
  disposeNodeChain(c.constr);
  disposeAnnotList(c.annots);
  disposeImageObjList(c.images);
}

static void clearStamp(SavedStateRec *s) {
  s->stateName[0] = s->stateComment[0] = s->stateAuthor[0] = 0;
  s->stateTime = 0;
}

int saveState(void) {
  PatDoc *d = curDoc();
  if (d->savedStateCount >= kMaxSavedStates) {
    doMessage(kTooManyStatesMsg);
    return 0;
  }
  const int slot = d->savedStateCount;
  deselectDocObjects(gCurPatDoc, 1);
  gSelectionChangedHook();

  /* The live content and its counters step aside; the copies go into the empty lists. */
  const DocContent live = docContent();
  const int ok = copyFamiliesIntoEmptyDoc(live.pats);
  const DocContent copies = docContent();
  setDocContent(live);
  if (!ok) {
    /* A state without some of the work would be a trap: nothing is added. */
    disposeContent(copies);
    return 0;
  }
  d = curDoc();
  SavedStateRec *s = &d->savedStates[slot];
  s->stateTime = gNewStateTime;
  copyPStr(gNewStateName, s->stateName);
  copyPStr(gNewStateComment, s->stateComment);
  copyPStr(gNewStateAuthor, s->stateAuthor);
  s->pats = copies.pats;
  s->annots = copies.annots;
  s->images = copies.images;
  hideFamilies(copies.pats);
  d->savedStateCount++;
  return 1;
}

/* ---- Dialog 456 ---- */

static void fillNewStateDialog(DialogPtr dialog) {
  GetDateTime(&gNewStateTime);
  Str255 text;
  GetIndString(text, kPromptList, kNewStateNamePrompt);
  SetDialogItemText(dialog, kNewStateNameItem, text);
  SetDialogItemText(dialog, kNewStateCommentItem, (const unsigned char *)"");
  secondsToDateTimeText(gNewStateTime, text);
  SetDialogItemText(dialog, kNewStateTimeItem, text);
  /* The owner's name is only proposed here, where the user sees it and can change it. */
  if (!getRegisteredOwner(text)) text[0] = 0;
  SetDialogItemText(dialog, kNewStateAuthorItem, text);
  SelectDialogItemText(dialog, kNewStateNameItem, 0, 32767);
}

/* 1 when the dialog may end: the name is not empty. */
static int readNewStateDialog(DialogPtr dialog) {
  GetDialogItemText(dialog, kNewStateNameItem, gNewStateName);
  if (gNewStateName[0] == 0) return 0;
  GetDialogItemText(dialog, kNewStateAuthorItem, gNewStateAuthor);
  GetDialogItemText(dialog, kNewStateCommentItem, gNewStateComment);
  gNewStateConfirmed = 1;
  return 1;
}

static void newStateDialogProc(DialogPtr dialog) {
  fillNewStateDialog(dialog);
  showDialogWindow(dialog);
  outlineDefaultButton(dialog);
  for (;;) {
    short item = 0;
    ModalDialog(dialogKeyFilter, &item);
    if (item == 1 && readNewStateDialog(dialog)) return;
    if (item == 2) {
      gNewStateConfirmed = 0;
      return;
    }
  }
}

/* Dialog 456; 1 when confirmed with a name. */
static int askNewState(void) {
  gNewStateConfirmed = 0;
  runModalDialog(kNewStateDialogId, newStateDialogProc);
  return gNewStateConfirmed;
}

long saveStateCmd(void) {
  backToOwnContent();
  if (curDoc()->firstPat == nullptr) {
    internalMessageC("It is not possible to save a state with no patterns.");
    return 0;
  }
  if (!askNewState()) return 0;
  int ok = saveState();
  if (ok) {
    gDocChangedHook();
    gVersionsChangedHook();
  }
  return ok;
}

/* ---------------------------------------------------------------- reverting */

int restoreState(int index) {
  if (!isStateIndex(curDoc(), index)) return 0;
  /* The copies are made first, beside the live content, so that running out of memory while
     copying leaves the work as it was. */
  const DocContent live = docContent();
  const int ok = copyFamiliesIntoEmptyDoc(curDoc()->savedStates[index].pats);
  DocContent copies = docContent();
  if (!ok) {
    disposeContent(copies);
    setDocContent(live);
    return 0;
  }
  /* The undo records share the live objects and dispose what the document does not hold: they
     go while the live content is the document's again, and only then does it go. */
  setDocContent(live);
  clearUndoList(gCurPatDoc);
  /* The patterns keep their state's ids: new ones must not repeat them. */
  int32_t next = 1;
  for (PatRec **p = copies.pats; p; p = (*p)->next)
    if ((*p)->id >= next) next = (*p)->id + 1;
  copies.ids[0] = next;
  setDocContent(copies);
  disposeContent(live);
  resetMarkedConstrLine(gCurPatDoc);
  return 1;
}

/* The state a submenu item names (item 1 the newest), after bringing the own content back;
   -1 for an item that names none. */
static int stateOfItem(int32_t item) {
  backToOwnContent();
  const int count = curDoc()->savedStateCount;
  return item >= 1 && item <= count ? count - item : -1;
}

long revertToStateCmd(int32_t item) {
  const int index = stateOfItem(item);
  if (index < 0) return 0;
  if (!askByIndexReverse(kRevertQuestion, 4)) return 0;
  if (curDoc()->firstPat != nullptr) {
    /* The work on view becomes a state first; it goes to the end, so index stays right. */
    if (!askNewState()) return 0;
    if (!saveState()) return 0;
    gVersionsChangedHook();
  }
  /* A shortage leaves the work as it was (it is also in the state just saved). */
  if (!restoreState(index)) {
    reportMemFailure(1);
    return 0;
  }
  gShowAllHiddenHook();
  clearUndoList(gCurPatDoc);
  gDocChangedHook();
  return 1;
}

/* ---------------------------------------------------------------- showing */

int showState(int index) {
  deselectDocObjects(gCurPatDoc, 1);
  gSelectionChangedHook();
  switchShownState(index, -1);
  gVersionsChangedHook();
  gDocRedrawHook();
  return 1;
}

long showStateCmd(int32_t item, int32_t itemCount) {
  PatDoc *d = curDoc();
  if (d->savedStateCount == 0) return 0;
  if (item < 1 || item > itemCount) return 0;
  int index = itemCount - item;
  if (index >= d->savedStateCount) index = -1;
  if (index == d->shownState) return 0;
  return showState(index);
}

/* ---------------------------------------------------------------- taking patterns back */

PatRec **copyPatFromState(PatRec **pat, int index) {
  PatDoc *d = curDoc();
  if (!isStateIndex(d, index) || pat == nullptr) return nullptr;
  DocObjLists *lists = curLists();
  const bool ownOnView = d->shownState == -1;
  /* The live heads, wherever they are. */
  PatRec **livePats = ownOnView ? d->firstPat : d->stashPats;
  AnnotRec *liveAnnots = ownOnView ? lists->annots : d->stashAnnots;
  ImageObjRec *liveImages = ownOnView ? lists->images : d->stashImages;
  SavedStateRec *s = &d->savedStates[index];
  /* The state on view may have grown at its heads since it was put there. */
  if (d->shownState == index) {
    s->pats = d->firstPat;
    s->annots = lists->annots;
    s->images = lists->images;
  }
  PatRec **oldFirst = s->pats;
  AnnotRec *oldAnnots = s->annots;
  ImageObjRec *oldImages = s->images;

  d->firstPat = s->pats;
  lists->annots = s->annots;
  lists->images = s->images;
  const int ok = dupPatFamily(pat);
  d = curDoc();
  lists = curLists();
  PatRec **r = ok ? d->firstPat : nullptr;
  if (r) {
    /* A fresh id for the copy and each of its linked copies, with the names that say where
       they came from. */
    for (PatRec **p = d->firstPat; p != oldFirst; p = (*p)->next) {
      (*p)->id = (*gCurPatDoc)->nextPatId++;
      char suffix[300];
      snprintf(suffix, sizeof suffix, "%.*s %4d", (int)s->stateName[0], (const char *)s->stateName + 1,
               (int)(*p)->id);
      appendPatName(p, suffix);
      (*p)->attrs &= (uint8_t)~kAttrLocked;
    }
    /* Cut the new objects off the state's lists and put them in front of the live ones. */
    PatRec **last = d->firstPat;
    while ((*last)->next != oldFirst) last = (*last)->next;
    (*last)->next = livePats;
    livePats = d->firstPat;
    if (lists->annots != oldAnnots) {
      AnnotRec *a = lists->annots;
      while (a->next != oldAnnots) a = a->next;
      a->next = liveAnnots;
      liveAnnots = lists->annots;
    }
    if (lists->images != oldImages) {
      ImageObjRec *im = lists->images;
      while (im->next != oldImages) im = im->next;
      im->next = liveImages;
      liveImages = lists->images;
    }
  }
  /* The live lists current again; the state keeps its own heads. */
  s->pats = oldFirst;
  s->annots = oldAnnots;
  s->images = oldImages;
  if (ownOnView) {
    d->firstPat = livePats;
    lists->annots = liveAnnots;
    lists->images = liveImages;
  } else {
    d->stashPats = livePats;
    d->stashAnnots = liveAnnots;
    d->stashImages = liveImages;
    d->firstPat = s->pats;
    lists->annots = s->annots;
    lists->images = s->images;
  }
  return r;
}

/* Centres r on p by the centres of their sew lines: a region that follows the cut line is
   rebuilt from the outline for the alignment and given back afterwards. */
static void alignOnSewLines(PatRec **r, PatRec **p) {
  const bool rCut = ((*r)->status & kStatusSeamShown) != 0;
  const bool pCut = ((*p)->status & kStatusSeamShown) != 0;
  if (rCut) (*r)->status &= (uint8_t)~kStatusSeamShown;
  if (pCut) (*p)->status &= (uint8_t)~kStatusSeamShown;
  if (rCut) makePatRgn(r);
  if (pCut) makePatRgn(p);
  if ((*r)->region == nullptr) makePatRgn(r);
  alignPatCentres(r, p);
  if (rCut) (*r)->status |= kStatusSeamShown;
  if (pCut) (*p)->status |= kStatusSeamShown;
  makePatRgn(r);
  if (pCut) makePatRgn(p);
}

/* A state's pattern and the live pattern it is taken for. */
struct TakePair {
  PatRec **q, **p;
};

int takeSelectedFromState(int index) {
  PatDoc *d = curDoc();
  if (!isStateIndex(d, index)) return 0;
  long live = 0;
  for (PatRec **p = d->firstPat; p; p = (*p)->next) live++;
  if (live == 0) return 0;
  TakePair *pairs = (TakePair *)NewPtrClear((Size)(live * (long)sizeof(TakePair)));
  if (allocFailed(pairs)) return 0;
  /* Pair each wholly selected live pattern with the first same-named original of the state;
     both carry the graded-stale bit as the pairing mark meanwhile. A state's pattern is
     taken once, for the first live pattern of its name. */
  long n = 0;
  for (PatRec **p = curDoc()->firstPat; p; p = (*p)->next) {
    if (!isPatSelected(p, 1)) continue;
    PatRec **q = findPatWithSameName(p, curDoc()->savedStates[index].pats, 0);
    if (q == nullptr || ((*q)->status & kStatusGradedStale)) continue;
    markGradedStale(q);
    markGradedStale(p);
    pairs[n++] = TakePair{q, p};
  }
  if (n == 0) {
    DisposePtr((Ptr)pairs);
    return 0;
  }
  deselectDocObjects(gCurPatDoc, 1);
  int taken = 0;
  for (long i = 0; i < n; i++) {
    PatRec **q = pairs[i].q;
    clearGradedStale(q);
    PatRec **r = copyPatFromState(q, index);
    if (r == nullptr) continue;
    alignOnSewLines(r, pairs[i].p);
    gHidePatWithAttachmentsHook(r);
    taken++;
  }
  d = curDoc();
  if (taken) (*d->state)->dispA |= kDispASomeHidden;
  for (long i = 0; i < n; i++) {
    clearGradedStale(pairs[i].p);
    selectPat(pairs[i].p, 1);
  }
  DisposePtr((Ptr)pairs);
  gSelectionChangedHook();
  return taken;
}

long takeFromStateCmd(int32_t item) {
  const int index = stateOfItem(item);
  if (index < 0) return 0;
  int taken = takeSelectedFromState(index);
  if (taken == 0) doMessage(kNoSameNameMsg);
  return taken;
}

int takePickedFromShownState(int index) {
  if (!switchShownState(index, -1)) return 0;
  PatDoc *d = curDoc();
  int result = 0;
  for (PatRec **p = d->firstPat; p; p = (*p)->next) {
    if (isCopy(p) || !isPatSelected(p, 1)) continue;
    PatRec **q = findPatWithSameName(p, curDoc()->stashPats, 0);
    PatRec **r = copyPatFromState(p, index);
    deselectPat(p, 1);
    if (r == nullptr) continue;
    if (q) {
      alignOnSewLines(r, q);
      selectPat(q, 1);
    }
    gHidePatWithAttachmentsHook(r);
    (*curDoc()->state)->dispA |= kDispASomeHidden;
    result = 1;
  }
  return result;
}

/* ---------------------------------------------------------------- importing */

long importFileAsState(void) {
  backToOwnContent();
  if (curDoc()->savedStateCount >= kMaxSavedStates) {
    doMessage(kTooManyStatesMsg);
    return 0;
  }
  FileReplyRec reply{};
  if (!askOpenFile(kFileKindPattern2, &reply) || !reply.good) return 0;
  PatDoc **prev = gCurPatDoc;
  /* A new document resets the text style of new annotations: the user's own is kept. */
  const AnnotTextStyle style = gCurTextStyle;
  PatDoc **temp = newPatDoc();
  gCurTextStyle = style;
  if (temp == nullptr) return 0;
  uint32_t modTime = 0;
  gCurPatDoc = temp;
  int added = 0;
  if (gReadPatDocFileHook(temp, reply.name, reply.vol, reply.dirID, &modTime)) {
    hideFamilies((*temp)->firstPat);
    PatDoc *d = *prev;
    SavedStateRec *s = &d->savedStates[d->savedStateCount];
    s->stateTime = modTime;
    /* The author stays empty: the owner's name goes only where the user sees it and can
       change it, in the save dialog. */
    s->stateAuthor[0] = 0;
    s->stateComment[0] = 0;
    copyPStr(reply.name, s->stateName);
    DocObjLists *lists = *(*temp)->objLists;
    s->pats = (*temp)->firstPat;
    s->annots = lists->annots;
    s->images = lists->images;
    (*temp)->firstPat = nullptr;
    lists->annots = nullptr;
    lists->images = nullptr;
    added = 1;
  }
  disposePatDoc(temp);
  gCurPatDoc = prev;
  if (added) {
    curDoc()->savedStateCount++;
    gDocChangedHook();
    gVersionsChangedHook();
  }
  deselectDocObjects(gCurPatDoc, 1);
  gSelectionChangedHook();
  return added;
}

/* ---------------------------------------------------------------- the states dialog */

static int rowItem(int row, int field) { return kStatesFirstRowItem + 4 * row + field; }

static void fillStatesDialog(DialogPtr dialog) {
  const PatDoc *d = curDoc();
  for (int r = 0; r < kSavedStateSlots; r++) {
    const int slot = d->savedStateCount - 1 - r;
    if (slot >= 0) {
      const SavedStateRec *s = &d->savedStates[slot];
      Str255 time;
      secondsToDateTimeText(s->stateTime, time);
      SetDialogItemText(dialog, rowItem(r, 0), s->stateName);
      SetDialogItemText(dialog, rowItem(r, 1), s->stateComment);
      SetDialogItemText(dialog, rowItem(r, 2), time);
      SetDialogItemText(dialog, rowItem(r, 3), s->stateAuthor);
    } else {
      HideDialogItem(dialog, rowItem(r, 0));
      HideDialogItem(dialog, rowItem(r, 1));
      HideDialogItem(dialog, kStatesFirstDeleteItem + r);
    }
    sDeleteMark[r] = sRenameMark[r] = sCommentMark[r] = 0;
    sNewName[r][0] = sNewComment[r][0] = 0;
  }
  sDeletions = sRenames = sCommentChanges = 0;
  SelectDialogItemText(dialog, rowItem(0, 0), 0, 32767);
}

/* Names and comments are compared as the user reads them: a change of letter case or of a
   diacritical mark alone is no change. */
static bool sameText(const unsigned char *a, const unsigned char *b) {
  return equalTextIgnoringCaseAndMarks(a, b) != 0;
}

static void readStatesDialog(DialogPtr dialog) {
  const PatDoc *d = curDoc();
  sDeletions = sRenames = sCommentChanges = 0;
  for (int r = 0; r < kSavedStateSlots; r++) {
    const int slot = d->savedStateCount - 1 - r;
    sDeleteMark[r] = sRenameMark[r] = sCommentMark[r] = 0;
    if (slot < 0) continue;
    const SavedStateRec *s = &d->savedStates[slot];
    GetDialogItemText(dialog, rowItem(r, 0), sNewName[r]);
    GetDialogItemText(dialog, rowItem(r, 1), sNewComment[r]);
    sDeleteMark[r] = isCtlItemOn(dialog, kStatesFirstDeleteItem + r) ? 1 : 0;
    sRenameMark[r] = !sameText(sNewName[r], s->stateName);
    sCommentMark[r] = !sameText(sNewComment[r], s->stateComment);
    sDeletions += sDeleteMark[r];
    sRenames += sRenameMark[r];
    sCommentChanges += sCommentMark[r];
  }
}

static void statesDialogProc(DialogPtr dialog) {
  fillStatesDialog(dialog);
  for (short i = kStatesFirstDecorItem; i <= kStatesLastDecorItem; i++)
    SetDialogItemProc(dialog, i, grayBottomLineItemProc);
  showDialogWindow(dialog);
  outlineDefaultButton(dialog);
  for (;;) {
    short item = 0;
    ModalDialog(dialogKeyFilter, &item);
    /* A click on a delete box turns it over by itself: the modal loop of the toolbox does. */
    if (item == 2) {
      gStatesConfirmed = 0;
      return;
    } else if (item == 1) {
      readStatesDialog(dialog);
      if (sDeletions > 0 && !askByIndex(kDeleteStatesQuestion, 4)) continue;
      gStatesConfirmed = sDeletions + sRenames + sCommentChanges > 0;
      return;
    }
  }
}

void applyStateEdits(void) {
  PatDoc *d = curDoc();
  const int count = d->savedStateCount;
  for (int r = 0; r < count; r++) {
    SavedStateRec *s = &d->savedStates[count - 1 - r];
    if (sRenameMark[r]) copyPStr(sNewName[r], s->stateName);
    if (sCommentMark[r]) copyPStr(sNewComment[r], s->stateComment);
  }
  if (sDeletions == 0) return;
  int kept = 0;
  for (int slot = 0; slot < count; slot++) {
    SavedStateRec *s = &d->savedStates[slot];
    if (sDeleteMark[count - 1 - slot]) {
      /* The table is the only owner of a deleted state's lists. */
      disposePatList(s->pats, 0);
      d = curDoc();
      s = &d->savedStates[slot];
      disposeAnnotList(s->annots);
      disposeImageObjList(s->images);
      continue;
    }
    if (kept != slot) d->savedStates[kept] = *s;
    kept++;
  }
  for (int slot = kept; slot < kSavedStateSlots; slot++) {
    SavedStateRec *s = &d->savedStates[slot];
    clearStamp(s);
    s->pats = nullptr;
    s->annots = nullptr;
    s->images = nullptr;
  }
  d->savedStateCount = kept;
}

long editStatesCmd(void) {
  /* Deleting the state on view would free the lists in the heads. */
  backToOwnContent();
  if (curDoc()->savedStateCount == 0) {
    internalMessageC("IThere are no saved versions in this doc.");
    return 0;
  }
  gStatesConfirmed = 0;
  runModalDialog(kStatesDialogId, statesDialogProc);
  if (!gStatesConfirmed) return 0;
  applyStateEdits();
  gDocChangedHook();
  gVersionsChangedHook();
  return 1;
}
