// The exchange options dialog driven by posted input: only real changes mark the preferences
// changed, so OK without one leaves the file untouched; item 16 dims with item 15.
#include "prefsdialogstest.h"

#include <sys/stat.h>

#include "services/prefs/prefsglobals.h"
#include "shell/prefsdialogs/exchangeprefs.h"
#include "shell/prefsfile/prefsstore.h"
#include "services/ui/strutils.h"

namespace {

using prefstest::PrefsDialogTest;

class ExchangePrefs : public PrefsDialogTest {
 protected:
  void SetUp() override {
    PrefsDialogTest::SetUp();
    gImportChoice = 2;
    gXchCheck15 = 1;
    gXchCheck16 = 1;
    gXchChoice21 = 1;
    setText(&gXchText20, "/");
  }
  static void setText(char **g, const char *z) {
    if (*g) DisposePtr(*g);
    *g = newCStrCopy(z);
  }
  /* The file as it stands: its bytes and modification time. */
  struct Stamp {
    std::vector<unsigned char> bytes;
    struct timespec mtime;
  };
  Stamp stamp() const {
    struct stat st;
    EXPECT_EQ(stat(prefsFile().c_str(), &st), 0);
    return Stamp{fileBytes(), st.st_mtim};
  }
  void writeFile() {
    setPrefsH(makePrefsRec());
    savePrefs();
    disposePrefsRec();
    ASSERT_TRUE(saved());
  }
};

TEST_F(ExchangePrefs, OkWithoutChangesLeavesTheFileUntouched) {
  writeFile();
  Stamp before = stamp();
  click(kExchangePrefsDialogId, 1);
  doPrefsDialog(5);
  EXPECT_EQ(gPrefsChanged, 0);
  Stamp after = stamp();
  EXPECT_EQ(after.bytes, before.bytes);
  EXPECT_EQ(after.mtime.tv_sec, before.mtime.tv_sec);
  EXPECT_EQ(after.mtime.tv_nsec, before.mtime.tv_nsec);
  /* Toggling an option twice is no change either. */
  click(kExchangePrefsDialogId, 5);
  click(kExchangePrefsDialogId, 5);
  click(kExchangePrefsDialogId, 1);
  doPrefsDialog(5);
  EXPECT_EQ(gPrefsChanged, 0);
  EXPECT_EQ(stamp().mtime.tv_nsec, before.mtime.tv_nsec);
}

TEST_F(ExchangePrefs, TurningFifteenOffDimsSixteenAndKeepsItsValue) {
  click(kExchangePrefsDialogId, 15);
  click(kExchangePrefsDialogId, 16);  /* dimmed: taken by nobody */
  click(kExchangePrefsDialogId, 1);
  doPrefsDialog(5);
  EXPECT_EQ(gXchCheck15, 0);
  EXPECT_EQ(gXchCheck16, 1);
  EXPECT_TRUE(saved());
}

TEST_F(ExchangePrefs, ChoicesPairsAndTextsAreStoredAnEmptyTextToo) {
  click(kExchangePrefsDialogId, 10);
  click(kExchangePrefsDialogId, 22);
  retype(kExchangePrefsDialogId, 20, "");
  click(kExchangePrefsDialogId, 1);
  doPrefsDialog(5);
  EXPECT_EQ(gImportChoice, 3);
  EXPECT_EQ(gXchChoice21, 0);
  ASSERT_NE(gXchText20, nullptr);
  EXPECT_STREQ(gXchText20, "");
  EXPECT_TRUE(saved());
  /* Cancel stores nothing. */
  std::filesystem::remove(prefsFile());
  click(kExchangePrefsDialogId, 8);
  click(kExchangePrefsDialogId, 2);
  doPrefsDialog(5);
  EXPECT_EQ(gImportChoice, 3);
  EXPECT_FALSE(saved());
}

TEST_F(ExchangePrefs, TheSewLinesOfADxfFileAreChosenHereAndKeptInTheFile) {
  gImportSewLines = kImportSewLinesAsInternals;
  for (short item : {34, 32, 33}) {
    SCOPED_TRACE(item);
    click(kExchangePrefsDialogId, item);
    click(kExchangePrefsDialogId, 1);
    doPrefsDialog(5);
    EXPECT_EQ(gImportSewLines, item - 32);
  }
  /* The choice is in the preferences file: read back, it is what was chosen. */
  click(kExchangePrefsDialogId, 34);
  click(kExchangePrefsDialogId, 1);
  doPrefsDialog(5);
  ASSERT_TRUE(saved());
  PrefsHandle read = readPrefsFile();
  ASSERT_NE(read, nullptr);
  EXPECT_EQ((*read)->importSewLines, kImportSewLinesAsOutline);
  PrefsHandle held = prefsH();
  setPrefsH(read);
  disposePrefsRec();
  setPrefsH(held);
  gImportSewLines = kImportSewLinesAsInternals;
}

}  // namespace
