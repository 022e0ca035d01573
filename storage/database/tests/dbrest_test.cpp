// The REST client against a real HTTPS server on 127.0.0.1 (cpp-httplib over OpenSSL, with the
// rig's throwaway certificate authority), and against a raw loopback listener for answers no
// proper server library would send.
#include <arpa/inet.h>
#include <iconv.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "dbtestrig.h"
#include "platform/http/http.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/pstrings.h"
#include "services/prefs/prefsglobals.h"
#include "services/ui/alerts.h"
#include "services/util/chartables.h"
#include "services/util/versioninfo.h"
#include "storage/database/dblogin.h"
#include "storage/database/dbrest.h"

namespace {

// The fixture writes this password into the login data and the server compares the password-4D
// header with it, so a case that writes another password is answered with 401.
const char kRestPassword[] = "QuietHarborFox";   // made up for these tests

// Picks out the entries of kind kAlertLogInternal in log order. The text is a Pascal string: byte
// 0 holds the length and the characters start at byte 1. Notes and errors are left out, so a case
// that cares about them reads the log itself.
std::vector<std::string> internalTexts() {
  std::vector<std::string> a;
  for (long i = 0; i < alertLogCount(); i++) {
    AlertLogRec r;
    if (alertLogGet(i, &r) && r.kind == kAlertLogInternal)
      a.push_back(std::string((const char *)r.text + 1, r.text[0]));
  }
  return a;
}

// Text of a body in the character set its Content-Type names, as UTF-8; throws when it is not.
std::string toUtf8(const std::string &body, const std::string &charset) {
  // iconv_open names the target character set first and the source second.
  iconv_t cd = iconv_open("UTF-8", charset.c_str());
  if (cd == (iconv_t)-1) throw std::runtime_error("unknown charset " + charset);
  // A character takes at most four bytes in UTF-8, so four per input byte is always enough, and
  // the extra four keep the buffer from being empty for an empty body.
  std::string out(body.size() * 4 + 4, '\0');
  char *in = const_cast<char *>(body.data()), *o = out.data();
  size_t nIn = body.size(), nOut = out.size();
  size_t r = iconv(cd, &in, &nIn, &o, &nOut);
  // The descriptor is closed before the result is judged, so the throw below does not leak it.
  iconv_close(cd);
  if (r == (size_t)-1) throw std::runtime_error("not " + charset);
  // nOut now counts the bytes left unused. Six Cyrillic letters in Windows-1251 get a buffer of 28
  // bytes and fill 12, which leaves 16, so the string is cut to 12.
  out.resize(out.size() - nOut);
  return out;
}

// The server's side: what it received, and how it answers a login.
struct RestServer {
  httplib::SSLServer server;
  std::thread thread;
  int port = 0;
  // Requests are handled on the server's own threads, so the lists below are filled under this
  // mutex and the cases hold it while they read them.
  std::mutex mutex;
  std::vector<std::string> paths;            // every request, in order
  std::vector<httplib::Headers> headers;
  // Logins return before their body is parsed, so these indexes do not match those of paths: after
  // one login, bodies[0] belongs to paths[1].
  std::vector<nlohmann::json> bodies;        // the JSON bodies, parsed strictly
  std::vector<std::string> bodyErrors;       // bodies that did not parse
  // Atomic because a case sets it when the server's threads are already running.
  std::atomic<int> loginMode{0};             // 0 normal, 1 a 200 whose text merely holds "true"

  RestServer() : server(dbRig().zCertFile.c_str(), dbRig().zKeyFile.c_str()) {
    // The pattern matches every path, so a POST nobody expected is recorded too and shows up in
    // the count of paths.
    server.Post(".*", [this](const httplib::Request &req, httplib::Response &res) { answer(req, res); });
    // Binding comes before the thread starts, so the port the system chose is known to the case as
    // soon as the constructor returns.
    port = server.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { server.listen_after_bind(); });
    // stop() before the listening loop has begun does nothing, and the join would then wait
    // for ever: a case that sends no request destroys the server at once.
    while (!server.is_running()) std::this_thread::yield();
  }
  // stop() makes listen_after_bind() return, which lets the join finish. The join cannot be left
  // out: destroying a std::thread that is still joinable ends the program.
  ~RestServer() {
    server.stop();
    thread.join();
  }

