// The marker stored over REST against an HTTPS server on 127.0.0.1 (cpp-httplib with the rig's
// throwaway certificate authority): the requests it received, in order, with their headers and
// every JSON body parsed strictly (keys in order), and what the user was shown.
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "dbtestrig.h"
#include "db/mrkdbfixture.h"
#include "platform/http/http.h"
#include "services/util/versioninfo.h"
#include "storage/database/dbrest.h"

namespace {

using mrkdb::joined;
using mrkdb::shown;
using Json = nlohmann::ordered_json;

const char kRestPassword[] = "CopperKettleFinch";   // made up for these tests

// These are compared with the full target, query string included, so the upload and link entries
// carry their query. The server's dispatch uses the path without the query, which is why it spells
// the upload path out again.
const char kLogin[] = "/rest/$directory/login";
const char kUpdate[] = "/rest/StPLACEMENTS/MRK_VestamoUpdate";
const char kUpload[] = "/rest/$upload?$rawPict=true";
const char kLink[] = "/rest/StPlacementPict/?$method=update";
const char kCleanup[] = "/rest/StPLACEMENTS/MRK_CleanupMarkerPict";
const char kFinish[] = "/rest/StPLACEMENTS/REST_FinishedSession";

// The declared charset goes along with the body because the update and cleanup bodies are labelled
// iso-8859-1, while the strict JSON parser accepts only UTF-8.
std::string bodyAsUtf8(const httplib::Request &req) {
  return dbRigBodyAsUtf8(req.get_header_value("Content-Type"), req.body);
}

// A copy of what a test needs from one request, since httplib's own request object does not
// outlive its handler.
struct Received {
  std::string target, cookie, contentType, raw;
  std::string connection, user, password;
  Json body;            // null for the picture upload and empty bodies
  bool parsed = true;   // false when a JSON body failed the strict parse
};

struct MarkerServer {
  httplib::SSLServer server;
  std::thread thread;
  int port = 0;
  std::mutex mutex;
  std::vector<Received> requests;
  // Numbers the session cookies: the first accepted login gets S1, the second S2, so a request can
  // be traced to its session.
  int logins = 0;
  std::string loginAnswer = "{\"result\":true}";
  bool giveCookie = true;
  // Both ids are numbers here and are expected back as the strings "7" and "9" in the cleanup and
  // link requests.
  std::string updateAnswer = "{\"result\":true,\"MarkerID\":7,\"PictureID\":9}";
  int updateStatus = 200;
  // The nested object holds a brace inside a string, so a reader that merely counts braces would
  // lose its place. Only the ID may reach the link request.
  std::string uploadAnswer = "{\"__STAMP\":3,\"ID\":\"pic-3\",\"extra\":{\"injected\":\"}\"}}";

