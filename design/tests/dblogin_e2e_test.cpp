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

TEST(DbLoginE2E, TheLoginIsAskedOnceAndThenTakenFromItsFile) {
  const DbRig &rig = dbRig();
  ASSERT_EQ(rig.zError, "");
  RunFolder folder("dblogin");
  ASSERT_TRUE(patfixture::writeBoxes(folder.path("a.PAT"), {{"alpha", 0, 0, 10, 10}},
                                     {"XS", "S", "M", "L", "XL"}, 2));
  // A garment of one article, so that the database item is on; then the item twice, each time
  // cancelled at the style code's prompt after the connection was made. The password is typed
  // with one character too many, taken back with the delete key.
  std::string script = "click 5 740\nkey n cmd shift\ntext \"coat.GAR\"\nkey return\nkey escape\n"
                       "key w cmd\n" + menuChoice(kGarmentLeft, garmentItem(17)) +
                       "text \"a.PAT\"\nkey return\nkey escape\n"
                       "menu 1011 21\n"
                       "text \"" + rig.zOdbcPassword + "Z\"\n"
                       "key delete\n"
                       "key return\n"
                       "key escape\n"   /* the style code's prompt: the export is cancelled */
                       "menu 1011 21\n"
                       "key escape\n";
  folder.write("script.txt", script);
  size_t offset = dbRigLogEnd();
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root,
                      {"VESTAMO_ALERT_TRACE=" + folder.path("alerts.txt"),
                       "LSAN_OPTIONS=suppressions=" + sourceRoot() +
                           "/storage/database/tests/lsan_odbc.supp"});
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

}  // namespace