  void answer(const httplib::Request &req, httplib::Response &res) {
    std::lock_guard<std::mutex> lock(mutex);
    // The request is noted before it is judged, so a refused login counts as well.
    paths.push_back(req.path);
    headers.push_back(req.headers);
    if (req.path == "/rest/$directory/login") {
      if (req.get_header_value("username-4D") != "Kavrit" ||
          req.get_header_value("password-4D") != kRestPassword) {
        res.status = 401;
        res.set_content("{\"error\":\"unauthorized\"}", "application/json");
        return;
      }
      // set_header adds a line instead of replacing the former one, so the client gets three
      // cookies. The session is the middle one and carries attributes, so neither taking the first
      // or last cookie nor taking the whole line would give the right value.
      res.set_header("Set-Cookie", "theme=dark; Path=/");
      res.set_header("Set-Cookie", "WASID4D=A1B2C3D4; Path=/; HttpOnly");
      res.set_header("Set-Cookie", "lang=en");
      // Both answers come with status 200 and the session cookie, so only the body tells the
      // client whether the login succeeded.
      res.set_content(loginMode == 1 ? "{\"error\":\"the login is not true\"}" : "{\"result\":true}",
                      "application/json");
      return;
    }
    std::string type = req.get_header_value("Content-Type");
    size_t at = type.find("charset=");
    try {
      // The 8 is the length of "charset=", so "charset=Windows-1251" gives "Windows-1251". Without
      // that parameter the body is read as UTF-8.
      std::string charset = at == std::string::npos ? "UTF-8" : type.substr(at + 8);
      bodies.push_back(nlohmann::json::parse(toUtf8(req.body, charset)));
    } catch (const std::exception &e) {
      // An unknown character set, bytes that do not fit it and broken JSON all end up here, as
      // text that a case can print.
      bodyErrors.push_back(e.what());
    }
    // Success is reported even for a body that did not parse, so a case must look at bodies or
    // bodyErrors to learn whether its request was well formed.
    res.set_content("{\"result\":true,\"PatternID\":41,\"PictureID\":42}", "application/json");
  }
};

class RestClient : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp makes googletest skip the test body, so no case runs against a rig
    // that did not come up.
    ASSERT_EQ(dbRig().zError, "");
    dbRigWriteLogin("unused-odbc-password", kRestPassword);
    httpSetTrustedCaFile(dbRig().zCaFile.c_str());
    alertLogClear();
    gRegionCode = 0;
  }
  void TearDown() override {
    // These settings are global to the process and would otherwise reach the next test. TearDown
    // also runs after a failed assertion.
    httpSetTrustedCaFile(nullptr);
    gRegionCode = 0;
    gTranslateChars = 0;
    CopyCStringToPascal("", gDbServerHost);
    gDbServerPort = -1;
  }
  // Opens a connection to host at port through the preferences, as the exports do.
  bool open(const std::string &host, int port, HttpSession **s, HttpConnection **c, long *error) {
    CopyCStringToPascal(host.c_str(), gDbServerHost);
    gDbServerPort = port;
    return restOpenConnection(s, c, error) == 1;
  }
};

