/*
 * dialogs.cpp: dialog records built from templates, their items, the modal loop, parameter
 * texts and alerts.
 *
 * A dialog is a window (kind dialogKind) with a DialogData of items taken from its 'DITL'. The
 * template readers in uiread.cpp have checked the bytes; here each item's box is also checked
 * against the dialog's content, so a template whose item lies outside its window is refused
 * with a message naming the item rather than drawing off into other windows.
 */
#include "platform/toolbox/dialogsInt.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/toolbox/backend.h"
#include "platform/toolbox/drawtext.h"
#include "platform/toolbox/highlevel.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/menus.h"
#include "platform/toolbox/scrap.h"
#include "platform/toolbox/events.h"
#include "platform/toolbox/sound.h"
#include "platform/toolbox/tbtime.h"
#include "platform/toolbox/uiReadInt.h"
#include "platform/toolbox/windowsInt.h"

namespace {

constexpr unsigned kReturnKey = 0x24, kEnterKey = 0x4C, kEscapeKey = 0x35, kTabKey = 0x30;
constexpr unsigned char kBackspace = 0x08;

std::string gaParam[4];  /* ^0 .. ^3 */

DialogData *dataOf(DialogPtr d) { return tbui::windowIsListed(d) ? d->pDialog : nullptr; }

DialogItem *itemOf(DialogPtr d, short i) {
  DialogData *p = dataOf(d);
  if (!p || i < 1 || i > static_cast<short>(p->aItem.size())) return nullptr;
  return &p->aItem[static_cast<size_t>(i - 1)];
}

short base(const DialogItem &item) { return item.kind & 0x7F; }

std::string substituteParams(const std::string &text) {
  std::string out;
  for (size_t i = 0; i < text.size(); i++) {
    if (text[i] == '^' && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '3') {
      out += gaParam[text[i + 1] - '0'];
      i++;
    } else {
      out += text[i];
    }
  }
  return out;
}

/* Builds a dialog window with the items of item list itemsID; nil when they are damaged. */
DialogPtr buildDialog(const Rect &bounds, short procID, bool bVisible, bool bGoAway, long refCon,
                      ConstStringPtr title, short itemsID, WindowPtr behind) {
  std::vector<tbui::ItemTemplate> aTemplate;
  if (!tbui::readItemList(itemsID, &aTemplate)) return nullptr;
  int width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
  for (size_t i = 0; i < aTemplate.size(); i++) {
    const Rect &r = aTemplate[i].rBox;
    if (r.top < 0 || r.left < 0 || r.bottom > height || r.right > width) {
      tbui::templateFail("'DITL' " + std::to_string(itemsID) + " item " + std::to_string(i + 1) +
                         " lies outside its dialog");
      return nullptr;
    }
  }
  auto *pData = new DialogData;
  for (const tbui::ItemTemplate &t : aTemplate) {
    DialogItem item;
    item.kind = t.kind;
    item.rBox = t.rBox;
    item.text = t.text;
    item.resID = t.resID;
    if ((t.kind & 0x7F) == popUpItem) {
      item.value = 1;
      if (MenuHandle menu = GetMenuHandle(t.resID)) item.max = CountMItems(menu);
    }
    pData->aItem.push_back(item);
  }
  WindowPtr w = NewCWindow(nullptr, &bounds, title, 0, procID, behind, bGoAway, refCon);
  if (!w) {
    delete pData;
    return nullptr;
  }
  w->windowKind = dialogKind;
  w->pDialog = pData;
  for (size_t i = 0; i < pData->aItem.size(); i++) {
    if (base(pData->aItem[i]) == editText) {
      pData->iFocus = static_cast<short>(i + 1);
      pData->aItem[i].selEnd = static_cast<short>(pData->aItem[i].text.size());
      break;
    }
  }
  if (bVisible) ShowWindow(w);
  return w;
}

/* The item whose box holds the local point, front (last) first; 0 for none. */
short itemAt(DialogData *p, Point local) {
  /* A disabled item drawn over enabled ones (a frame around a group of check boxes) takes no
     click, so it must not hide them: an enabled item under the point comes first. */
  short disabled = 0;
  for (size_t i = p->aItem.size(); i-- > 0;) {
    const DialogItem &item = p->aItem[i];
    const Rect r = base(item) == editText ? tbEditTextArea(item) : item.rBox;
    if (!item.bVisible || !tbui::pointIn(local, r)) continue;
    if (!(item.kind & itemDisable)) return static_cast<short>(i + 1);
    if (!disabled) disabled = static_cast<short>(i + 1);
  }
  return disabled;
}

/* What drawing the item covers: an edit text paints its frame around its box. */
Rect drawnBox(const DialogItem &item) {
  const int kFrame = kEditBorderWidth + kEditEdgeWidth;
  return base(item) == editText ? tbui::insetRect(item.rBox, -kFrame, -kFrame) : item.rBox;
}

/* Gives the item a new value; a change is drawn with the dialog's next update. */
void changeValue(DialogPtr d, DialogItem &item, short value) {
  if (item.value == value) return;
  item.value = value;
  if (item.bVisible) InvalWindowRect(d, &item.rBox);
}

void chooseRadio(DialogPtr d, short iItem) {
  DialogData *p = dataOf(d);
  /* The group is the run of consecutive radio buttons around the one chosen. */
  size_t i = static_cast<size_t>(iItem - 1), lo = i, hi = i;
  while (lo > 0 && base(p->aItem[lo - 1]) == radCtrl) lo--;
  while (hi + 1 < p->aItem.size() && base(p->aItem[hi + 1]) == radCtrl) hi++;
  for (size_t k = lo; k <= hi; k++) changeValue(d, p->aItem[k], k == i);
}

/* True when the key changed the text. */
bool typeInto(DialogItem &item, const EventRecord &e) {
  unsigned char c = static_cast<unsigned char>(e.message & charCodeMask);
  int a = std::min(item.selStart, item.selEnd), b = std::max(item.selStart, item.selEnd);
  a = tbui::clampInt(a, 0, static_cast<int>(item.text.size()));
  b = tbui::clampInt(b, a, static_cast<int>(item.text.size()));
  if (c == kBackspace) {
    if (a == b && a > 0) a--;
    item.text.erase(static_cast<size_t>(a), static_cast<size_t>(b - a));
  } else if (c >= 0x20 && c != 0x7F) {
    if (item.text.size() - static_cast<size_t>(b - a) >= 255) {
      SysBeep(10);  /* an edit text holds what a length-prefixed string can */
      return false;
    }
    item.text.replace(static_cast<size_t>(a), static_cast<size_t>(b - a), 1, static_cast<char>(c));
    a++;
  } else {
    return false;
  }
  item.selStart = item.selEnd = static_cast<short>(a);
  return true;
}

/* The character offset of an edit text's one-line text nearest to local h. */
short offsetAt(DialogPtr d, const DialogItem &item, short h) {
  GrafPtr pSaved = tbCurrentPort();
  SetPortWindowPort(d);
  TextFont(systemFont);
  TextSize(12);
  int n = static_cast<int>(item.text.size()), best = 0;
  int origin = tbEditTextArea(item).left;
  for (int i = 1; i <= n; i++) {
    int left = origin + TextWidth(item.text.data(), 0, static_cast<short>(i - 1));
    int right = origin + TextWidth(item.text.data(), 0, static_cast<short>(i));
    if (h >= (left + right) / 2) best = i;
  }
  if (pSaved) SetPort(pSaved);
  return static_cast<short>(best);
}

/* A press in an edit text: the caret under the mouse, or with Shift the selection from the
   anchor; a drag selects from where the press began to where the mouse is. */
/* The last click in an edit text: clicks in a row at one place within the double-click time
   select the word (the second) and the whole text (the third). */
struct EditClick {
  const DialogItem *pItem = nullptr;
  short offset = -1;
  uint32_t ticks = 0;
  int n = 0;
};
EditClick gLastEditClick;

/* The word (letters, digits and bytes beyond ASCII) around offset of the text. */
void editWordAround(const std::string &text, short offset, short *pA, short *pB) {
  auto isWord = [&](long i) {
    unsigned char c = static_cast<unsigned char>(text[static_cast<size_t>(i)]);
    return std::isalnum(c) || c >= 0x80;
  };
  long a = offset, b = offset;
  while (a > 0 && isWord(a - 1)) a--;
  while (b < static_cast<long>(text.size()) && isWord(b)) b++;
  *pA = static_cast<short>(a);
  *pB = static_cast<short>(b);
}

void clickEditText(DialogPtr d, DialogItem &item, const EventRecord &e) {
  Point local = e.where;
  GlobalToLocalWindow(d, &local);
  short anchor = offsetAt(d, item, local.h);
  const bool bShift = (e.modifiers & shiftKey) != 0;
  EditClick &last = gLastEditClick;
  const bool bAgain = !bShift && last.pItem == &item && last.offset == anchor &&
                      TickCount() - last.ticks <= GetDblTime();
  last = EditClick{&item, anchor, TickCount(), bAgain ? last.n + 1 : 1};
  if (last.n >= 2) {
    if (last.n == 2) editWordAround(item.text, anchor, &item.selStart, &item.selEnd);
    else item.selStart = 0, item.selEnd = static_cast<short>(item.text.size());
    Point pt = e.where;
    while (tbui::trackMouse(&pt)) {}
    InvalWindowRect(d, &item.rBox);
    return;
  }
  if (bShift) {
    anchor = item.selStart;
  }
  item.selStart = anchor;
  item.selEnd = offsetAt(d, item, local.h);
  Point pt = e.where;
  while (tbui::trackMouse(&pt)) {
    Point l = pt;
    GlobalToLocalWindow(d, &l);
    item.selEnd = offsetAt(d, item, l.h);
  }
  Point l = pt;
  GlobalToLocalWindow(d, &l);
  item.selEnd = offsetAt(d, item, l.h);
  if (item.selStart > item.selEnd) std::swap(item.selStart, item.selEnd);
  InvalWindowRect(d, &item.rBox);
}

/* Handles one event for the dialog; true with *itemHit when an item was chosen. */
bool dialogEvent(DialogPtr d, const EventRecord &e, short *itemHit) {
  DialogData *p = dataOf(d);
  if (e.what == updateEvt && GetEventWindow(&e) == d) {
    BeginUpdate(d);
    DrawDialog(d);
    EndUpdate(d);
    return false;
  }
  if (e.what == keyDown || e.what == autoKey) {
    if (((e.message & keyCodeMask) >> 8) == kTabKey) {
      for (size_t n = 1; n <= p->aItem.size(); n++) {
        size_t i = (static_cast<size_t>(p->iFocus) + n - 1) % p->aItem.size();
        if (base(p->aItem[i]) == editText && p->aItem[i].bVisible) {
          SelectDialogItemText(d, static_cast<short>(i + 1), 0, 32767);
          break;
        }
      }
      return false;
    }
    DialogItem *pFocus = itemOf(d, p->iFocus);
    if (pFocus && (e.modifiers & cmdKey)) {
      char c = static_cast<char>(e.message & charCodeMask);
      if (c == 'x' || c == 'X') DialogCut(d);
      else if (c == 'c' || c == 'C') DialogCopy(d);
      else if (c == 'v' || c == 'V') DialogPaste(d);
      else if (c == 'a' || c == 'A') SelectDialogItemText(d, p->iFocus, 0, 32767);
      else return false;
      *itemHit = p->iFocus;
      return true;
    }
    if (!pFocus || pFocus->bReadOnly || !typeInto(*pFocus, e)) return false;
    /* The field shows each key as it comes: its box is drawn again with the next update. */
    InvalWindowRect(d, &pFocus->rBox);
    *itemHit = p->iFocus;
    return true;
  }
  if (e.what != mouseDown) return false;
  Point local = e.where;
  GlobalToLocalWindow(d, &local);
  short iItem = itemAt(p, local);
  DialogItem *pItem = itemOf(d, iItem);
  if (!pItem || (pItem->kind & itemDisable) || pItem->hilite == 255) return false;
  short k = base(*pItem);
  if (k == btnCtrl || k == chkCtrl || k == radCtrl) {
    Point pt = e.where;
    while (tbui::trackMouse(&pt)) {}
    GlobalToLocalWindow(d, &pt);
    if (!tbui::pointIn(pt, pItem->rBox)) return false;  /* released outside: changed their mind */
    if (k == chkCtrl) changeValue(d, *pItem, !pItem->value);
    if (k == radCtrl) chooseRadio(d, iItem);
  } else if (k == editText) {
    if (p->iFocus != iItem) {
      if (DialogItem *pOld = itemOf(d, p->iFocus)) InvalWindowRect(d, &pOld->rBox);
    }
    p->iFocus = iItem;
    clickEditText(d, *pItem, e);
  }
  *itemHit = iItem;
  return true;
}

/* The alert being run: its program's filter, and whether a key that ends every alert came. */
struct AlertRun {
  ModalFilterProcPtr xFilter;  /* the program's filter, nil for the standard one */
  bool bEndKey;                /* Return, Enter or Escape was pressed */
};
AlertRun *gpAlertRun = nullptr;

/* Filters the alert's events through the program's filter, and notes Return, Enter and Escape:
   they end the alert whatever item they choose, so that an alert whose first items are not
   buttons cannot hold the program. A key the filter leaves alone chooses item 1 (Return,
   Enter) or item 2 (Escape, when there is one). */
Boolean alertFilter(DialogPtr d, EventRecord *e, short *itemHit) {
  AlertRun *pRun = gpAlertRun;
  Boolean bTaken = pRun->xFilter ? pRun->xFilter(d, e, itemHit) : StdFilterProc(d, e, itemHit);
  if (e->what != keyDown) return bTaken;
  unsigned key = (e->message & keyCodeMask) >> 8;
  if (key != kReturnKey && key != kEnterKey && key != kEscapeKey) return bTaken;
  pRun->bEndKey = true;
  if (!bTaken) *itemHit = key == kEscapeKey && CountDITL(d) >= 2 ? 2 : 1;
  return 1;
}

short runAlert(short alertID, ModalFilterProcPtr filterProc, short kind) {
  tbui::AlertTemplate t;
  if (!tbui::readAlertTemplate(alertID, &t)) return -1;
  DialogPtr d = buildDialog(t.rBounds, dBoxProc, true, false, 0, nullptr, t.itemsID, kWindowInFront);
  if (!d) return -1;
  d->pDialog->alertKind = kind;
  AlertRun run = {filterProc, false};
  AlertRun *pOuter = gpAlertRun;   /* a filter may run an alert of its own */
  gpAlertRun = &run;
  short item = 0;
  for (;;) {
    ModalDialog(alertFilter, &item);
    const DialogItem *p = itemOf(d, item);
    /* Without input no other item can be chosen, so the one the modal loop gave stands. */
    if (!p || base(*p) == btnCtrl || run.bEndKey || tbNoMoreEvents()) break;
  }
  gpAlertRun = pOuter;
  DisposeDialog(d);
  return item;
}

} // namespace