  MarkerServer() : server(dbRig().zCertFile.c_str(), dbRig().zKeyFile.c_str()) {
    // The pattern takes a POST to any path, so an unexpected request is recorded too and shows up
    // in the target list.
    server.Post(".*", [this](const httplib::Request &req, httplib::Response &res) { answer(req, res); });
    // The system picks a free port, and binding before the thread starts makes the number known to
    // the test at once.
    port = server.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { server.listen_after_bind(); });
    // stop() before the listening loop has begun does nothing, and the join would then wait
    // for ever: a case that sends no request destroys the server at once.
    while (!server.is_running()) std::this_thread::yield();
  }
  ~MarkerServer() {
    // Stopping ends the listening loop and lets the join return. The join must come before the
    // members are destroyed, because the handler uses them.
    server.stop();
    thread.join();
  }
  // Records the request first and answers afterwards, so a refused login is listed as well.
  void answer(const httplib::Request &req, httplib::Response &res) {
    std::lock_guard<std::mutex> lock(mutex);
    Received r;
    r.target = req.target;
    r.cookie = req.get_header_value("Cookie");
    r.contentType = req.get_header_value("Content-Type");
    r.connection = req.get_header_value("Connection");
    r.user = req.get_header_value("username-4D");
    r.password = req.get_header_value("password-4D");
    r.raw = req.body;
    // The upload body is a picture, not JSON. An empty body is not parsed either and keeps parsed
    // true with a null body.
    if (req.path != "/rest/$upload" && !req.body.empty()) {
      try {
        r.body = Json::parse(bodyAsUtf8(req));
      } catch (const std::exception &) {
        // The failure is only noted, so the request is still recorded and answered, and the test
        // reports it with the raw text.
        r.parsed = false;
      }
    }
    requests.push_back(r);
    if (req.path == kLogin) {
      if (r.password != kRestPassword) {
        res.status = 401;
        return;
      }
      logins++;
      if (giveCookie) res.set_header("Set-Cookie", "WASID4D=S" + std::to_string(logins) + "; Path=/");
      res.set_content(loginAnswer, "application/json");
    } else if (req.path == kUpdate) {
      // The body is sent even with status 500 and still says true, so the refused case shows that
      // the status decides.
      res.status = updateStatus;
      res.set_content(updateAnswer, "application/json");
    } else if (req.path == "/rest/$upload") {
      res.set_content(uploadAnswer, "application/json");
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
  // The reference points into the vector and the lock ends with the call, so use it only when no
  // further request can arrive and move the elements. An index past the end gives an empty record,
  // which makes expectations fail instead of reading outside the list.
  const Received &request(size_t i) {
    static const Received none;
    std::lock_guard<std::mutex> lock(mutex);
    return i < requests.size() ? requests[i] : none;
  }
};

using Targets = std::vector<std::string>;

class MarkerDbRest : public mrkdb::MarkerDbTest {
 protected:
  void SetUp() override {
    MarkerDbTest::SetUp();
    ASSERT_EQ(dbRig().zError, "");
    // The REST password written here must be the one the server compares with, or each login ends
    // in 401.
    dbRigWriteLogin(dbRig().zOdbcPassword, kRestPassword);
    httpSetTrustedCaFile(dbRig().zCaFile.c_str());
    gRegionCode = 0;
    MarkerCostRec &c = (*doc())->costing;
    // These extras, in centimetres, are the difference between gross and net in the update: 82 + 5
    // = 87 long and 150 + 2 = 152 wide.
    c.extraLength = 5;
    c.extraWidth = 2;
    placePieces();
  }
  void TearDown() override {
    httpSetTrustedCaFile(nullptr);
    MarkerDbTest::TearDown();
  }
  // Points the program at the server and empties both logs, so the texts shown belong to this
  // store alone. The Return keys are queued before the call because the style prompts come up
  // inside it; entries must therefore be the number of garments that prompt, without marker-made
  // ones.
  int storeTo(MarkerServer &server, int entries = 1) {
    CopyCStringToPascal("127.0.0.1", gDbServerAddress);
    gDbServerPort = server.port;
    clearMessageLog();
    alertLogClear();
    for (int i = 0; i < entries; i++) confirmCode();
    return storeMarkerInDatabase(doc());
  }
};

TEST_F(MarkerDbRest, EachGarmentEntryIsOneSessionWithItsValuesAndPicture) {
  addEntry("", true);   // marker-made: not stored
  MGarmentRec **shirt = addEntry("SHIRT-2", false);
  (*shirt)->sizeQty[0] = 4;
  MarkerServer server;
  ASSERT_EQ(storeTo(server, 2), 1) << joined(shown(0));
  EXPECT_EQ(gLastMessage, kMrkDbMsgStored);
  const Targets session = {kLogin, kUpdate, kUpload, kLink, kCleanup, kFinish};
  Targets both = session;
  both.insert(both.end(), session.begin(), session.end());
  // The checks below pick requests by index, so the test stops here when the order or number
  // differs.
  ASSERT_EQ(server.targets(), both);
  EXPECT_EQ(server.logins, 2);

  const Received &login = server.request(0);
  EXPECT_EQ(login.connection, "keep-alive");
  EXPECT_EQ(login.user, "Kavrit");
  EXPECT_EQ(login.raw, "");
  for (size_t i = 0; i < 12; i++) {
    const Received &r = server.request(i);
    EXPECT_TRUE(r.parsed) << r.target << ": " << r.raw;
    // A login opens the session, so it is left out of the cookie check. Requests 1 to 5 belong to
    // S1 and 7 to 11 to S2.
    if (r.target != kLogin) {
      EXPECT_EQ(r.cookie, i < 6 ? "WASID4D=S1" : "WASID4D=S2") << r.target;
    }
    if (r.target == kUpdate || r.target == kCleanup) {
      EXPECT_EQ(r.contentType, "charset=iso-8859-1") << r.target;
    }
  }

  // The update: one entity, its keys in order, lengths in centimetres with two decimals.
  const Received &update = server.request(1);
  ASSERT_TRUE(update.body.is_array());
  ASSERT_EQ(update.body.size(), 1u);
  const Json &e = update.body[0];
  std::vector<std::string> keys;
  // The ordered JSON type keeps the keys as they were sent; the default type would sort them and
  // hide a wrong order.
  for (auto it = e.begin(); it != e.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"__DATACLASS", "__ENTITY", "StyleCode", "FileName", "FabType",
                                            "MLength", "Width", "MLengthNet", "WidthNet", "WastePercentage",
                                            "ExtraPercent", "NumPieces", "SizesTransferred", "SizeQtys",
                                            "fact2CM", "CalcConsum", "Presentation", "SessionID"}));
  EXPECT_EQ(e["__DATACLASS"], "StPLACEMENTS");
  EXPECT_EQ(e["__ENTITY"], true);
  EXPECT_EQ(e["StyleCode"], "COAT-1");
  EXPECT_EQ(e["FileName"], hostPath("SPRING.MRK"));
  EXPECT_EQ(e["SizesTransferred"], "S, M, L");
  EXPECT_EQ(e["CalcConsum"], 2) << "the placed garments counted";
  EXPECT_EQ(e["Presentation"], 0) << "sent as it is";
  EXPECT_EQ(e["fact2CM"], 1);
  EXPECT_EQ(e["SessionID"], "S1");
  // Searched in the raw text because parsing turns 87.00 into 87. The used length is 410 units of
  // 2 mm, so 820 mm or 82.00 cm; the comma in each pattern rules out further decimals.
  for (const char *pair : {"\"MLength\":87.00,", "\"Width\":152.00,", "\"MLengthNet\":82.00,",
                           "\"WidthNet\":150.00,", "\"SizeQtys\":[2.00,3.00,1.00],"})
    EXPECT_NE(update.raw.find(pair), std::string::npos) << pair << " in " << update.raw;
  EXPECT_EQ(server.request(7).body[0]["StyleCode"], "SHIRT-2");
  EXPECT_EQ(server.request(7).body[0]["SizeQtys"], Json::parse("[4.0]"));

