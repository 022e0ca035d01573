// The style export over REST against an HTTPS server on 127.0.0.1 (cpp-httplib with the rig's
// throwaway certificate authority): the requests it received, in order, with every JSON body
// parsed strictly, and what the user was shown. The style code is confirmed with a posted
// Return; the export's services are the fixture's.
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "dbexportfixture.h"
#include "dbtestrig.h"
#include "platform/http/http.h"
#include "platform/toolbox/tests/uiTestSupport.h"
#include "patmodel/ringutil.h"
#include "services/prefs/prefsglobals.h"
#include "storage/database/dbstyleexport.h"

namespace {

using dbexport::Article;
using dbexport::shown;
using Json = nlohmann::json;

const char kRestPassword[] = "AmberLanternOwl";   // made up for these tests
constexpr unsigned kReturnKey = 0x24;

std::string bodyAsUtf8(const httplib::Request &req) {
  return dbRigBodyAsUtf8(req.get_header_value("Content-Type"), req.body);
}

// What one request brought: its target (path and query), cookie and body.
struct Received {
  std::string target, cookie, raw;
  Json body;            // null for the picture upload and empty bodies
  bool parsed = true;   // false when a JSON body failed the strict parse
};

struct StyleServer {
  httplib::SSLServer server;
  std::thread thread;
  int port = 0;
  std::mutex mutex;
  std::vector<Received> requests;
  int logins = 0;
  std::atomic<int> loginStatus{200};   // 402: the server has no session left
  std::atomic<int> failUpdateAt{0};    // the update of this index (from 1) answers 500

  StyleServer() : server(dbRig().zCertFile.c_str(), dbRig().zKeyFile.c_str()) {
    server.Post(".*", [this](const httplib::Request &req, httplib::Response &res) { answer(req, res); });
    port = server.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { server.listen_after_bind(); });
    // stop() before the listening loop has begun does nothing, and the join would then wait
    // for ever: a case that sends no request destroys the server at once.
    while (!server.is_running()) std::this_thread::yield();
  }
  ~StyleServer() {
    server.stop();
    thread.join();
  }
  void answer(const httplib::Request &req, httplib::Response &res) {
    std::lock_guard<std::mutex> lock(mutex);
    Received r;
    r.target = req.target;
    r.cookie = req.get_header_value("Cookie");
    r.raw = req.body;
    if (req.path != "/rest/$upload" && !req.body.empty()) {
      try {
        r.body = Json::parse(bodyAsUtf8(req));
      } catch (const std::exception &) {
        r.parsed = false;
      }
    }
    requests.push_back(r);
    if (req.path == "/rest/$directory/login") {
      if (loginStatus != 200) {
        res.status = loginStatus;
        res.set_content("{\"error\":\"Maximum number of sessions reached\"}", "application/json");
        return;
      }
      if (req.get_header_value("password-4D") != kRestPassword) {
        res.status = 401;
        return;
      }
      res.set_header("Set-Cookie", "WASID4D=S" + std::to_string(++logins) + "; Path=/");
      res.set_content("{\"result\":true}", "application/json");
    } else if (req.path == "/rest/StPATPCS/StPat_VestamoUpdate") {
      int index = r.parsed && r.body.is_array() ? r.body[0].value("Index", 0) : 0;
      if (index == failUpdateAt) {
        res.status = 500;
        return;
      }
      res.set_content("{\"result\":true,\"PatternID\":" + std::to_string(40 + index) +
                          ",\"PictureID\":" + std::to_string(140 + index) + "}",
                      "application/json");
    } else if (req.path == "/rest/$upload") {
      // An answer with more than the reference: none of the rest may travel on.
      res.set_content("{\"__STAMP\":3,\"ID\":\"pic-" + std::to_string(requests.size()) +
                          "\",\"extra\":{\"injected\":\"}\"},\"note\":\"true\"}",
                      "application/json");
    } else {
      res.set_content("{\"result\":true}", "application/json");
    }
  }
  std::vector<std::string> targets() {
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<std::string> a;
    for (const Received &r : requests) a.push_back(r.target);
    return a;
  }
};