TEST_F(RestClient, LoginTakesOnlyTheSessionCookieAndCarriesIt) {
  RestServer server;
  HttpSession *s;
  HttpConnection *c;
  long error = 0;
  ASSERT_TRUE(open("127.0.0.1", server.port, &s, &c, &error));
  char *cookie = nullptr, *session = nullptr;
  ASSERT_EQ(restLogin(c, &cookie, &session, &error), 1) << error;
  // restLogin hands the cookie back as a finished header line, which later requests pass on
  // unchanged, and the bare session value separately for use inside JSON bodies.
  EXPECT_STREQ(cookie, "Cookie:WASID4D=A1B2C3D4");
  EXPECT_STREQ(session, "A1B2C3D4");
  EXPECT_TRUE(postFinishedSession(c, "/rest/StPATPCS/REST_FinishedSession", cookie, session));
  EXPECT_TRUE(postFinishedSession(c, "/rest/StPLACEMENTS/REST_FinishedSession", cookie, session));
  restCloseConnection(s, c);
  {
    std::lock_guard<std::mutex> lock(server.mutex);
    ASSERT_EQ(server.paths.size(), 3u);
    EXPECT_EQ(server.headers[0].find("Connection")->second, "keep-alive");
    EXPECT_EQ(server.headers[1].find("Cookie")->second, "WASID4D=A1B2C3D4");
    EXPECT_EQ(server.headers[1].find("User-Agent")->second, "Vestamo");
    ASSERT_EQ(server.bodies.size(), 2u);
    // The whole body is compared, so a missing or an additional key fails as well. The data class
    // follows the path of each post, which is why the second body names StPLACEMENTS.
    EXPECT_EQ(server.bodies[0], nlohmann::json::parse(
        R"([{"__DATACLASS":"StPATPCS","__ENTITY":true,"SessionID":"A1B2C3D4"}])"));
    EXPECT_EQ(server.bodies[1][0]["__DATACLASS"], "StPLACEMENTS");
  }
  DisposePtr(cookie);
  DisposePtr(session);
  EXPECT_EQ(alertLogCount(), 0);
}

TEST_F(RestClient, FailedLoginsShowTheirMessagesAndSendNothingMore) {
  struct Case {
    const char *what;
    std::string host;
    bool useServer;
    const char *restPassword;
    int loginMode;
    const char *caFile;   // nil: the rig's authority
    std::string message;
  } cases[] = {
      {"refused login", "127.0.0.1", true, "WrongPassword1", 0, nullptr, "Login to Quiravel not authorized."},
      {"true only inside an error text", "127.0.0.1", true, kRestPassword, 1, nullptr, "Login to Quiravel failed"},
      {"certificate of another authority", "https://127.0.0.1", true, kRestPassword, 0, "other", "Connection Error: 12045"},
      {"closed port", "127.0.0.1", false, kRestPassword, 0, nullptr,
       "Connection to Quiravel server was not established: 12029"},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    // Each case gets a fresh server, so the count of paths at the end covers this case alone.
    RestServer server;
    server.loginMode = k.loginMode;
    int port = server.port;
    if (!k.useServer) {  // a port that was free a moment ago and has nobody listening
      // The zeroed address asks for port 0, so bind picks a free port and getsockname reads it
      // back. The RestServer keeps listening on its own port and should see no request in this
      // case.
      int fd = socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      socklen_t n = sizeof(a);
      bind(fd, (sockaddr *)&a, sizeof(a));
      getsockname(fd, (sockaddr *)&a, &n);
      port = ntohs(a.sin_port);
      close(fd);
    }
    dbRigWriteLogin("unused", k.restPassword);
    // caFile serves only as a switch: any value but nil selects the rig's second authority,
    // whatever its text.
    httpSetTrustedCaFile(k.caFile ? dbRig().zOtherCaFile.c_str() : dbRig().zCaFile.c_str());
    alertLogClear();
    HttpSession *s;
    HttpConnection *c;
    long error = 0;
    // Opening succeeds even for the closed port and the wrong certificate; those errors come out
    // only at the login, which sends the first request.
    ASSERT_TRUE(open(k.host, port, &s, &c, &error));
    char *cookie = nullptr, *session = nullptr;
    EXPECT_EQ(restLogin(c, &cookie, &session, &error), 0);
    EXPECT_EQ(cookie, nullptr);
    showRestError(error);
    restCloseConnection(s, c);
    // Comparing the complete list also proves that no second internal message was shown.
    EXPECT_EQ(internalTexts(), std::vector<std::string>{k.message});
    // Only a refused login makes the next one ask for the password again.
    EXPECT_EQ(gDbLogin.zRestPassword[0] == 0, k.message == "Login to Quiravel not authorized.");
    // Declared after the server, so the lock is released before the server's destructor stops and
    // joins its thread.
    std::lock_guard<std::mutex> lock(server.mutex);
    EXPECT_LE(server.paths.size(), 1u);
  }
}

