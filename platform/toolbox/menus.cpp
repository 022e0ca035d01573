/*
 * menus.cpp: menu records, the menu bar, and choosing by mouse, command key and pop-up.
 *
 *   'MENU' layout (big-endian), written by tools/rescomp:
 *     OFFSET SIZE DESCRIPTION
 *     0      2    menu id
 *     2      1    flags: bit 0 the whole menu is disabled
 *     3      1+n  title, length-prefixed
 *     .      2    item count (0..1000)
 *     then per item: text (length-prefixed), command key (1), mark (1), submenu id (2),
 *     flags (1; bit 0 disabled)
 *
 * Layout: titles stand in the bar from kBarLeft, each its text width plus padding; a menu drops
 * from its title's left edge below the bar; a submenu opens to the right of its item. Text width
 * is estimated per character until the text manager is here.
 */
#include "platform/toolbox/menusInt.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>

#include "platform/toolbox/backend.h"
#include "platform/toolbox/events.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/resources.h"
#include "platform/toolbox/uiReadInt.h"
#include "platform/toolbox/windows.h"

using tbui::makeRect;

namespace {

constexpr int kBarLeft = 10;      /* first title's left edge */
constexpr int kTitlePad = 16;     /* added to a title's text width */
constexpr int kMenuTextPad = 48;  /* mark column, text margin, command key column */
constexpr int kMaxItems = 1000;   /* what a menu template may hold */

/* The menu lists live to the end of the process, never destroyed: a static vector would be
   destroyed before the leak check at exit, and the menus only it holds (a pop-up control's menu
   stays in the list after its control is gone, for the next control of that menu) would then
   be reported as leaked. */
std::vector<MenuRecord *> &gaBar = *new std::vector<MenuRecord *>;   /* the bar, left to right */
std::vector<MenuRecord *> &gaHier = *new std::vector<MenuRecord *>;  /* submenus and pop-ups */
short gHilited = 0;
std::vector<tbui::OpenMenu> gaOpen;  /* while tracking */

bool validItem(MenuHandle m, short item) {
  return m && item >= 1 && item <= static_cast<short>(m->aItem.size());
}

/* Items from AppendMenu text: ';' separates them, metacharacters after the text set state. */
std::vector<MenuItem> parseItems(const std::string &data) {
  std::vector<MenuItem> a;
  size_t i = 0;
  while (i <= data.size()) {
    size_t j = data.find(';', i);
    if (j == std::string::npos) j = data.size();
    std::string part = data.substr(i, j - i);
    MenuItem item;
    for (size_t k = 0; k < part.size(); k++) {
      char c = part[k];
      if (c == '(' ) item.bEnabled = false;
      else if (c == '/' && k + 1 < part.size()) item.cmdKey = static_cast<uint8_t>(part[++k]);
      else if (c == '!' && k + 1 < part.size()) item.mark = static_cast<uint8_t>(part[++k]);
      else item.text += c;
    }
    if (item.text == "-") item.bEnabled = false;
    a.push_back(item);
    i = j + 1;
  }
  return a;
}

MenuRecord *findMenu(short id) {
  for (MenuRecord *m : gaBar)
    if (m->menuID == id) return m;
  for (MenuRecord *m : gaHier)
    if (m->menuID == id) return m;
  return nullptr;
}

bool itemChoosable(const MenuRecord *m, int iItem) {
  if (!m->bEnabled || iItem < 1 || iItem > static_cast<int>(m->aItem.size())) return false;
  const MenuItem &item = m->aItem[iItem - 1];
  return item.bEnabled && !tbui::menuIsSeparator(item) && item.submenuID == 0;
}

Point menuOriginBelow(const MenuRecord *m) {
  Rect t = tbui::barTitleRect(m);
  return Point{GetMBarHeight(), t.left};
}

/* The bar's menu whose title is at p, or nil. */
MenuRecord *titleAt(Point p) {
  if (p.v >= GetMBarHeight()) return nullptr;
  MenuRecord *pHit = nullptr;
  for (MenuRecord *m : gaBar)
    if (tbui::pointIn(p, tbui::barTitleRect(m))) pHit = m;
  return pHit;
}

/* Given the pointer, finds the deepest open menu it is over and its item; opens or closes
 * submenus to follow the pointer. Returns the result of releasing there. With bKeepOpen (a
 * menu that stays open after a click) the bar between titles leaves the menus as they are. */
long followPointer(Point p, bool bFromBar, bool bKeepOpen = false) {
  if (bFromBar && p.v < GetMBarHeight()) {
    MenuRecord *pHit = titleAt(p);
    if (!pHit && bKeepOpen) return 0;
    if (!pHit) {
      gaOpen.clear();
      gHilited = 0;
    } else if (gaOpen.empty() || gaOpen.front().pMenu != pHit) {
      gaOpen.assign(1, tbui::OpenMenu{pHit, menuOriginBelow(pHit), 0});
      gHilited = pHit->menuID;
    }
    return 0;
  }
  for (size_t level = gaOpen.size(); level-- > 0;) {
    /* Copies, not references: opening a submenu grows gaOpen. */
    MenuRecord *pMenu = gaOpen[level].pMenu;
    Point origin = gaOpen[level].origin;
    int iItem = tbui::menuHitItem(pMenu, origin, p);
    if (iItem == 0) continue;
    gaOpen.resize(level + 1);
    gaOpen[level].iHot = iItem;
    const MenuItem &item = pMenu->aItem[iItem - 1];
    MenuRecord *pSub = item.submenuID ? findMenu(item.submenuID) : nullptr;
    if (pSub && item.bEnabled && pMenu->bEnabled) {
      Rect r = tbui::menuItemRect(pMenu, iItem, origin);
      gaOpen.push_back(tbui::OpenMenu{pSub, Point{r.top, r.right}, 0});
    }
    if (!itemChoosable(pMenu, iItem)) return 0;
    return (static_cast<long>(pMenu->menuID) << 16) | iItem;
  }
  if (!gaOpen.empty()) gaOpen.back().iHot = 0;
  return 0;
}

/* The open menus and the bar's highlight as they are now, on the screen. */
void showTracked() {
  tbui::drawMenuBar();
  tbui::showOpenMenus();
  if (gTbMenuShownHook) gTbMenuShownHook();
}

/* Whether p lies in one of the open menus. */
bool inOpenMenu(Point p) {
  for (const tbui::OpenMenu &o : gaOpen)
    if (tbui::pointIn(p, tbui::menuRect(o.pMenu, o.origin))) return true;
  return false;
}

/* Follows a press until its release; the result of releasing there. */
long trackPress(Point *p, bool bKeepOpen) {
  followPointer(*p, true, bKeepOpen);
  showTracked();
  while (tbui::trackMouse(p)) {
    followPointer(*p, true, bKeepOpen);
    showTracked();
  }
  return followPointer(*p, true, bKeepOpen);
}

/* A click on a title left its menu open: the menus follow the pointer (no button held) until
 * the next click, which chooses the item under it as a release would. A click on the open
 * menu's title, outside the menus, or Escape closes them; a click on another title opens that
 * menu instead, and so does a click on a dimmed item leave them open. */
long stayOpenUntilClick(void) {
  constexpr uint32_t kWaitTicks = 30;
  constexpr unsigned kEscapeKeyCode = 0x35;
  constexpr uint32_t kMouseMovedMessage = 0xFAu << 24;
  for (;;) {
    if (gaOpen.empty()) return 0;
    EventRecord e;
    const EventMask mask = static_cast<EventMask>(mDownMask | mUpMask | keyDownMask | osMask);
    if (!WaitNextEvent(mask, &e, kWaitTicks, nullptr)) {
      if (tbNoMoreEvents()) return 0;
      followPointer(displayBackend()->xMouseLocation(), true, true);
      showTracked();
      continue;
    }
    if (e.what == keyDown) {
      if (((e.message & keyCodeMask) >> 8) == kEscapeKeyCode) return 0;
      continue;
    }
    if (e.what == osEvt) {
      if ((e.message & 0xFF000000u) == kMouseMovedMessage) {
        followPointer(e.where, true, true);
        showTracked();
      }
      continue;
    }
    if (e.what != mouseDown) continue;
    MenuRecord *pOpen = gaOpen.front().pMenu;
    const bool bOnOpenTitle = titleAt(e.where) == pOpen;
    const bool bInMenus = inOpenMenu(e.where) || titleAt(e.where) != nullptr;
    if (!bInMenus) return 0;
    Point p = e.where;
    const long choice = trackPress(&p, true);
    if (choice) return choice;
    if (titleAt(p) == pOpen && bOnOpenTitle) return 0;  /* the open menu's title again */
    if (!inOpenMenu(p) && !titleAt(p)) return 0;        /* released outside */
  }
}

} // namespace