void tbDisposeDialogData(WindowPtr window) {
  if (!window || !window->pDialog) return;
  delete window->pDialog;
  window->pDialog = nullptr;
}

void InitDialogs(void *) {}

DialogPtr GetNewDialog(short dialogID, void *, WindowPtr behind) {
  tbui::WindowTemplate t;
  if (!tbui::readWindowTemplate(FOUR_CC('D', 'L', 'O', 'G'), dialogID, true, &t)) return nullptr;
  return buildDialog(t.rBounds, t.procID, t.bVisible, t.bGoAway, t.refCon, t.title, t.itemsID,
                     behind);
}

void DisposeDialog(DialogPtr theDialog) { DisposeWindow(theDialog); }
Boolean IsDialog(WindowPtr window) { return dataOf(window) != nullptr; }

void ModalDialog(ModalFilterProcPtr filterProc, short *itemHit) {
  *itemHit = 0;
  DialogPtr d = FrontWindow();
  DialogData *p = dataOf(d);
  if (!p) return;
  /* With no input left the button that changes nothing answers: the dialog's own choice, else
     item 2 when it is a button. */
  const short itemWithoutInput = p->unattendedItem > 0                                 ? p->unattendedItem
                                 : p->aItem.size() >= 2 && base(p->aItem[1]) == btnCtrl ? 2
                                                                                        : 1;
  /* An update of a window behind the dialog that nobody draws stays pending: asked for again
     at once it would come back at once, and the dialog would never wait. Such updates are left
     for later (the window is drawn once the dialog is gone) until other input comes. */
  bool bBehindPending = false;
  for (;;) {
    EventRecord e;
    const EventMask mask = bBehindPending ? static_cast<EventMask>(everyEvent & ~updateMask)
                                          : static_cast<EventMask>(everyEvent);
    if (!WaitNextEvent(mask, &e, 30, nullptr)) {
      if (tbNoMoreEvents()) {
        *itemHit = itemWithoutInput;
        return;
      }
      continue;
    }
    bBehindPending = false;
    /* The frame's close (its close box, a termination request) ends the dialog like the
       button that changes nothing and stays queued for the program, which then asks what it
       asks before it closes. */
    if (e.what == kHighLevelEvent && e.message == static_cast<uint32_t>(kAECloseFrame)) {
      tbQueueEvent(&e);
      *itemHit = itemWithoutInput;
      return;
    }
    short hit = 0;
    if (filterProc ? filterProc(d, &e, &hit) : StdFilterProc(d, &e, &hit)) {
      *itemHit = hit;
      return;
    }
    if (dialogEvent(d, e, &hit)) {
      *itemHit = hit;
      return;
    }
    /* A window behind the dialog that nobody redrew keeps its update pending, so the queue is
       never empty; once input has ended, that must not keep the dialog open for ever. */
    if (e.what == updateEvt && GetEventWindow(&e) != d) {
      if (tbNoMoreEvents()) {
        *itemHit = itemWithoutInput;
        return;
      }
      bBehindPending = true;
    }
  }
}