// A loopback listener in plain HTTP that answers every request with the same raw bytes.
struct RawServer {
  int fd = -1;
  int port = 0;
  std::thread thread;
  std::string answer;
  explicit RawServer(std::string raw) : answer(std::move(raw)) {
    fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof(a);
    bind(fd, (sockaddr *)&a, sizeof(a));
    // Listening starts before the thread does, so a client that connects before accept is reached
    // waits in the queue instead of being refused.
    listen(fd, 4);
    getsockname(fd, (sockaddr *)&a, &n);
    port = ntohs(a.sin_port);
    thread = std::thread([this] {
      int c = accept(fd, nullptr, nullptr);
      // accept fails when the destructor shuts the listener down before any client came, and the
      // thread then simply ends.
      if (c < 0) return;
      std::string req;
      char buf[4096];
      // A request may arrive in several pieces, with the blank line split between two reads, so
      // the search runs over everything gathered so far. Only the header is waited for.
      while (req.find("\r\n\r\n") == std::string::npos) {
        ssize_t r = read(c, buf, sizeof(buf));
        if (r <= 0) break;
        req.append(buf, (size_t)r);
      }
      ssize_t w = write(c, answer.data(), answer.size());
      (void)w;
      close(c);
    });
  }
  ~RawServer() {
    // On Linux, closing a socket does not wake a thread blocked in accept, but shutting it down
    // does. Without this step the join could wait for ever.
    shutdown(fd, SHUT_RDWR);
    close(fd);
    thread.join();
  }
};

TEST_F(RestClient, ACookieWithALineBreakNeverBecomesAHeader) {
  // The cookie's value holds a lone carriage return, not a full line end. Status and body both
  // report success, so the cookie is the only reason for the login to fail.
  RawServer raw(
      "HTTP/1.1 200 OK\r\nSet-Cookie: WASID4D=abc\rX-Injected: 1; Path=/\r\n"
      "Content-Length: 15\r\nConnection: close\r\n\r\n{\"result\":true}");
  HttpSession *s;
  HttpConnection *c;
  long error = 0;
  ASSERT_TRUE(open("http://127.0.0.1", raw.port, &s, &c, &error));
  EXPECT_TRUE(httpIsPlain(c));
  char *cookie = nullptr, *session = nullptr;
  EXPECT_EQ(restLogin(c, &cookie, &session, &error), 0);
  EXPECT_EQ(cookie, nullptr);
  EXPECT_EQ(error, 0);  // no cookie: the exchange ends without a message
  restCloseConnection(s, c);
  // The plain connection was warned about, once, naming the host.
  ASSERT_EQ(alertLogCount(), 1);
  AlertLogRec r;
  ASSERT_TRUE(alertLogGet(0, &r));
  EXPECT_EQ(r.kind, kAlertLogNote);
  EXPECT_EQ(r.entry, 138);
  EXPECT_EQ(std::string((const char *)r.text + 1, r.text[0]), "http://127.0.0.1");
}