void (*gTbMenuShownHook)(void) = nullptr;

namespace tbui {

bool menuIsSeparator(const MenuItem &item) { return item.text == "-"; }
int menuItemTop(const MenuRecord *m, int iItem) {
  int y = 0;
  for (int i = 1; i < iItem && i <= static_cast<int>(m->aItem.size()); i++)
    y += menuIsSeparator(m->aItem[i - 1]) ? kMenuSeparatorHeight : kMenuItemHeight;
  return y;
}
Rect menuRect(const MenuRecord *m, Point origin) {
  return makeRect(origin.v, origin.h, origin.v + GetMenuHeight(const_cast<MenuRecord *>(m)),
                  origin.h + GetMenuWidth(const_cast<MenuRecord *>(m)));
}
Rect menuItemRect(const MenuRecord *m, int iItem, Point origin) {
  int top = origin.v + menuItemTop(m, iItem);
  int h = menuIsSeparator(m->aItem[iItem - 1]) ? kMenuSeparatorHeight : kMenuItemHeight;
  return makeRect(top, origin.h, top + h, origin.h + GetMenuWidth(const_cast<MenuRecord *>(m)));
}
int menuHitItem(const MenuRecord *m, Point origin, Point p) {
  if (!pointIn(p, menuRect(m, origin))) return 0;
  for (int i = 1; i <= static_cast<int>(m->aItem.size()); i++)
    if (pointIn(p, menuItemRect(m, i, origin))) return i;
  return 0;
}
const std::vector<MenuRecord *> &menuBar() { return gaBar; }
Rect barTitleRect(const MenuRecord *m) {
  int x = kBarLeft;
  for (const MenuRecord *b : gaBar) {
    int w = static_cast<int>(b->title.size()) * kMenuCharWidth + kTitlePad;
    if (b == m) return makeRect(0, x, GetMBarHeight(), x + w);
    x += w;
  }
  return Rect{0, 0, 0, 0};
}
const std::vector<OpenMenu> &openMenus() { return gaOpen; }

} // namespace tbui

