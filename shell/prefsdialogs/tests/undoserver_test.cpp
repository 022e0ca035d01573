// The dispatcher with the undo-depth dialog, the server dialog and the default size lists,
// driven by posted input: what is stored, what beeps, and that nothing is written unless the
// user confirmed a change.
#include "prefsdialogstest.h"

#include <string.h>

#include "patmodel/garment.h"
#include "patmodel/sizelists.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/pstrings.h"

namespace {

using prefstest::PrefsDialogTest;

int gConfirmAsked = 0;
int gConfirmAnswer = 1;
int scriptedConfirm(void) {
  gConfirmAsked++;
  return gConfirmAnswer;
}

class UndoDepth : public PrefsDialogTest {
 protected:
  void SetUp() override {
    PrefsDialogTest::SetUp();
    gUndoSlots = 17;
    gConfirmAsked = 0;
    gConfirmAnswer = 1;
    gConfirmClearUndoHook = scriptedConfirm;
  }
};

TEST_F(UndoDepth, TypedStepsAreStoredPlusOneInRangeAndTheShownValueSavesNothing) {
  struct Case {
    const char *typed;
    int32_t depth;   /* stored afterwards */
    long beeps;
    bool saved;
  } aCase[] = {
      {"32", 33, 0, true}, {"33", 17, 1, false}, {"0", 1, 0, true}, {"16", 17, 0, false},
      {"-1", 17, 1, false}, {"x", 17, 1, false},
  };
  for (const Case &c : aCase) {
    gUndoSlots = 17;
    std::filesystem::remove(prefsFile());
    long before = tbSoundBeepCount();
    type(c.typed);
    click(kUndoDepthDialogId, 1);
    doPrefsDialog(2);  /* a refused value keeps the dialog open until the input ends */
    EXPECT_EQ(gUndoSlots, c.depth) << c.typed;
    EXPECT_EQ(tbSoundBeepCount() - before, c.beeps) << c.typed;
    EXPECT_EQ(saved(), c.saved) << c.typed;
  }
  /* Only a change asks whether the history may go. */
  EXPECT_EQ(gConfirmAsked, 2);
}

TEST_F(UndoDepth, DecliningTheQuestionKeepsTheDialogOpenAndTheOldDepth) {
  gConfirmAnswer = 0;
  type("5");
  click(kUndoDepthDialogId, 1);
  click(kUndoDepthDialogId, 1);  /* still open: asked again */
  doPrefsDialog(2);
  EXPECT_EQ(gConfirmAsked, 2);
  EXPECT_EQ(gUndoSlots, 17);
  EXPECT_FALSE(saved());
}

TEST_F(UndoDepth, ClearNowAsksAndStaysOpenCancelStoresNothing) {
  click(kUndoDepthDialogId, 3);
  type("9");
  click(kUndoDepthDialogId, 2);
  doPrefsDialog(2);
  EXPECT_EQ(gConfirmAsked, 1);
  EXPECT_EQ(gUndoSlots, 17);
  EXPECT_FALSE(saved());
}

TEST_F(UndoDepth, AnItemOutsideTheSubmenuRunsNoDialog) {
  doPrefsDialog(10);
  doPrefsDialog(0);
  EXPECT_EQ(gPrefsH, nullptr);
  EXPECT_FALSE(saved());
  EXPECT_EQ(beeps(), 0);
}

class Server : public PrefsDialogTest {
 protected:
  void setServer(const char *host, int32_t port) {
    CopyCStringToPascal(host, gDbServerHost);
    gDbServerPort = port;
  }
  std::string host() const {
    char z[256];
    CopyPascalStringToC(gDbServerHost, z);
    return z;
  }
  /* The dialog's first field is selected when it opens; Tab selects the second. */
  void answer(const char *host, const char *port) {
    type(host);
    tab();
    key(8, 0x33);  /* the stored port goes, also when none is typed */
    type(port);
    ret();
  }
};

TEST_F(Server, PortsInRangeAreTakenOthersAreReportedAndChangeNothing) {
  struct Case {
    const char *port;
    bool taken;
  } aCase[] = {{"65535", true}, {"1", true}, {"0", false}, {"65536", false}, {"80x", false},
               {"", false}, {"99999999999999999999", false}, {"-5", false}};
  for (const Case &c : aCase) {
    setServer("old.example", 8080);
    std::filesystem::remove(prefsFile());
    clearBeepLog();
    answer("db.example", c.port);
    doPrefsDialog(4);
    FlushEvents(everyEvent, 0);
    if (c.taken) {
      EXPECT_EQ(gDbServerPort, atoi(c.port)) << c.port;
      EXPECT_EQ(host(), "db.example") << c.port;
      EXPECT_TRUE(saved()) << c.port;
    } else {
      EXPECT_EQ(gDbServerPort, 8080) << c.port;
      EXPECT_EQ(host(), "old.example") << c.port;
      EXPECT_FALSE(saved()) << c.port;
      EXPECT_EQ(gLastBeepMessage, kMsgBadServerPort) << c.port;
    }
  }
}

TEST_F(Server, AStoredPortOfOneIsShownSoAChangedHostIsKept) {
  setServer("old.example", 1);
  type("new.example");
  ret();
  doPrefsDialog(4);
  EXPECT_EQ(host(), "new.example");
  EXPECT_EQ(gDbServerPort, 1);
  EXPECT_TRUE(saved());
  /* No port stored: the field is empty and confirming it is refused. */
  setServer("old.example", -1);
  ret();
  doPrefsDialog(4);
  EXPECT_EQ(host(), "old.example");
}

/* The garment size dialog, scripted: three sizes, the second the base. */
long threeSizes(int32_t) {
  const char *aName[] = {"S", "M", "L"};
  char *names[3];
  for (int i = 0; i < 3; i++) names[i] = const_cast<char *>(aName[i]);
  setGarmentSizes(3, 1, names, gCurGarment);
  return 1;
}
long cancelledSizes(int32_t) { return 0; }

TEST_F(Server, AConfirmedDefaultSizeListIsWrittenTheCurrentGarmentComesBack) {
  GarmentRec **own = gCurGarment;
  gEditGarmentSizesHook = threeSizes;
  doPrefsDialog(7);
  EXPECT_TRUE(saved());
  EXPECT_EQ(gDefSizeCount1, 3);
  EXPECT_EQ(gDefBaseSize1, 1);
  ASSERT_NE(gDefSizeNames1[2], nullptr);
  EXPECT_STREQ(gDefSizeNames1[0], "S");
  EXPECT_STREQ(gDefSizeNames1[2], "L");
  EXPECT_EQ(gCurGarment, own);
  /* The file holds the three names. */
  std::vector<unsigned char> b = fileBytes();
  std::string bytes(b.begin(), b.end());
  EXPECT_NE(bytes.find(std::string("\x01S\0", 3)), std::string::npos);
  EXPECT_NE(bytes.find(std::string("\x01L\0", 3)), std::string::npos);

  std::filesystem::remove(prefsFile());
  int32_t count2 = gDefSizeCount2;
  gEditGarmentSizesHook = cancelledSizes;
  doPrefsDialog(8);
  EXPECT_FALSE(saved());
  EXPECT_EQ(gDefSizeCount2, count2);
}

}  // namespace