// A server written http:// that is not this machine's own gets no password: the login is
// refused before anything is sent, saying why and naming the server, and nothing is asked.
TEST_F(RestClient, NoPasswordGoesUnencryptedToAnotherMachine) {
  // The second form checks that a trailing slash changes nothing and that the message repeats the
  // host as it was written. Names under .invalid are reserved and never resolve.
  for (const char *host : {"http://db.example.invalid", "http://db.example.invalid/"}) {
    SCOPED_TRACE(host);
    alertLogClear();
    HttpSession *s;
    HttpConnection *c;
    long error = 0;
    ASSERT_TRUE(open(host, 8080, &s, &c, &error));
    ASSERT_TRUE(httpIsPlain(c));
    char *cookie = nullptr, *session = nullptr;
    EXPECT_EQ(restLogin(c, &cookie, &session, &error), 0);
    EXPECT_EQ(cookie, nullptr);
    EXPECT_EQ(error, 0) << "the refusal is the only message";
    restCloseConnection(s, c);
    ASSERT_EQ(alertLogCount(), 1);
    AlertLogRec r;
    ASSERT_TRUE(alertLogGet(0, &r));
    EXPECT_EQ(r.kind, kAlertLogError);
    EXPECT_EQ(r.entry, 139);
    EXPECT_EQ(std::string((const char *)r.text + 1, r.text[0]), host);
  }
}

TEST_F(RestClient, BodiesPassAStrictParserInTheServersCharacterSet) {
  RestServer server;
  struct Case {
    short region;
    std::string serverBytes;   // the code in the server's character set
    std::string utf8;          // what the server must read
  } cases[] = {
      {0, std::string("Quote \" back \\ tab \t line\nend caf\xE9"), "Quote \" back \\ tab \t line\nend caf\xC3\xA9"},
      {49, "\xCF\xE0\xEB\xFC\xF2\xEE", "\xD0\x9F\xD0\xB0\xD0\xBB\xD1\x8C\xD1\x82\xD0\xBE"},
  };
  for (const Case &k : cases) {
    gRegionCode = k.region;
    // The tables are built after the region is set, since each case works in another character
    // set.
    initCharTables();
    std::string program = k.serverBytes;
    // Turns the expected server bytes into the program's own characters in place.
    // restBodyToServerChars must later turn them back, so the case checks the way out against
    // known bytes.
    translateChars((long)program.size(), (unsigned char *)program.data(), kToFileChars);
    HttpSession *s;
    HttpConnection *c;
    long error = 0;
    ASSERT_TRUE(open("127.0.0.1", server.port, &s, &c, &error));
    char body[8192], pair[1024], type[kRestContentTypeSize];
    restEntityOpening("StPATPCS", body, sizeof(body));
    ASSERT_NE(jsonPair("Code", program.c_str(), kRestPairQuoted, pair, sizeof(pair), 1), nullptr);
    strcat(body, pair);
    ASSERT_NE(jsonPair("HowMany", "3", kRestPairBare, pair, sizeof(pair), 1), nullptr);
    strcat(body, pair);
    // The last argument asks for a comma after the pair. It is 0 here because this pair is the
    // last before the closing "}]".
    ASSERT_NE(jsonPair("Area", "1234.50", kRestPairBare, pair, sizeof(pair), 0), nullptr);
    strcat(body, pair);
    strcat(body, "}]");
    // The conversion may change the length, so n and not the earlier strlen is sent as the body's
    // size.
    long n = restBodyToServerChars(body, (long)strlen(body));
    ASSERT_GT(n, 0);
    std::string header = std::string(contentTypeHeader(type)) + "Cookie:WASID4D=A1B2C3D4";
    uint8_t ok = 0;
    HttpRequest *req = httpRequest(c, "POST", "/rest/StPATPCS/StPat_VestamoUpdate", header.c_str(),
                                   (long)header.size(), body, n, &ok);
    ASSERT_TRUE(ok);
    long pattern = 0, picture = 0;
    EXPECT_EQ(readUpdateResult(req, "PatternID", "PictureID", &pattern, &picture), 1);
    EXPECT_EQ(pattern, 41);
    EXPECT_EQ(picture, 42);
    httpCloseRequest(req);
    restCloseConnection(s, c);
    // The lock ends with this pass of the loop; the handler needs the same mutex for the request
    // of the next one.
    std::lock_guard<std::mutex> lock(server.mutex);
    ASSERT_EQ(server.bodyErrors, std::vector<std::string>{});
    ASSERT_FALSE(server.bodies.empty());
    // One server serves both cases and its list keeps growing, so the last body is the one just
    // sent.
    EXPECT_EQ(server.bodies.back()[0]["Code"], k.utf8);
    EXPECT_EQ(server.bodies.back()[0]["HowMany"], 3);
  }
}