void SetDialogUnattendedItem(DialogPtr theDialog, short itemNo) {
  if (DialogData *p = dataOf(theDialog)) p->unattendedItem = itemNo;
}

Boolean StdFilterProc(DialogPtr theDialog, EventRecord *theEvent, short *itemHit) {
  if (theEvent->what != keyDown) return 0;
  unsigned key = (theEvent->message & keyCodeMask) >> 8;
  char c = static_cast<char>(theEvent->message & charCodeMask);
  if (key == kReturnKey || key == kEnterKey) *itemHit = 1;
  else if (key == kEscapeKey || (c == '.' && (theEvent->modifiers & cmdKey))) *itemHit = 2;
  else return 0;
  return itemOf(theDialog, *itemHit) != nullptr;
}

short CountDITL(DialogPtr theDialog) {
  DialogData *p = dataOf(theDialog);
  return p ? static_cast<short>(p->aItem.size()) : 0;
}

void GetDialogItem(DialogPtr theDialog, short itemNo, short *itemType, Handle *item, Rect *box) {
  const DialogItem *p = itemOf(theDialog, itemNo);
  if (itemType) *itemType = p ? p->kind : 0;
  if (item) *item = nullptr;
  if (box) *box = p ? p->rBox : Rect{0, 0, 0, 0};
}