/* ---- Menu records ---- */

void InitMenus(void) { ClearMenuBar(); }

MenuHandle NewMenu(short menuID, ConstStringPtr menuTitle) {
  MenuRecord *m = new MenuRecord;
  m->menuID = menuID;
  m->title = tbui::fromPascal(menuTitle);
  return m;
}

MenuHandle GetMenu(short resourceID) {
  Handle h = GetResource(kMenuResType, resourceID);
  if (!h) return nullptr;
  tbui::ByteReader r(reinterpret_cast<uint8_t *>(*h), static_cast<size_t>(GetHandleSize(h)));
  auto m = std::make_unique<MenuRecord>();
  uint8_t flags = 0;
  short nItem;
  bool bOk = r.s16(&m->menuID) && r.u8(&flags) && r.pstring(&m->title) && r.s16(&nItem) &&
             nItem >= 0 && nItem <= kMaxItems;
  for (short i = 0; bOk && i < nItem; i++) {
    MenuItem item;
    uint8_t itemFlags = 0;
    bOk = r.pstring(&item.text) && r.u8(&item.cmdKey) && r.u8(&item.mark) &&
          r.s16(&item.submenuID) && r.u8(&itemFlags);
    item.bEnabled = !(itemFlags & 1) && !tbui::menuIsSeparator(item);
    m->aItem.push_back(item);
  }
  if (!bOk || !r.atEnd()) {
    tbui::templateFail("'MENU' " + std::to_string(resourceID) + " is damaged");
    return nullptr;
  }
  m->bEnabled = !(flags & 1);
  return m.release();
}