class StyleExportRest : public dbexport::ExportTest {
 protected:
  void SetUp() override {
    ExportTest::SetUp();
    ASSERT_EQ(dbRig().zError, "");
    dbRigWriteLogin("unused-odbc-password", kRestPassword);
    httpSetTrustedCaFile(dbRig().zCaFile.c_str());
  }
  void TearDown() override {
    httpSetTrustedCaFile(nullptr);
    CopyCStringToPascal("", gDbServerHost);
    gDbServerPort = -1;
    ExportTest::TearDown();
  }
  long exportTo(StyleServer &server) {
    CopyCStringToPascal("127.0.0.1", gDbServerHost);
    gDbServerPort = server.port;
    uitest::postKey(13, kReturnKey);
    return exportStyleToDatabase(gCurGarment);
  }
};

const char kLogin[] = "/rest/$directory/login";
const char kUpdate[] = "/rest/StPATPCS/StPat_VestamoUpdate";
const char kUpload[] = "/rest/$upload?$rawPict=true";
const char kLink[] = "/rest/StPatPcsPict/?$method=update";
const char kCleanup[] = "/rest/StPATPCS/StPat_CleanupPatternPict";
const char kFinish[] = "/rest/StPATPCS/REST_FinishedSession";

TEST_F(StyleExportRest, TwoArticlesGoThroughOneSession) {
  StyleServer server;
  makeGarment("coat.GAR", root,
              {{"front \"A\"", 2, 1, 1, "denim\tblue", true}, {"back", 1, 0, 0, "lining", true}}, "COAT-1");
  ASSERT_EQ(exportTo(server), 1);
  EXPECT_EQ(gLastMessage, kMsgStyleExported);
  EXPECT_EQ(server.targets(), (std::vector<std::string>{kLogin, kUpdate, kUpload, kLink, kCleanup, kUpdate,
                                                        kUpload, kLink, kCleanup, kFinish}));
  std::lock_guard<std::mutex> lock(server.mutex);
  for (const Received &r : server.requests) {
    EXPECT_TRUE(r.parsed) << r.target << ": " << r.raw;
    if (r.target != kLogin) {
      EXPECT_EQ(r.cookie, "WASID4D=S1") << r.target;
    }
  }
  const Json &first = server.requests[1].body[0];
  EXPECT_EQ(first["__DATACLASS"], "StPATPCS");
  EXPECT_EQ(first["StyleCode"], "COAT-1");
  EXPECT_EQ(first["StyleFileName"], root + "/coat.GAR");
  EXPECT_EQ(first["NumPatterns"], 2);
  EXPECT_EQ(first["Index"], 1);
  EXPECT_EQ(first["Code"], "front \"A\"");
  EXPECT_EQ(first["HowMany"], 2);
  EXPECT_EQ(first["Flip"], 1);
  EXPECT_EQ(first["Locked"], 2) << "a locked piece";
  EXPECT_EQ(first["FabType"], "denim\tblue");
  EXPECT_EQ(first["SessionID"], "S1");
  EXPECT_EQ(server.requests[5].body[0]["Locked"], 1) << "a piece that is not locked";
  // Area with two decimals: the raw text holds them as written.
  char area[64];
  snprintf(area, sizeof area, "\"Area\":%.2f,", calcPatArea(dbexport::patternsByName()["front \"A\""]));
  EXPECT_NE(server.requests[1].raw.find(area), std::string::npos) << server.requests[1].raw;
  // The link carries the key and the picture's reference alone.
  EXPECT_EQ(server.requests[3].body, Json::parse("{\"__KEY\":\"141\",\"Sketch\":{\"ID\":\"pic-3\"}}"));
  EXPECT_EQ(server.requests[2].raw.substr(0, 2), "\xFF\xD8");
  const Json &cleanup = server.requests[4].body[0];
  EXPECT_EQ(cleanup["PatternID"], "41");
  EXPECT_EQ(cleanup["Index"], 1);
  EXPECT_EQ(cleanup["SessionID"], "S1");
  EXPECT_EQ(server.requests[9].body[0]["SessionID"], "S1");
  EXPECT_EQ(server.logins, 1);
}