void SetDialogItemBox(DialogPtr theDialog, short itemNo, const Rect *box) {
  if (DialogItem *p = itemOf(theDialog, itemNo)) p->rBox = *box;
}
void SetDialogItemProc(DialogPtr theDialog, short itemNo, UserItemProcPtr proc) {
  if (DialogItem *p = itemOf(theDialog, itemNo)) p->xDraw = proc;
}
void GetDialogItemText(DialogPtr theDialog, short itemNo, StringPtr text) {
  const DialogItem *p = itemOf(theDialog, itemNo);
  tbui::toPascal(!p ? "" : base(*p) == statText ? substituteParams(p->text) : p->text, text);
}
void SetDialogItemText(DialogPtr theDialog, short itemNo, ConstStringPtr text) {
  DialogItem *p = itemOf(theDialog, itemNo);
  if (!p) return;
  std::string now = tbui::fromPascal(text);
  /* A static text given the text it holds is drawn as it is: drawn again over itself (static
     text is not erased before it is drawn) it would print darker. One that shows parameters
     (^0 to ^3) may read differently now and is drawn anew. */
  if (base(*p) == statText && now == p->text && now.find('^') == std::string::npos) return;
  Rect r = p->rBox;
  if (base(*p) == statText && p->bVisible && theDialog->bVisible) {
    /* Static text is drawn over what its box holds: the old text goes now, as the dialog
       manager's own redraw of a static item does, so the new one does not print over it. */
    GrafPtr pSaved = tbCurrentPort();
    SetPortWindowPort(theDialog);
    EraseRect(&r);
    if (pSaved) SetPort(pSaved);
  }
  p->text = std::move(now);
  p->selStart = p->selEnd = static_cast<short>(p->text.size());
  /* An edit text paints its frame's area, and a read-only one writes its text there too (left
     of its box): all of it is drawn again, or a strip of the old text stays. */
  r = drawnBox(*p);
  InvalWindowRect(theDialog, &r);
}
void SelectDialogItemText(DialogPtr theDialog, short itemNo, short strtSel, short endSel) {
  DialogItem *p = itemOf(theDialog, itemNo);
  if (!p || base(*p) != editText) return;
  int n = static_cast<int>(p->text.size());
  p->selStart = static_cast<short>(tbui::clampInt(strtSel, 0, n));
  p->selEnd = static_cast<short>(tbui::clampInt(endSel, p->selStart, n));
  /* The field that had the focus loses its selection on the screen, the new one shows its. */
  const short was = theDialog->pDialog->iFocus;
  theDialog->pDialog->iFocus = itemNo;
  if (DialogItem *old = was != itemNo ? itemOf(theDialog, was) : nullptr)
    InvalWindowRect(theDialog, &old->rBox);
  InvalWindowRect(theDialog, &p->rBox);
}
void GetDialogItemSelection(DialogPtr theDialog, short itemNo, short *pStart, short *pEnd) {
  const DialogItem *p = itemOf(theDialog, itemNo);
  *pStart = p ? p->selStart : 0;
  *pEnd = p ? p->selEnd : 0;
}
void SetDialogItemReadOnly(DialogPtr theDialog, short itemNo, Boolean readOnly) {
  DialogItem *p = itemOf(theDialog, itemNo);
  if (!p || base(*p) != editText || p->bReadOnly == (readOnly != 0)) return;
  /* the frame goes (or comes) at once; the text is drawn again with the update */
  const int kFrame = kEditBorderWidth + kEditEdgeWidth;
  Rect r = tbui::insetRect(p->rBox, -kFrame, -kFrame);
  GrafPtr pSaved = tbCurrentPort();
  SetPortWindowPort(theDialog);
  EraseRect(&r);
  if (pSaved) SetPort(pSaved);
  p->bReadOnly = readOnly != 0;
  r = tbui::insetRect(p->rBox, -4, -4);
  InvalWindowRect(theDialog, &r);
}
Rect tbEditTextArea(const DialogItem &item) {
  const int frame = kEditBorderWidth + kEditEdgeWidth;
  return item.bReadOnly ? tbui::insetRect(item.rBox, -frame, -frame) : item.rBox;
}
Boolean IsDialogItemReadOnly(DialogPtr theDialog, short itemNo) {
  const DialogItem *p = itemOf(theDialog, itemNo);
  return p && p->bReadOnly;
}