namespace {
/* The last pop-up menu opened and where it stood, for GetMenuItemRect. */
MenuHandle gpLastPopup = nullptr;
Point gLastPopupOrigin{0, 0};
}  // namespace

void DisposeMenu(MenuHandle menu) {
  if (!menu) return;
  if (menu == gpLastPopup) gpLastPopup = nullptr;
  gaBar.erase(std::remove(gaBar.begin(), gaBar.end(), menu), gaBar.end());
  gaHier.erase(std::remove(gaHier.begin(), gaHier.end(), menu), gaHier.end());
  delete menu;
}

short GetMenuID(MenuHandle menu) { return menu ? menu->menuID : 0; }

void AppendMenu(MenuHandle menu, ConstStringPtr data) {
  if (!menu) return;
  for (const MenuItem &item : parseItems(tbui::fromPascal(data))) {
    if (menu->aItem.size() >= static_cast<size_t>(kMaxItems)) break;
    menu->aItem.push_back(item);
  }
}

void InsertMenuItem(MenuHandle menu, ConstStringPtr itemString, short afterItem) {
  if (!menu) return;
  size_t at = static_cast<size_t>(tbui::clampInt(afterItem, 0, static_cast<int>(menu->aItem.size())));
  for (const MenuItem &item : parseItems(tbui::fromPascal(itemString))) {
    if (menu->aItem.size() >= static_cast<size_t>(kMaxItems)) break;
    menu->aItem.insert(menu->aItem.begin() + static_cast<long>(at++), item);
  }
}

void DeleteMenuItem(MenuHandle menu, short item) {
  if (validItem(menu, item)) menu->aItem.erase(menu->aItem.begin() + (item - 1));
}

void AppendResMenu(MenuHandle menu, ResType theType) {
  if (!menu) return;
  std::vector<std::string> aName;
  for (short i = 1; i <= CountResources(theType); i++) {
    Handle h = GetIndResource(theType, i);
    if (!h) continue;
    Str255 name;
    GetResInfo(h, nullptr, nullptr, name);
    if (name[0] && name[1] != '.' && name[1] != '%') aName.push_back(tbui::fromPascal(name));
  }
  std::sort(aName.begin(), aName.end());
  for (const std::string &s : aName) {
    MenuItem item;
    item.text = s;
    menu->aItem.push_back(item);
  }
}

short CountMItems(MenuHandle menu) { return menu ? static_cast<short>(menu->aItem.size()) : 0; }

/* ---- Item state ---- */