TEST_F(StyleExportRest, AFailedPieceStillFinishesTheSession) {
  StyleServer server;
  server.failUpdateAt = 2;
  makeGarment("coat.GAR", root,
              {{"front", 1, 0, 0, "", true}, {"back", 1, 0, 0, "", true}, {"sleeve", 1, 0, 0, "", true}},
              "COAT-1");
  EXPECT_EQ(exportTo(server), 0);
  EXPECT_EQ(server.targets(), (std::vector<std::string>{kLogin, kUpdate, kUpload, kLink, kCleanup,
                                                        kUpdate, kFinish}));
  EXPECT_EQ(shown(0), std::vector<std::string>{"HTTP error: 500"});
  EXPECT_EQ(shown(kErrStyleExportFailed).size(), 1u);
}

TEST_F(StyleExportRest, NoSessionLeftIsToldAndNothingIsSent) {
  StyleServer server;
  server.loginStatus = 402;
  makeGarment("coat.GAR", root, {{"front", 1, 0, 0, "", true}}, "COAT-1");
  EXPECT_EQ(exportTo(server), 0);
  EXPECT_EQ(server.targets(), std::vector<std::string>{kLogin});
  EXPECT_EQ(shown(0), std::vector<std::string>{"Maximum number of sessions reached."});
  EXPECT_EQ(shown(kErrStyleExportFailed).size(), 1u);
}

// A piece whose pattern was not found is sent with area 0 and no picture.
TEST_F(StyleExportRest, APieceWithoutPatternIsSentWithoutPicture) {
  StyleServer server;
  makeGarment("coat.GAR", root, {{"pocket", 3, 0, 0, "", false}}, "COAT-1");
  ASSERT_EQ(exportTo(server), 1);
  EXPECT_EQ(server.targets(), (std::vector<std::string>{kLogin, kUpdate, kFinish}));
  std::lock_guard<std::mutex> lock(server.mutex);
  EXPECT_EQ(server.requests[1].body[0]["Area"], 0.0);
  EXPECT_NE(server.requests[1].raw.find("\"Area\":0.00,"), std::string::npos);
  EXPECT_EQ(shown(kErrPatternNotFound).size(), 1u);
}

TEST(StyleExportLink, OnlyAnAnswerWithAnIdMakesALink) {
  struct Case {
    const char *answer;
    const char *link;   // nil: no link is made
  } cases[] = {
      {"{\"ID\":\"p1\",\"Sketch\":\"x\",\"__KEY\":\"9\"}", "{\"Sketch\":{\"ID\":\"p1\"},\"__KEY\":\"7\"}"},
      {"{\"ID\":12}", "{\"Sketch\":{\"ID\":12},\"__KEY\":\"7\"}"},
      {"{\"ID\":{\"a\":1}}", nullptr},
      {"{\"id\":\"p1\"}", nullptr},
      {"[{\"ID\":\"p1\"}]", nullptr},
      {"ID \"}, \"__KEY\":\"1", nullptr},
  };
  for (const Case &c : cases) {
    char *p = buildPictureLinkBody(7, c.answer, strlen(c.answer));
    if (!c.link) {
      EXPECT_EQ(p, nullptr) << c.answer;
    } else {
      ASSERT_NE(p, nullptr) << c.answer;
      EXPECT_EQ(Json::parse(p), Json::parse(c.link)) << c.answer;
    }
    if (p) DisposePtr(p);
  }
}

}  // namespace
