// File > Store on Server as a user runs it, against the database client's rig: the placed
// marker opened, a second garment entry added, the command chosen and the style code of each
// entry typed into its prompt. Over ODBC the server then holds one placement row per garment
// entry; with a REST server set in the preferences, the server saw one session per entry.
#include <httplib.h>
#include <sys/stat.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "dbtestrig.h"
#include "marker/tests/markerrun.h"

using markerrun::RunFolder;

namespace {

const char kRestPassword[] = "SilverHeronPath";   // made up for these tests

/* The login file of the run's user, readable by that user alone. */
void putLogin(const RunFolder &run) {
  const std::string folder = run.at("data/vestamo");
  mkdir(folder.c_str(), 0700);
  run.put("data/vestamo/dblogin.txt", "DataSource=Quiravel\nOdbcUser=Kavri\nOdbcPassword=" +
                                          dbRig().zOdbcPassword + "\nRestUser=Kavrit\nRestPassword=" +
                                          kRestPassword + "\n");
  chmod((folder + "/dblogin.txt").c_str(), 0600);
}

/* The placed marker opened and the shirt added to it a second time (its saved versions
   discarded on the way), then whatever comes before the store, then the store with a style
   code for each of the two entries, until its closing message. */
std::string storeScript(const RunFolder &run, const std::string &beforeStore, const std::string &afterFirstCode) {
  return /* a click ends the splash; the start's untitled window is closed */
      "click 5 740\nkey w cmd\nwait asleep\nkey o cmd\ntext \"" + run.at("P.MRK") +
      "\"\nkey return\nwait asleep\n"
      /* Marker > Add Garment */
      "menu 1004 6\nwait asleep\nkey return\nwait asleep\ntext \"" + run.at("SHIRT.GAR") +
      "\"\nkey return\nwait asleep\n" + beforeStore +
      /* File > Store on Server (item 28); each code typed over the proposed one */
      "menu 1002 28\nwait asleep\ntext \"SHIRT-1\"\nkey return\n" + afterFirstCode +
      "wait asleep\ntext \"SHIRT-2\"\nkey return\nwait message 18\nkey return\nwait asleep\n";
}

pid_t startRun(RunFolder &run) {
  setenv("LSAN_OPTIONS",
         ("suppressions=" + markerrun::sourceRoot() + "/storage/database/tests/lsan_odbc.supp:print_suppressions=0").c_str(),
         1);
  return run.start(run.at("script.txt"), {}, "headless", {"VESTAMO_COMMAND_TRACE=" + run.at("trace.txt")});
}

}  // namespace

TEST(MarkerDbStoreRun, StoreOnServerWritesOnePlacementRowPerGarmentEntry) {
  ASSERT_EQ(dbRig().zError, "");
  bool ok = false;
  dbRigSql("TRUNCATE STYLES, StPlacements, StPlacementPict, UNITS, cleanup_calls RESTART IDENTITY;"
           "INSERT INTO STYLES (CODE) VALUES ('SHIRT-1'), ('SHIRT-2');"
           "INSERT INTO UNITS VALUES ('m', 2, 100.0, true);",
           &ok);
  ASSERT_TRUE(ok);
  RunFolder run("dbstore");
  putLogin(run);
  run.placedCopy("P.MRK");
  run.put("script.txt", storeScript(run, "", ""));
  pid_t pid = startRun(run);
  ASSERT_EQ(markerrun::exitCode(pid), 0) << run.errors(pid);
  EXPECT_EQ(run.errors(pid), "") << "every wait met";
  EXPECT_NE(markerrun::contents(run.at("trace.txt")).find("storeMarkerInDatabase"), std::string::npos);
  EXPECT_EQ(dbRigSql("SELECT Style_ID, Sequence, FileName, LengthUnit, HasLink FROM StPlacements ORDER BY ID;"),
            "1|1|" + run.at("P.MRK") + "|m|t\n2|1|" + run.at("P.MRK") + "|m|t\n");
  EXPECT_EQ(dbRigSql("SELECT count(*) FROM StPlacementPict WHERE substr(Sketch, 1, 2) = 'BM'::bytea;"), "2\n");
}

TEST(MarkerDbStoreRun, WithAServerAddressEachGarmentEntryIsOneRestSession) {
  ASSERT_EQ(dbRig().zError, "");
  httplib::Server server;
  std::mutex mutex;
  std::vector<std::string> paths, styles;
  int logins = 0;
  server.Post(".*", [&](const httplib::Request &req, httplib::Response &res) {
    std::lock_guard<std::mutex> lock(mutex);
    paths.push_back(req.target);
    if (req.path == "/rest/$directory/login") {
      if (req.get_header_value("password-4D") != kRestPassword) {
        res.status = 401;
        return;
      }
      res.set_header("Set-Cookie", "WASID4D=R" + std::to_string(++logins) + "; Path=/");
      res.set_content("{\"result\":true}", "application/json");
    } else if (req.path == "/rest/StPLACEMENTS/MRK_VestamoUpdate") {
      size_t at = req.body.find("\"StyleCode\":\"");
      styles.push_back(at == std::string::npos ? "" : req.body.substr(at + 13, 7));
      res.set_content("{\"result\":true,\"MarkerID\":5,\"PictureID\":6}", "application/json");
    } else if (req.path == "/rest/$upload") {
      res.set_content("{\"ID\":\"pic\"}", "application/json");
    } else {
      res.set_content("{\"result\":true}", "application/json");
    }
  });
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread thread([&] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::yield();  // stop() before the loop is lost
  RunFolder run("dbstore_rest");
  putLogin(run);
  run.placedCopy("P.MRK");
  // Edit > Preferences > Server Address... and the login it shows next (confirmed as it is);
  // the first login warns once that the address is not encrypted.
  run.put("script.txt", storeScript(run,
                                    "menu 12 4\nwait asleep\ntext \"http://127.0.0.1\"\nkey tab\ntext \"" +
                                        std::to_string(port) + "\"\nkey return\nwait asleep\n"
                                        "key return\nwait asleep\n",
                                    "wait asleep\nkey return\n"));
  pid_t pid = startRun(run);
  const int code = markerrun::exitCode(pid);
  server.stop();
  thread.join();
  ASSERT_EQ(code, 0) << run.errors(pid);
  EXPECT_EQ(run.errors(pid), "") << "every wait met";
  const std::vector<std::string> session = {"/rest/$directory/login", "/rest/StPLACEMENTS/MRK_VestamoUpdate",
                                            "/rest/$upload?$rawPict=true", "/rest/StPlacementPict/?$method=update",
                                            "/rest/StPLACEMENTS/MRK_CleanupMarkerPict",
                                            "/rest/StPLACEMENTS/REST_FinishedSession"};
  std::vector<std::string> both = session;
  both.insert(both.end(), session.begin(), session.end());
  EXPECT_EQ(paths, both);
  EXPECT_EQ(logins, 2);
  EXPECT_EQ(styles, (std::vector<std::string>{"SHIRT-1", "SHIRT-2"}));
}