void EnableItem(MenuHandle menu, short item) {
  if (menu && item == 0) menu->bEnabled = true;
  /* A separator line is never an item one can choose, so it stays dimmed. */
  else if (validItem(menu, item) && !tbui::menuIsSeparator(menu->aItem[item - 1]))
    menu->aItem[item - 1].bEnabled = true;
}
void DisableItem(MenuHandle menu, short item) {
  if (menu && item == 0) menu->bEnabled = false;
  else if (validItem(menu, item)) menu->aItem[item - 1].bEnabled = false;
}
Boolean IsMenuItemEnabled(MenuHandle menu, short item) {
  if (menu && item == 0) return menu->bEnabled;
  return validItem(menu, item) && menu->aItem[item - 1].bEnabled;
}
uint32_t GetMenuEnableFlags(MenuHandle menu) {
  if (!menu) return 0;
  uint32_t flags = menu->bEnabled ? 1u : 0u;
  for (size_t i = 0; i < menu->aItem.size() && i < 31; i++)
    if (menu->aItem[i].bEnabled) flags |= 1u << (i + 1);
  return flags;
}
void CheckItem(MenuHandle menu, short item, Boolean checked) {
  SetItemMark(menu, item, checked ? checkMark : noMark);
}
void SetItemMark(MenuHandle menu, short item, short markChar) {
  if (validItem(menu, item)) menu->aItem[item - 1].mark = static_cast<uint8_t>(markChar);
}
void GetItemMark(MenuHandle menu, short item, short *markChar) {
  *markChar = validItem(menu, item) ? menu->aItem[item - 1].mark : 0;
}
void SetItemCmd(MenuHandle menu, short item, short cmdChar) {
  if (validItem(menu, item)) menu->aItem[item - 1].cmdKey = static_cast<uint8_t>(cmdChar);
}
void GetItemCmd(MenuHandle menu, short item, short *cmdChar) {
  *cmdChar = validItem(menu, item) ? menu->aItem[item - 1].cmdKey : 0;
}
void SetMenuItemText(MenuHandle menu, short item, ConstStringPtr itemString) {
  if (validItem(menu, item)) menu->aItem[item - 1].text = tbui::fromPascal(itemString);
}
void GetMenuItemText(MenuHandle menu, short item, StringPtr itemString) {
  tbui::toPascal(validItem(menu, item) ? menu->aItem[item - 1].text : std::string(), itemString);
}
void SetItemSubmenu(MenuHandle menu, short item, short submenuID) {
  if (validItem(menu, item)) menu->aItem[item - 1].submenuID = submenuID;
}
short GetItemSubmenu(MenuHandle menu, short item) {
  return validItem(menu, item) ? menu->aItem[item - 1].submenuID : 0;
}
void GetMenuTitle(MenuHandle menu, StringPtr title) { tbui::toPascal(menu ? menu->title : "", title); }

/* ---- The bar ---- */

void InsertMenu(MenuHandle menu, short beforeID) {
  if (!menu || findMenu(menu->menuID)) return;  /* a menu id is in the bar once */
  if (beforeID == hierMenu) {
    gaHier.push_back(menu);
    return;
  }
  auto it = std::find_if(gaBar.begin(), gaBar.end(),
                         [&](MenuRecord *m) { return m->menuID == beforeID; });
  gaBar.insert(beforeID == 0 ? gaBar.end() : it, menu);
}

void DeleteMenu(short menuID) {
  MenuRecord *m = findMenu(menuID);
  if (!m) return;
  gaBar.erase(std::remove(gaBar.begin(), gaBar.end(), m), gaBar.end());
  gaHier.erase(std::remove(gaHier.begin(), gaHier.end(), m), gaHier.end());
  if (gHilited == menuID) gHilited = 0;
}

void ClearMenuBar(void) {
  gaBar.clear();
  gaHier.clear();
  gHilited = 0;
}

MenuHandle GetMenuHandle(short menuID) { return findMenu(menuID); }
void DrawMenuBar(void) { tbui::drawMenuBar(); }
void HiliteMenu(short menuID) {
  if (gHilited == menuID) return;
  gHilited = menuID;
  tbui::drawMenuBar();
}
short GetHilitedMenu(void) { return gHilited; }
void GetMenuTitleRect(short menuID, Rect *pGlobal) {
  MenuRecord *m = findMenu(menuID);
  *pGlobal = m ? tbui::barTitleRect(m) : Rect{0, 0, 0, 0};
}

/* ---- Choosing ---- */