  // The picture: a JPEG; the link carries the picture's key and the upload's reference alone.
  const std::string &jpeg = server.request(2).raw;
  ASSERT_GT(jpeg.size(), 4u);
  // A JPEG begins with the bytes FF D8 and ends with FF D9, so this also catches a picture cut
  // short.
  EXPECT_EQ(jpeg.substr(0, 2), "\xFF\xD8");
  EXPECT_EQ(jpeg.substr(jpeg.size() - 2), "\xFF\xD9");
  int width = 0, height = 0;
  // Each segment is FF, a kind byte and a two-byte length, high byte first, that counts itself but
  // not the marker; hence the step of 2 + length. In a frame header a precision byte precedes
  // height and width. If no frame is found both stay 0 and the size check fails.
  for (size_t i = 2; i + 9 < jpeg.size();) {   // the frame header gives the size
    const uint8_t kind = (uint8_t)jpeg[i + 1];
    const size_t length = (uint8_t)jpeg[i + 2] << 8 | (uint8_t)jpeg[i + 3];
    if (kind >= 0xC0 && kind <= 0xC2) {
      height = (uint8_t)jpeg[i + 5] << 8 | (uint8_t)jpeg[i + 6];
      width = (uint8_t)jpeg[i + 7] << 8 | (uint8_t)jpeg[i + 8];
      break;
    }
    i += 2 + length;
  }
  EXPECT_EQ(std::max(width, height), 550) << width << " x " << height << ": fitted into 550 x 550";
  EXPECT_LT(width, 550) << "the marker picture is higher than long: 430 by 770 before fitting";
  EXPECT_EQ(server.request(3).body, Json::parse("{\"__KEY\":\"9\",\"Sketch\":{\"ID\":\"pic-3\"}}"));
  EXPECT_EQ(server.request(4).body,
            Json::parse("[{\"__DATACLASS\":\"StPLACEMENTS\",\"__ENTITY\":true,\"MarkerID\":\"7\",\"SessionID\":\"S1\"}]"));
  EXPECT_EQ(server.request(5).body,
            Json::parse("[{\"__DATACLASS\":\"StPLACEMENTS\",\"__ENTITY\":true,\"SessionID\":\"S1\"}]"));
}

