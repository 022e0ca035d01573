// Every dialog of design as its template lays it out: each fixed text of a static text, button,
// check box or radio button fits its item at the dialogs' font (wrapped over the item's lines
// where it has room for more than one), and the titles of the pop-ups that draw their title
// beside their box stay inside the dialog and clear of the item before them. Parameters (^0)
// stand empty here; texts set when a dialog is shown are not covered.
#include <dirent.h>

#include <algorithm>
#include <set>

#include "menustate.h"
#include "platform/toolbox/dialogs.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/drawtext.h"
#include "platform/toolbox/resources.h"

namespace {

/* Every resource source of design that holds dialog item lists, with the menus of their
   pop-ups. */
std::string dialogSources() {
  std::string all;
  const std::string folder = std::string(VESTAMO_SOURCE_DIR) + "/resources/design";
  DIR *dir = opendir(folder.c_str());
  std::vector<std::string> aName;
  for (dirent *e = dir ? readdir(dir) : nullptr; e; e = readdir(dir)) aName.push_back(e->d_name);
  if (dir) closedir(dir);
  std::sort(aName.begin(), aName.end());
  for (const std::string &n : aName) {
    if (n.size() < 4 || n.substr(n.size() - 4) != ".txt") continue;
    const std::string text = menutest::readSource(n.c_str());
    if (text.find("'DITL'") != std::string::npos || text.find("'MENU'") != std::string::npos) all += text + "\n";
  }
  return all;
}

/* The lines a text takes wrapped at width (words kept whole where they fit), at the port's font. */
int wrappedLines(const std::string &text, int width) {
  int nLine = 0;
  size_t at = 0;
  while (at < text.size()) {
    nLine++;
    size_t end = at, lastFit = std::string::npos;
    while (end <= text.size()) {
      const size_t next = text.find(' ', end);
      const size_t wordEnd = next == std::string::npos ? text.size() : next;
      if (TextWidth(text.data(), (short)at, (short)(wordEnd - at)) > width) break;
      lastFit = wordEnd;
      if (wordEnd >= text.size()) break;
      end = wordEnd + 1;
    }
    if (lastFit == std::string::npos) return 1000;  /* one word wider than the item */
    at = lastFit;
    while (at < text.size() && text[at] == ' ') at++;
  }
  return std::max(nLine, 1);
}

class DialogTexts : public uitest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    useResources(dialogSources().c_str());
    SetFrameSize(1024, 768);
  }
};

TEST_F(DialogTexts, EveryFixedTextFitsItsItem) {
  const short nDialog = CountResources(FOUR_CC('D', 'L', 'O', 'G'));
  ASSERT_GT(nDialog, 50);
  int nChecked = 0;
  for (short i = 1; i <= nDialog; i++) {
    Handle h = GetIndResource(FOUR_CC('D', 'L', 'O', 'G'), i);
    short id = 0;
    ResType type;
    Str255 resName;
    GetResInfo(h, &id, &type, resName);
    const unsigned char kNone[] = {0};
    ParamText(kNone, kNone, kNone, kNone);
    DialogPtr d = GetNewDialog(id, nullptr, kWindowInFront);
    if (!d) {
      ADD_FAILURE() << "dialog " << id << " cannot be made";
      continue;
    }
    SetPortWindowPort(d);
    TextFont(systemFont);
    TextSize(12);
    FontInfo info;
    GetFontInfo(&info);
    const int lineHeight = info.ascent + info.descent + info.leading;
    for (short item = 1; item <= CountDITL(d); item++) {
      short kind = 0;
      Handle ih = nullptr;
      Rect box;
      GetDialogItem(d, item, &kind, &ih, &box);
      const short base = kind & 0x7F;
      Str255 t;
      t[0] = 0;
      if (base != statText && base != btnCtrl && base != chkCtrl && base != radCtrl) continue;
      GetDialogItemText(d, item, t);
      const std::string text(reinterpret_cast<const char *>(t + 1), t[0]);
      if (text.empty()) continue;  /* filled when shown */
      const int width = box.right - box.left, height = box.bottom - box.top;
      const int textWidth = TextWidth(text.data(), 0, (short)text.size());
      nChecked++;
      if (base == statText) {
        const int nRoom = std::max(1, height / lineHeight);
        EXPECT_LE(wrappedLines(text, width), nRoom)
            << "dialog " << id << " item " << item << " \"" << text << "\": " << textWidth << " pixels in "
            << width << " by " << height;
      } else {
        /* A button's title stands 4 pixels inside its ends, a box's 4 pixels beside its
           12-pixel box, which stands 2 pixels in. */
        const int need = textWidth + (base == btnCtrl ? 8 : 18);
        EXPECT_LE(need, width) << "dialog " << id << " item " << item << " \"" << text << "\"";
      }
    }
    DisposeDialog(d);
  }
  EXPECT_GT(nChecked, 500);
}

/* The point information dialog's four pop-ups draw their menu's title left of their box: each
   title lies inside the dialog, clear of the item left of it on its row, and the two pop-ups of
   one row have titles of their own. */
TEST_F(DialogTexts, ThePointInformationPopupTitlesStandInsideAndApart) {
  DialogPtr d = GetNewDialog(432, nullptr, kWindowInFront);
  ASSERT_NE(d, nullptr);
  SetPortWindowPort(d);
  TextFont(systemFont);
  TextSize(12);
  struct Popup {
    short item, menu, leftNeighbour;  /* 0: none */
  };
  const Popup kaPopup[] = {{7, 134, 0}, {8, 0, 7}, {22, 135, 0}, {24, 136, 22}};
  std::set<std::string> aTitle;
  for (const Popup &p : kaPopup) {
    short kind = 0;
    Handle ih = nullptr;
    Rect box;
    GetDialogItem(d, p.item, &kind, &ih, &box);
    const short menuId = p.menu ? p.menu : 137;
    MenuHandle m = GetMenu(menuId);
    ASSERT_NE(m, nullptr) << menuId;
    Str255 title;
    GetMenuTitle(m, title);
    const std::string text(reinterpret_cast<const char *>(title + 1), title[0]);
    DisposeMenu(m);
    const int left = box.left - StringWidth(title) - 2;
    EXPECT_GE(left, 4) << "item " << p.item << " \"" << text << "\"";
    if (p.leftNeighbour) {
      Rect nb;
      GetDialogItem(d, p.leftNeighbour, &kind, &ih, &nb);
      EXPECT_GE(left, nb.right + 4) << "item " << p.item << " \"" << text << "\"";
    }
    EXPECT_TRUE(aTitle.insert(text).second) << "\"" << text << "\" twice";
  }
  DisposeDialog(d);
}

}  // namespace