namespace {

/* The edit text with the focus and its selection as [a, b). */
DialogItem *focusSelection(DialogPtr d, size_t *a, size_t *b) {
  DialogData *p = dataOf(d);
  DialogItem *pItem = p ? itemOf(d, p->iFocus) : nullptr;
  if (!pItem || base(*pItem) != editText) return nullptr;
  size_t n = pItem->text.size();
  *a = std::min<size_t>(static_cast<size_t>(std::max<short>(0, std::min(pItem->selStart, pItem->selEnd))), n);
  *b = std::min<size_t>(static_cast<size_t>(std::max<short>(0, std::max(pItem->selStart, pItem->selEnd))), n);
  return pItem;
}

}  // namespace

void DialogCopy(DialogPtr theDialog) {
  size_t a, b;
  DialogItem *p = focusSelection(theDialog, &a, &b);
  if (!p || a == b) return;
  ZeroScrap();
  PutScrap(static_cast<long>(b - a), FOUR_CC('T', 'E', 'X', 'T'), p->text.data() + a);
}
void DialogCut(DialogPtr theDialog) {
  size_t a, b;
  DialogItem *p = focusSelection(theDialog, &a, &b);
  if (!p || p->bReadOnly || a == b) return;
  DialogCopy(theDialog);
  p->text.erase(a, b - a);
  p->selStart = p->selEnd = static_cast<short>(a);
  InvalWindowRect(theDialog, &p->rBox);
}
void DialogPaste(DialogPtr theDialog) {
  size_t a, b;
  DialogItem *p = focusSelection(theDialog, &a, &b);
  if (!p || p->bReadOnly) return;
  Handle h = NewHandle(0);
  long offset = 0;
  long n = h ? GetScrap(h, FOUR_CC('T', 'E', 'X', 'T'), &offset) : long(noTypeErr);
  if (n > 0) {
    std::string text(*h, static_cast<size_t>(n));
    /* One line: line ends become blanks; an edit text holds what a length-prefixed string can. */
    for (char &c : text)
      if (c == '\r' || c == '\n') c = ' ';
    size_t room = 255 - (p->text.size() - (b - a));
    if (text.size() > room) {
      text.resize(room);
      SysBeep(10);
    }
    p->text.replace(a, b - a, text);
    p->selStart = p->selEnd = static_cast<short>(a + text.size());
    InvalWindowRect(theDialog, &p->rBox);
  }
  if (h) DisposeHandle(h);
}

