// The login to the database server in the whole program: the first connection asks for the
// login in its dialog, answered by posted keys; the next one uses the stored login without
// asking. The connections go to the database client's test rig (a real PostgreSQL server).
#include "design/tests/patfixture.h"
#include "design/tests/programrun.h"

#include <sys/stat.h>

#include "storage/database/tests/dbtestrig.h"

namespace {

constexpr int kGarmentLeft = 569;
int garmentItem(int item) { return menuItemMiddle(item, {5, 13, 19}); }

/* The source tree's root, from the resource sources' folder. */
std::string sourceRoot() {
  std::string z = VESTAMO_RESOURCE_SOURCES;
  return z.substr(0, z.rfind("/resources/"));
}

/* A garment of one article, so that the database item is on, then the given steps. */
void writeScript(RunFolder &folder, const std::string &steps) {
  ASSERT_TRUE(patfixture::writeBoxes(folder.path("a.PAT"), {{"alpha", 0, 0, 10, 10}},
                                     {"XS", "S", "M", "L", "XL"}, 2));
  folder.write("script.txt", "click 5 740\nkey n cmd shift\ntext \"coat.GAR\"\nkey return\nkey escape\n"
                             "key w cmd\n" + menuChoice(kGarmentLeft, garmentItem(17)) +
                             "text \"a.PAT\"\nkey return\nkey escape\n" + steps);
}

/* The program on the script, with its alerts traced into alerts.txt. */
Started startWithTrace(RunFolder &folder) {
  return start(folder, folder.path("script.txt"), {}, "headless", folder.root,
               {"VESTAMO_ALERT_TRACE=" + folder.path("alerts.txt"),
                "LSAN_OPTIONS=suppressions=" + sourceRoot() + "/storage/database/tests/lsan_odbc.supp"});
}

TEST(DbLoginE2E, TheLoginIsAskedOnceAndThenTakenFromItsFile) {
  const DbRig &rig = dbRig();
  ASSERT_EQ(rig.zError, "");
  RunFolder folder("dblogin");
  // The database item twice, each time cancelled at the style code's prompt after the
  // connection was made. The password is typed with one character too many, taken back with
  // the delete key.
  writeScript(folder, "menu 1011 21\n"
                      "text \"" + rig.zOdbcPassword + "Z\"\n"
                      "key delete\n"
                      "key return\n"
                      "key escape\n"   /* the style code's prompt: the export is cancelled */
                      "menu 1011 21\n"
                      "key escape\n");
  size_t offset = dbRigLogEnd();
  Started run = startWithTrace(folder);
  EXPECT_EQ(finish(run, 120), 0) << readFile(run.errPath);
  std::string log = dbRigLogSince(offset);
  EXPECT_EQ(countOf(log, "connection authorized: user=Kavri"), 2) << log;
  EXPECT_EQ(countOf(log, "SQL_Cleanup()"), 2) << "each connection is closed with the clean-up";

  const std::string loginFile = folder.path("data/vestamo/dblogin.txt");
  struct stat st;
  ASSERT_EQ(stat(loginFile.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const std::string stored = readFile(loginFile);
  EXPECT_NE(stored.find("DataSource=Quiravel\n"), std::string::npos) << stored;
  EXPECT_NE(stored.find("OdbcUser=Kavri\n"), std::string::npos) << stored;
  EXPECT_NE(stored.find("OdbcPassword=" + rig.zOdbcPassword + "\n"), std::string::npos);
  // The password is in no message and no output of the program.
  EXPECT_EQ(readFile(run.errPath).find(rig.zOdbcPassword), std::string::npos);
  EXPECT_EQ(readFile(folder.path("alerts.txt")).find(rig.zOdbcPassword), std::string::npos);
  EXPECT_EQ(readFile(folder.path("alerts.txt")).find("ODBC Error"), std::string::npos)
      << readFile(folder.path("alerts.txt"));
}

// A mistyped password is never stored: the server's refusal is shown with its own words, the
// login dialog asks again with the names kept, and only the password the server accepted goes
// into the login file.
TEST(DbLoginE2E, ARejectedPasswordIsAskedAgainAndNeverStored) {
  const DbRig &rig = dbRig();
  ASSERT_EQ(rig.zError, "");
  RunFolder folder("dbrelogin");
  const std::string wrong = "NotThePassword7";
  writeScript(folder, "menu 1011 21\n"
                      "text \"" + wrong + "\"\n"
                      "key return\n"   /* refused by the server */
                      "key return\n"   /* the alert that says so */
                      "text \"" + rig.zOdbcPassword + "\"\n"
                      "key return\n"
                      "key escape\n"); /* the style code's prompt */
  size_t offset = dbRigLogEnd();
  Started run = startWithTrace(folder);
  EXPECT_EQ(finish(run, 120), 0) << readFile(run.errPath);
  std::string log = dbRigLogSince(offset);
  EXPECT_EQ(countOf(log, "password authentication failed for user \"Kavri\""), 1) << log;
  EXPECT_EQ(countOf(log, "connection authorized: user=Kavri"), 1) << log;
  const std::string alerts = readFile(folder.path("alerts.txt"));
  EXPECT_NE(alerts.find("did not accept the user name or password"), std::string::npos) << alerts;
  EXPECT_NE(alerts.find("password authentication failed"), std::string::npos)
      << "the server's own words are shown: " << alerts;
  const std::string stored = readFile(folder.path("data/vestamo/dblogin.txt"));
  EXPECT_NE(stored.find("OdbcPassword=" + rig.zOdbcPassword + "\n"), std::string::npos) << stored;
  EXPECT_EQ(stored.find(wrong), std::string::npos);
}

}  // namespace