TEST(RestText, CharsetLinesPairsAndAnswers) {
  struct Region {
    short code;
    const char *line;
  } regions[] = {
      {49, "Content-Type:charset=Windows-1251\n"}, {72, "Content-Type:charset=Windows-1251\n"},
      {25, "Content-Type:charset=Windows-1250\n"}, {3, "Content-Type:charset=iso-8859-2\n"},
      {20, "Content-Type:charset=iso-8859-7\n"},   {24, "Content-Type:charset=iso-8859-9\n"},
      {8, "Content-Type:charset=iso-8859-1\n"},    {0, "Content-Type:charset=iso-8859-1\n"},
  };
  char buffer[kRestContentTypeSize];
  for (const Region &r : regions) {
    gRegionCode = r.code;
    EXPECT_STREQ(contentTypeHeader(buffer), r.line) << r.code;
  }
  // This test runs without the fixture, so it puts the region back itself.
  gRegionCode = 0;

  char pair[64];
  EXPECT_STREQ(jsonPair("Index", "2", kRestPairBare, pair, sizeof(pair), 1), "\"Index\":2,");
  EXPECT_STREQ(jsonPair("Flip", "true", kRestPairBareOther, pair, sizeof(pair), 0), "\"Flip\":true");
  // Written out bare, this value would add a second key to the object, so the pair is refused with
  // nil.
  EXPECT_EQ(jsonPair("Index", "2, \"x\":1", kRestPairBare, pair, sizeof(pair), 0), nullptr);
  EXPECT_STREQ(jsonPair("Qtys", "[1.00,2.50]", kRestPairNumbers, pair, sizeof(pair), 1), "\"Qtys\":[1.00,2.50],");
  EXPECT_EQ(jsonPair("Qtys", "[1,\"x\"]", kRestPairNumbers, pair, sizeof(pair), 0), nullptr);
  // The value begins with "[" and ends with "]", so looking at its two ends would not be enough to
  // refuse it.
  EXPECT_EQ(jsonPair("Qtys", "[1],\"x\":[2]", kRestPairNumbers, pair, sizeof(pair), 0), nullptr);
  EXPECT_EQ(jsonPair("Qtys", "2", kRestPairNumbers, pair, sizeof(pair), 0), nullptr);
  // 80 characters do not fit the buffer of 64, and the answer is nil, not a shortened pair.
  EXPECT_EQ(jsonPair("Code", std::string(80, 'a').c_str(), kRestPairQuoted, pair, sizeof(pair), 0), nullptr);

  long v = 0;
  EXPECT_EQ(jsonIntField("{\"PatternID\":12,\"PictureID\":13}", "PictureID", &v), 1);
  EXPECT_EQ(v, 13);
  EXPECT_EQ(jsonIntField("[{\"PatternID\":7}]", "PatternID", &v), 1);
  EXPECT_EQ(v, 7);
  // The name stands here inside a string value, behind an escaped quote. A plain text search would
  // find it and read 5, but only a real key counts.
  EXPECT_EQ(jsonIntField("{\"note\":\"PatternID\\\":5,\"}", "PatternID", &v), 0);
  EXPECT_EQ(jsonIntField("{\"PatternID\":\"12\"}", "PatternID", &v), 0);

  // The value starts after the first "=", so a further one stays part of it. The caller disposes
  // of the returned string.
  char *value = cookieValue("Cookie:WASID4D=a=b");
  EXPECT_STREQ(value, "a=b");
  DisposePtr(value);
}

}  // namespace