short GetDialogKeyboardFocusItem(DialogPtr theDialog) {
  DialogData *p = dataOf(theDialog);
  return p ? p->iFocus : 0;
}
void HideDialogItem(DialogPtr theDialog, short itemNo) {
  DialogItem *p = itemOf(theDialog, itemNo);
  if (!p || !p->bVisible) return;
  p->bVisible = false;
  const Rect r = drawnBox(*p);
  /* No update draws a hidden item, and the dialog's update paints no ground: what it showed
     goes now, and the update draws again the neighbours that share its place. */
  if (theDialog->bVisible) {
    GrafPtr pSaved = tbCurrentPort();
    SetPortWindowPort(theDialog);
    EraseRect(&r);
    if (pSaved) SetPort(pSaved);
  }
  InvalWindowRect(theDialog, &r);
  if (theDialog->pDialog->iFocus == itemNo) theDialog->pDialog->iFocus = 0;
}
void ShowDialogItem(DialogPtr theDialog, short itemNo) {
  DialogItem *p = itemOf(theDialog, itemNo);
  if (!p || p->bVisible) return;
  p->bVisible = true;
  const Rect r = drawnBox(*p);
  InvalWindowRect(theDialog, &r);
}
Boolean IsDialogItemVisible(DialogPtr theDialog, short itemNo) {
  const DialogItem *p = itemOf(theDialog, itemNo);
  return p && p->bVisible;
}
short GetDialogItemValue(DialogPtr theDialog, short itemNo) {
  const DialogItem *p = itemOf(theDialog, itemNo);
  return p ? p->value : 0;
}
MenuHandle GetDialogItemPopupMenu(DialogPtr theDialog, short itemNo) {
  const DialogItem *p = itemOf(theDialog, itemNo);
  return p && base(*p) == popUpItem ? GetMenuHandle(p->resID) : nullptr;
}
void SetDialogItemValue(DialogPtr theDialog, short itemNo, short value) {
  DialogItem *p = itemOf(theDialog, itemNo);
  if (!p) return;
  if (base(*p) == radCtrl && value) chooseRadio(theDialog, itemNo);
  else if (base(*p) == popUpItem && p->max > 0) changeValue(theDialog, *p, std::min(value, p->max));
  else changeValue(theDialog, *p, value);
}
short GetDialogItemMaximum(DialogPtr theDialog, short itemNo) {
  const DialogItem *p = itemOf(theDialog, itemNo);
  return p && base(*p) == popUpItem ? p->max : 0;
}
void SetDialogItemMaximum(DialogPtr theDialog, short itemNo, short max) {
  DialogItem *p = itemOf(theDialog, itemNo);
  if (!p || base(*p) != popUpItem) return;
  p->max = max < 0 ? 0 : max;
  if (p->max > 0 && p->value > p->max) {
    p->value = p->max;
    InvalWindowRect(theDialog, &p->rBox);
  }
}
void HiliteDialogItem(DialogPtr theDialog, short itemNo, short hiliteState) {
  DialogItem *p = itemOf(theDialog, itemNo);
  if (!p || p->hilite == hiliteState) return;
  p->hilite = hiliteState;
  /* Dimmed or active, the item is drawn so with the next update. */
  if (p->bVisible) InvalWindowRect(theDialog, &p->rBox);
}
void DrawDialog(DialogPtr theDialog) {
  DialogData *p = dataOf(theDialog);
  if (!p) return;
  tbDrawAlertIcon(theDialog, p->alertKind);
  for (size_t i = 0; i < p->aItem.size(); i++) {
    const DialogItem &item = p->aItem[i];
    if (!item.bVisible) continue;
    if (base(item) == userItem || item.xDraw) {
      /* A user item draws in the dialog, whatever port its caller left current. */
      if (item.xDraw) {
        GrafPtr pSaved = tbCurrentPort();
        SetPortWindowPort(theDialog);
        item.xDraw(theDialog, static_cast<short>(i + 1));
        if (pSaved) SetPort(pSaved);
      }
      continue;
    }
    std::string text = base(item) == statText ? substituteParams(item.text) : item.text;
    tbDrawDialogItem(theDialog, item, text, p->iFocus == static_cast<short>(i + 1));
  }
  for (const DialogItem &item : p->aItem)
    if (item.bVisible && !item.xDraw) tbDrawEditFrame(theDialog, item);
}
void UpdateDialog(DialogPtr theDialog) { DrawDialog(theDialog); }

void ParamText(ConstStringPtr param0, ConstStringPtr param1, ConstStringPtr param2,
               ConstStringPtr param3) {
  ConstStringPtr a[4] = {param0, param1, param2, param3};
  for (int i = 0; i < 4; i++)
    if (a[i]) gaParam[i] = tbui::fromPascal(a[i]);
}

short Alert(short alertID, ModalFilterProcPtr filterProc) {
  return runAlert(alertID, filterProc, kAlertPlain);
}
short StopAlert(short alertID, ModalFilterProcPtr filterProc) {
  return runAlert(alertID, filterProc, kAlertStop);
}
short NoteAlert(short alertID, ModalFilterProcPtr filterProc) {
  return runAlert(alertID, filterProc, kAlertNote);
}
short CautionAlert(short alertID, ModalFilterProcPtr filterProc) {
  return runAlert(alertID, filterProc, kAlertCaution);
}
short GetAlertKind(DialogPtr theDialog) {
  DialogData *p = dataOf(theDialog);
  return p ? p->alertKind : 0;
}
