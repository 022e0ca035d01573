// The chooser dialog on posted input: the first row selected at the start, All, None (OK with
// nothing selected only beeps), a double click choosing its row alone, Escape cancelling, and
// a name listed once with its preferred version.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "design/exchange/gerberchooser.h"
#include "design/exchange/gerberfile.h"
#include "design/exchange/gerberimport.h"
#include "gerberfixture.h"
#include "platform/toolbox/dialogs.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/sound.h"
#include "platform/toolbox/tests/uiTestSupport.h"
#include "services/ui/dialogrunner.h"

namespace {

std::string readSource(const char *name) {
  std::ifstream in(std::string(VESTAMO_SOURCE_DIR) + "/resources/design/" + name);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class GerberChooser : public uitest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    port = tbCurrentPort();
    std::string source = readSource("gerberchooser.txt") + readSource("strings.txt");
    useResources(source.c_str());
    SetFrameSize(1024, 768);
    std::vector<gerberfix::CtlEntry> ctl(4);
    ctl[0].name = "A";
    ctl[0].versionKey = 1;
    ctl[1].name = "A";
    ctl[2].name = "B";
    ctl[3].name = "C";
    gerberfix::Bytes b = gerberfix::catalog(ctl);
    cat = parseGerberCatalog("piece.ctl", b.data(), (long)b.size());
    ASSERT_NE(cat, nullptr);
    DialogPtr probe = GetNewDialog(kGerberChooserId, nullptr, kWindowInFront);
    positionDialogRes(FOUR_CC('D', 'L', 'O', 'G'), kGerberChooserId);
    Handle t = GetResource(FOUR_CC('D', 'L', 'O', 'G'), kGerberChooserId);
    const unsigned char *d = (const unsigned char *)*t;
    origin = uitest::pt((d[0] << 8) | d[1], (d[2] << 8) | d[3]);
    for (short i = 1; i <= 5; i++) {
      short kind;
      GetDialogItem(probe, i, &kind, nullptr, &items[i]);
    }
    DisposeDialog(probe);
  }
  void TearDown() override {
    disposeGerberCatalog(cat);
    SetPort(port);
    UiTest::TearDown();
  }
  void click(short item, int dv = 4, int dh = 10) {
    const Point at = uitest::pt(origin.v + items[item].top + dv, origin.h + items[item].left + dh);
    uitest::postDown(at);
    uitest::postUp(at);
  }
  static std::vector<std::string> chosen(const PickList *list) {
    std::vector<std::string> v;
    for (int32_t i = 0; list && i < list->count; i++)
      if (list->items[i].chosen) v.push_back(list->items[i].name);
    return v;
  }
  GrafPtr port = nullptr;
  GerberCatalog *cat = nullptr;
  Point origin = {0, 0};
  Rect items[6] = {};
};

TEST_F(GerberChooser, SelectionButtonsDoubleClickAndCancel) {
  uitest::postKey(13, 0x24);  // Return: the first row, selected at the start
  PickList *list = runGerberChooser(cat, 1, kGerberPiece, 1);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->count, 3);
  EXPECT_EQ(list->items[0].index, 1);  // A's entry with version key 0
  EXPECT_EQ(chosen(list), std::vector<std::string>{"A"});
  disposePickList(list);

  click(kChooseAll);
  uitest::postKey(13, 0x24);
  list = runGerberChooser(cat, 1, kGerberPiece, 1);
  EXPECT_EQ(chosen(list), (std::vector<std::string>{"A", "B", "C"}));
  disposePickList(list);

  click(kChooseAll);
  click(kChooseList);  // a double click on the first row: that row alone, and OK
  click(kChooseList);
  list = runGerberChooser(cat, 1, kGerberPiece, 1);
  EXPECT_EQ(chosen(list), std::vector<std::string>{"A"});
  disposePickList(list);

  const long beeps = tbSoundBeepCount();
  click(kChooseNone);
  uitest::postKey(13, 0x24);  // nothing selected: a beep, the dialog stays
  uitest::postKey(27, 0x35);  // Escape: cancelled
  EXPECT_EQ(runGerberChooser(cat, 1, kGerberPiece, 1), nullptr);
  EXPECT_EQ(tbSoundBeepCount() - beeps, 1);
}

}  // namespace