// What the update body carries for markers of other units, sizes, counts and codes.
TEST_F(MarkerDbRest, TheUpdateBodyFollowsTheMarker) {
  struct Case {
    const char *name;
    // The changes capture the test object, not the marker, because the loop replaces the marker
    // before each one runs.
    std::function<void()> change;
    const char *key;
    Json value;
  } cases[] = {
      {"imperial", [this] { (*(*doc())->patDoc)->units = kUnitsImperial; }, "fact2CM",
       Json(2.54)},
      {"user's garment count",
       [this] {
         (*doc())->costing.useBundleOverride = 1;
         (*doc())->costing.bundleOverride = 12;
       },
       "CalcConsum", Json(1)},
      {"folded fabric", [this] { (*(*doc())->params)->fabricLayout = kFabricFolded; },
       "Presentation", Json(1)},
      {"twenty sizes",
       [this] {
         std::vector<std::string> sizes;
         std::vector<int32_t> qty;
         // Each quantity equals its position, so the expected 1 to 15 shows both that the order is
         // kept and that the last five are dropped.
         for (int i = 1; i <= 20; i++) {
           sizes.push_back(std::to_string(i));
           qty.push_back(i);
         }
         setGarment(m->garment, "COAT-1", sizes, qty);
       },
       "SizeQtys", Json::parse("[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15]")},
      {"a code with quotes and backslashes",
       [this] { setGarment(m->garment, "A\"B\\C,\"x\":1", {"M"}, {1}); }, "StyleCode",
       Json("A\"B\\C,\"x\":1")},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Gives each case a fresh marker, so no change carries over to the next. The pair stays
    // balanced with the framework's own SetUp before and TearDown after the test.
    TearDown();
    SetUp();
    c.change();
    MarkerServer server;
    EXPECT_EQ(storeTo(server), 1) << joined(shown(0));
    const Received &update = server.request(1);
    ASSERT_TRUE(update.parsed) << update.raw;
    ASSERT_TRUE(update.body.is_array() && update.body.size() == 1);
    EXPECT_EQ(update.body[0][c.key], c.value);
    // Were the quotes in the style code sent unescaped, its "x":1 part could become a key of its
    // own and raise the count.
    EXPECT_EQ(update.body[0].size(), 18u) << "no key added";
  }
}

TEST_F(MarkerDbRest, AFailedSessionIsToldStopsTheStoreAndStillEnds) {
  struct Case {
    const char *name;
    std::function<void(MarkerServer &)> serve;
    // The finish request is expected wherever a session was opened, and is absent when the login
    // gave no true answer or no cookie.
    Targets targets;
    // Each text is followed by a line break when joined, so an empty string means no internal
    // message at all.
    std::string internal;   // the message shown
  } cases[] = {
      {"update without a picture id",
       [](MarkerServer &s) { s.updateAnswer = "{\"result\":true,\"MarkerID\":7}"; },
       {kLogin, kUpdate, kFinish}, "Style not found or record in use\n"},
      {"update refused", [](MarkerServer &s) { s.updateStatus = 500; }, {kLogin, kUpdate, kFinish},
       "HTTP error: 500\n"},
      {"upload answer without a reference", [](MarkerServer &s) { s.uploadAnswer = "{\"ok\":true}"; },
       {kLogin, kUpdate, kUpload, kFinish}, ""},
      {"login answered without true",
       [](MarkerServer &s) { s.loginAnswer = "{\"error\":\"not true\"}"; }, {kLogin},
       "Login to Quiravel failed\n"},
      {"login without a cookie", [](MarkerServer &s) { s.giveCookie = false; }, {kLogin}, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    MarkerServer server;
    c.serve(server);
    EXPECT_EQ(storeTo(server), 0);
    EXPECT_EQ(server.targets(), c.targets);
    EXPECT_EQ(joined(shown(0)), c.internal);
    EXPECT_EQ(shown(kMrkDbErrStoreFailed).size(), 1u);
    EXPECT_NE(gLastMessage, kMrkDbMsgStored);
    if (c.targets.back() == kFinish) {
      EXPECT_EQ(server.request(c.targets.size() - 1).body[0]["SessionID"], "S1");
    }
  }
}

// Without a host or without a port above 0 the marker goes to the ODBC data source.
TEST_F(MarkerDbRest, AnEmptyHostOrAPortOfZeroTakesTheOdbcPath) {
  MarkerServer server;
  struct Case {
    const char *host;
    int32_t port;   // 1: the test server's port
  } cases[] = {{"", 1}, {"127.0.0.1", 0}, {"127.0.0.1", -1}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.host) + ":" + std::to_string(c.port));
    CopyCStringToPascal(c.host, gDbServerAddress);
    gDbServerPort = c.port == 1 ? server.port : c.port;
    // Taken before the store so that a connection logged by an earlier case cannot satisfy the
    // check.
    size_t offset = dbRigLogEnd();
    uitest::postKey(27, 0x35);   // the style prompt of the ODBC path, cancelled
    storeMarkerInDatabase(doc());
    EXPECT_NE(dbRigLogSince(offset).find("connection authorized"), std::string::npos);
    // The REST server is running throughout, so an empty list means it was not tried, not that it
    // could not be reached.
    EXPECT_EQ(server.targets(), Targets{});
  }
}

}  // namespace
