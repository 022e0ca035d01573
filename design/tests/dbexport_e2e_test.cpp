// The database exports of the Garment menu in the whole program, headless: item 21 stores the
// open garment as a style over ODBC (the database client's test rig, a real PostgreSQL server)
// and, with a server address in the preferences, over REST (a loopback server of the test);
// item 20 writes the transfer files into a DB folder named by the database preferences.
#include "design/tests/patfixture.h"
#include "design/tests/programrun.h"

#include <httplib.h>
#include <sys/stat.h>

#include <mutex>
#include <thread>

#include "storage/database/tests/dbtestrig.h"

namespace {

int garmentItem(int item) { return menuItemMiddle(item, {5, 13, 19}); }

std::string sourceRoot() {
  std::string z = VESTAMO_RESOURCE_SOURCES;
  return z.substr(0, z.rfind("/resources/"));
}

/* The run's folder with a pattern file of one box "alpha", the login of the rig and, when
   given, the database preferences naming a DB folder. */
void prepare(RunFolder &folder, const std::string &restPassword, const std::string &dbFolder = "") {
  ASSERT_TRUE(patfixture::writeBoxes(folder.path("a.PAT"), {{"alpha", 0, 0, 20, 10}},
                                     {"XS", "S", "M", "L", "XL"}, 2));
  std::string app = folder.path("data/vestamo");
  ASSERT_EQ(std::system(("mkdir -p '" + app + "' && chmod 700 '" + app + "'").c_str()), 0);
  std::string login = app + "/dblogin.txt";
  std::ofstream(login) << "DataSource=Quiravel\nOdbcUser=Kavri\nOdbcPassword=" << dbRig().zOdbcPassword
                       << "\nRestUser=Kavrit\nRestPassword=" << restPassword << "\n";
  chmod(login.c_str(), 0600);
  if (!dbFolder.empty()) {
    std::string prefs;
    prefs += (char)dbFolder.size();
    prefs += dbFolder;
    prefs += (char)0;
    std::ofstream(app + "/Vestamo Database Preferences", std::ios::binary) << prefs;
  }
}

/* A new garment coat.GAR in the run's folder holding a.PAT's pattern. */
std::string garmentScript() {
  return "click 5 740\nkey n cmd shift\ntext \"coat.GAR\"\nkey return\nkey escape\n"
         "key w cmd\n" + menuChoice(kGarmentLeft, garmentItem(17)) +
         "text \"a.PAT\"\nkey return\nkey escape\n";
}

std::vector<std::string> runEnv(const RunFolder &folder) {
  return {"VESTAMO_ALERT_TRACE=" + folder.path("alerts.txt"),
          "LSAN_OPTIONS=suppressions=" + sourceRoot() + "/storage/database/tests/lsan_odbc.supp"};
}

uint32_t le32(const std::string &b, size_t at) {
  return (uint32_t)(unsigned char)b[at] | (uint32_t)(unsigned char)b[at + 1] << 8 |
         (uint32_t)(unsigned char)b[at + 2] << 16 | (uint32_t)(unsigned char)b[at + 3] << 24;
}

std::string fromHex(const std::string &hex) {
  std::string b;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) b += (char)std::stoi(hex.substr(i, 2), nullptr, 16);
  return b;
}

TEST(DbExportE2E, GarmentItem21StoresTheStyleOverOdbc) {
  const DbRig &rig = dbRig();
  ASSERT_EQ(rig.zError, "");
  bool ok = false;
  dbRigSql("TRUNCATE STYLES, StPATPCS, StpatPcsPict, UNITS, cleanup_calls RESTART IDENTITY;"
           "INSERT INTO STYLES (CODE) VALUES ('COAT-E2E');"
           "INSERT INTO UNITS VALUES ('sqcm', 4, 1.0, true);",
           &ok);
  ASSERT_TRUE(ok);
  RunFolder folder("dbexport_odbc");
  prepare(folder, "unused-rest-password");
  folder.write("script.txt", garmentScript() + "menu 1011 21\ntext \"COAT-E2E\"\nkey return\nwait message 45\n");
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root, runEnv(folder));
  EXPECT_EQ(finish(run, 120), 0) << readFile(run.errPath);
  EXPECT_EQ(dbRigSql("SELECT p.Sequence, p.Code, p.HowMany, p.Locked, p.Area > 0, p.AreaUnit, p.HasLink,"
                     " p.File FROM StPATPCS p JOIN STYLES s ON s.ID = p.Style_ID WHERE s.CODE = 'COAT-E2E';"),
            "1|alpha|1|f|t|sqcm|t|" + folder.root + "/coat.GAR\n")
      << readFile(folder.path("alerts.txt")) << readFile(run.errPath);
  // The picture: a 32-bit BMP whose ink follows the box's outline, with paper inside it.
  const std::string bmp = fromHex(dbRigSql("SELECT encode(Sketch, 'hex') FROM StpatPcsPict;"));
  ASSERT_GT(bmp.size(), 54u);
  ASSERT_EQ(bmp.substr(0, 2), "BM");
  EXPECT_EQ((unsigned char)bmp[28], 32);
  const int32_t width = (int32_t)le32(bmp, 18), height = (int32_t)le32(bmp, 22);
  const uint32_t offset = le32(bmp, 10);
  ASSERT_GT(width, 20);
  ASSERT_GT(height, 20);
  ASSERT_GE(bmp.size(), offset + (size_t)width * height * 4);
  auto ink = [&](int x, int y) {  // y from the top; rows are stored bottom-up
    size_t at = offset + ((size_t)(height - 1 - y) * width + x) * 4;
    return (unsigned char)bmp[at] < 128 && (unsigned char)bmp[at + 1] < 128 && (unsigned char)bmp[at + 2] < 128;
  };
  int left = width, right = -1, top = height, bottom = -1;
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++)
      if (ink(x, y)) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  ASSERT_GT(right - left, 10) << "no outline drawn";
  EXPECT_GT(right - left, bottom - top) << "the box is twice as wide as high";
  int onEdge = 0;
  for (int x = left; x <= right; x++) onEdge += ink(x, top) && ink(x, bottom);
  EXPECT_GT(onEdge, (right - left) * 3 / 4) << "top and bottom edges are lines of ink";
  EXPECT_FALSE(ink((left + right) / 2, (top + bottom) / 2)) << "the inside is paper";
  EXPECT_EQ(dbRigSql("SELECT count(*) FROM cleanup_calls WHERE fn = 'SQL_CleanupDesignPict';"), "1\n");
}

