// The login file: proposals without a file, a private round trip through a temporary file, and
// files that may not be used.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "dbtestrig.h"
#include "services/ui/alerts.h"
#include "storage/database/dblogin.h"

namespace {

std::string loginPath() {
  char z[1100];
  EXPECT_TRUE(dbLoginFilePath(z, sizeof(z)));
  return z;
}

// The entry number and the text joined by a space, as in "137 " and then the path. A missing alert
// gives an empty string, so the comparison fails instead of reading an unset record.
std::string shownText(long i) {
  AlertLogRec r;
  if (!alertLogGet(i, &r)) return "";
  return std::to_string(r.entry) + " " + std::string((const char *)r.text + 1, r.text[0]);
}

class LoginFile : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(dbRig().zError, "");  // the rig's application-data folder
    // Both tests that save use this same path, so a file left over would spoil the test that
    // expects none.
    unlink(loginPath().c_str());
    alertLogClear();
  }
  void TearDown() override {
    unlink(loginPath().c_str());
    dbForgetLogin();
  }
};

TEST_F(LoginFile, WithoutAFileTheNamesAreProposedAndNoPassword) {
  DbLoginRec login;
  EXPECT_EQ(dbLoadLogin(&login), kDbLoginMissing);
  EXPECT_STREQ(login.zDataSource, "Quiravel");
  EXPECT_STREQ(login.zOdbcUser, "Kavri");
  EXPECT_STREQ(login.zRestUser, "Kavrit");
  EXPECT_STREQ(login.zOdbcPassword, "");
  EXPECT_STREQ(login.zRestPassword, "");
  EXPECT_EQ(alertLogCount(), 0);
}

TEST_F(LoginFile, SavedPrivatelyAndReadBack) {
  DbLoginRec login;
  dbDefaultLogin(&login);
  strcpy(login.zDataSource, "Quiravel Test");
  // The equals sign, semicolon, quotes, spaces and # could each be taken for syntax in a text
  // file, so they must come back unchanged.
  strcpy(login.zOdbcPassword, "p=q; \"x\" #1");
  strcpy(login.zRestPassword, "second");
  ASSERT_EQ(dbSaveLogin(&login), 1);
  struct stat st;
  ASSERT_EQ(stat(loginPath().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // No temporary file is left beside it.
  std::string folder = loginPath().substr(0, loginPath().rfind('/'));
  // ls -A counts dot files too, so a hidden temporary file would make the count 2. The folder must
  // hold nothing but the login file.
  EXPECT_EQ(system(("test $(ls -A '" + folder + "' | wc -l) -eq 1").c_str()), 0);

  DbLoginRec back;
  ASSERT_EQ(dbLoadLogin(&back), kDbLoginLoaded);
  EXPECT_STREQ(back.zDataSource, "Quiravel Test");
  EXPECT_STREQ(back.zOdbcUser, "Kavri");
  EXPECT_STREQ(back.zOdbcPassword, "p=q; \"x\" #1");
  EXPECT_STREQ(back.zRestPassword, "second");

  // A line break cannot be stored: the save fails and the former file stays.
  strcpy(login.zRestPassword, "two\nlines");
  EXPECT_EQ(dbSaveLogin(&login), 0);
  ASSERT_EQ(alertLogCount(), 1);
  EXPECT_EQ(shownText(0), "137 " + loginPath());
  ASSERT_EQ(dbLoadLogin(&back), kDbLoginLoaded);
  EXPECT_STREQ(back.zRestPassword, "second");
}

TEST_F(LoginFile, AFileOthersCanReachIsRefusedByName) {
  DbLoginRec login;
  dbDefaultLogin(&login);
  strcpy(login.zOdbcPassword, "secret-one");
  ASSERT_EQ(dbSaveLogin(&login), 1);
  const std::string path = loginPath();
  // Each mode adds one bit to 0600: group read, others read, group write. A single one is enough
  // for refusal.
  for (mode_t mode : {0640, 0604, 0620}) {
    SCOPED_TRACE(mode);
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
    alertLogClear();
    DbLoginRec back;
    EXPECT_EQ(dbLoadLogin(&back), kDbLoginRefused);
    // back is not initialised before the load, so the empty password shows that a refusal clears
    // the record.
    EXPECT_STREQ(back.zOdbcPassword, "");
    ASSERT_EQ(alertLogCount(), 1);
    EXPECT_EQ(shownText(0), "135 " + path);
  }
  // A link in the file's place is not the user's file either.
  ASSERT_EQ(chmod(path.c_str(), 0600), 0);
  // The moved file keeps mode 0600 and its valid content, which leaves the link as the only reason
  // to refuse.
  std::string target = path + ".real";
  ASSERT_EQ(rename(path.c_str(), target.c_str()), 0);
  ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
  alertLogClear();
  DbLoginRec back;
  EXPECT_EQ(dbLoadLogin(&back), kDbLoginRefused);
  EXPECT_EQ(shownText(0), "135 " + path);
  // TearDown unlinks only the login path. The target would stay in the folder and upset the
  // one-file count of the save test.
  unlink(target.c_str());
}

}  // namespace