long MenuSelect(Point startPt) {
  gaOpen.clear();
  Point p = startPt;
  long choice = trackPress(&p, false);
  /* Released on the title of the menu it opened: a click, after which the menu stays open
     until the next click (press, drag and release chooses as before). */
  if (!choice && !gaOpen.empty() && titleAt(p) == gaOpen.front().pMenu) choice = stayOpenUntilClick();
  tbui::closeOpenMenus();
  /* The bar title of a choice stays highlighted while the command runs (for a submenu's item,
   * the title it hangs from); the program calls HiliteMenu(0) when it is done. */
  gHilited = choice && !gaOpen.empty() ? gaOpen.front().pMenu->menuID : 0;
  gaOpen.clear();
  tbui::drawMenuBar();
  return choice;
}

long MenuKey(short ch) {
  int key = std::toupper(ch & 0xFF);
  if (key == 0) return 0;
  auto search = [&](const std::vector<MenuRecord *> &aMenu) -> long {
    for (MenuRecord *m : aMenu) {
      if (!m->bEnabled) continue;
      for (size_t i = 0; i < m->aItem.size(); i++) {
        const MenuItem &item = m->aItem[i];
        if (item.bEnabled && std::toupper(item.cmdKey) == key)
          return (static_cast<long>(m->menuID) << 16) | static_cast<long>(i + 1);
      }
    }
    return 0;
  };
  long choice = search(gaBar);
  if (!choice) choice = search(gaHier);
  if (choice) gHilited = static_cast<short>(choice >> 16);
  return choice;
}

long PopUpMenuSelect(MenuHandle menu, short top, short left, short popUpItem) {
  if (!menu || menu->aItem.empty()) return 0;
  Rect frame;
  GetFrameBounds(&frame);
  int iItem = tbui::clampInt(popUpItem, 1, static_cast<int>(menu->aItem.size()));
  /* The current item opens under the pointer; the menu is kept inside the frame. */
  int v = top - tbui::menuItemTop(menu, iItem);
  v = tbui::clampInt(v, GetMBarHeight(), std::max<int>(GetMBarHeight(), frame.bottom - GetMenuHeight(menu)));
  int h = tbui::clampInt(left, 0, std::max(0, frame.right - GetMenuWidth(menu)));
  gaOpen.assign(1, tbui::OpenMenu{menu, Point{static_cast<short>(v), static_cast<short>(h)}, iItem});
  gpLastPopup = menu;
  gLastPopupOrigin = Point{static_cast<short>(v), static_cast<short>(h)};
  Point p{top, left};
  long choice = 0;
  showTracked();
  while (tbui::trackMouse(&p)) {
    choice = followPointer(p, false);
    showTracked();
  }
  choice = followPointer(p, false);
  tbui::closeOpenMenus();
  gaOpen.clear();
  return choice;
}

void GetMenuItemRect(MenuHandle menu, short item, Rect *pGlobal) {
  *pGlobal = Rect{0, 0, 0, 0};
  if (!validItem(menu, item)) return;
  for (const MenuRecord *m : gaBar)
    if (m == menu) *pGlobal = tbui::menuItemRect(menu, item, menuOriginBelow(menu));
  if (menu == gpLastPopup) *pGlobal = tbui::menuItemRect(menu, item, gLastPopupOrigin);
}

void CalcMenuSize(MenuHandle) {}  /* sizes are computed when asked */
short GetMenuWidth(MenuHandle menu) {
  size_t n = menu ? menu->title.size() : 0;
  bool bKeys = false;
  if (menu)
    for (const MenuItem &item : menu->aItem) {
      n = std::max(n, item.text.size());
      bKeys = bKeys || item.cmdKey || item.submenuID;
    }
  return static_cast<short>(n * tbui::kMenuCharWidth + kMenuTextPad + (bKeys ? tbui::kMenuKeyColumn : 0));
}
short GetMenuHeight(MenuHandle menu) {
  return menu ? static_cast<short>(tbui::menuItemTop(menu, static_cast<int>(menu->aItem.size()) + 1)) : 0;
}

short OpenDeskAcc(ConstStringPtr) { return 0; }
Boolean SystemEdit(short) { return 0; }