TEST(DbExportE2E, GarmentItem21GoesOverRestWithAServerAddress) {
  ASSERT_EQ(dbRig().zError, "");
  const std::string password = "CobaltHeronSail";  // made up for this test
  httplib::Server server;
  std::mutex mutex;
  std::vector<std::string> paths;
  server.Post(".*", [&](const httplib::Request &req, httplib::Response &res) {
    std::lock_guard<std::mutex> lock(mutex);
    paths.push_back(req.target);
    if (req.path == "/rest/$directory/login") {
      if (req.get_header_value("password-4D") != password) {
        res.status = 401;
        return;
      }
      res.set_header("Set-Cookie", "WASID4D=E2E; Path=/");
      res.set_content("{\"result\":true}", "application/json");
    } else if (req.path == "/rest/StPATPCS/StPat_VestamoUpdate") {
      res.set_content("{\"result\":true,\"PatternID\":7,\"PictureID\":8}", "application/json");
    } else if (req.path == "/rest/$upload") {
      res.set_content("{\"ID\":\"pic\"}", "application/json");
    } else {
      res.set_content("{\"result\":true}", "application/json");
    }
  });
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread thread([&] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::yield();  // stop() before the loop is lost
  RunFolder folder("dbexport_rest");
  prepare(folder, password);
  // The server address in the preferences dialog and the login it shows next (confirmed as
  // it is), then the export; its login warns once that the address is unencrypted.
  folder.write("script.txt", garmentScript() + "menu 22 4\ntext \"http://127.0.0.1\"\nkey tab\ntext \"" +
                                 std::to_string(port) + "\"\nkey return\nkey return\n"
                                 "menu 1011 21\ntext \"COAT-REST\"\nkey return\nkey return\nwait message 45\n");
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root, runEnv(folder));
  EXPECT_EQ(finish(run, 120), 0) << readFile(run.errPath);
  server.stop();
  thread.join();
  EXPECT_EQ(paths, (std::vector<std::string>{"/rest/$directory/login", "/rest/StPATPCS/StPat_VestamoUpdate",
                                             "/rest/$upload?$rawPict=true", "/rest/StPatPcsPict/?$method=update",
                                             "/rest/StPATPCS/StPat_CleanupPatternPict",
                                             "/rest/StPATPCS/REST_FinishedSession"}))
      << readFile(folder.path("alerts.txt"));
}

TEST(DbExportE2E, GarmentItem20WritesTheTransferFilesIntoTheDbFolder) {
  ASSERT_EQ(dbRig().zError, "");
  RunFolder folder("dbexport_transfer");
  const std::string dbFolder = folder.path("DB");
  mkdir(dbFolder.c_str(), 0700);
  prepare(folder, "unused-rest-password", dbFolder);
  folder.write("script.txt", garmentScript() + "menu 1011 20\nwait file " + dbFolder + "/pSearch.txt\n");
  Started run = start(folder, folder.path("script.txt"), {}, "headless", folder.root, runEnv(folder));
  EXPECT_EQ(finish(run, 120), 0) << readFile(run.errPath);
  EXPECT_EQ(readFile(dbFolder + "/PatternData.txt"),
            "coat\t" + folder.root + "/coat.GAR\t1\t1\talpha\t1\t0\tArticle\t1\n")
      << readFile(folder.path("alerts.txt"));
  EXPECT_EQ(readFile(dbFolder + "/pSearch.txt"), "coat\n");
  // No hand-over program is set up on this machine: the user is told so.
  EXPECT_NE(readFile(folder.path("alerts.txt")).find("2550"), std::string::npos)
      << readFile(folder.path("alerts.txt"));
}

}  // namespace
