// The ODBC client against the rig's PostgreSQL server: what the server received (its statement
// log), what it stored (read back with psql) and what the user was shown (the alert log).
#include <sql.h>
#include <sqlext.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "dbtestrig.h"
#include "platform/toolbox/pstrings.h"
#include "services/ui/alerts.h"
#include "services/util/chartables.h"
#include "services/util/versioninfo.h"
#include "storage/database/dblogin.h"
#include "storage/database/dbodbc.h"

namespace {

// The length goes into a single byte ahead of the characters, so s may hold at most 255 bytes.
DbValue textValue(const std::string &s) {
  DbValue v{};
  v.text[0] = (unsigned char)s.size();
  memcpy(v.text + 1, s.data(), s.size());
  return v;
}
DbValue intValue(int32_t i) {
  DbValue v{};
  v.integer = i;
  return v;
}
DbValue realValue(double d) {
  DbValue v{};
  v.real = d;
  return v;
}
DbValue boolValue(bool b) {
  DbValue v{};
  v.boolean = b;
  return v;
}

// Lets a C string stand where a Pascal string is expected. The pointer leads into the object
// itself, so with a temporary it is good only until the end of the full call expression.
struct PName {
  Str255 s;
  explicit PName(const char *z) { CopyCStringToPascal(z, s); }
  operator ConstStringPtr() const { return s; }
};

std::string pToString(ConstStringPtr p) { return std::string((const char *)p + 1, p[0]); }

// The texts shown as error entry n since the last clear.
std::vector<std::string> shownErrors(short n) {
  std::vector<std::string> a;
  for (long i = 0; i < alertLogCount(); i++) {
    AlertLogRec r;
    // Both kind and entry must match, so an empty list for one entry says nothing about alerts
    // shown under another. Tests that want silence check alertLogCount instead.
    if (alertLogGet(i, &r) && r.kind == kAlertLogError && r.entry == n) a.push_back(pToString(r.text));
  }
  return a;
}

// The statements the server executed in the log text (the lines after "execute" or "statement").
std::vector<std::string> executed(const std::string &log) {
  std::vector<std::string> a;
  std::istringstream in(log);
  std::string line;
  // A line such as "LOG:  execute name: SELECT 1" yields "SELECT 1". Bound values, which
  // PostgreSQL logs on separate DETAIL lines, do not match, so a value found in the result was
  // part of the statement's own text.
  std::regex re("LOG:  (?:execute [^:]*|statement): (.*)");
  while (std::getline(in, line)) {
    std::smatch m;
    if (std::regex_search(line, m, re)) a.push_back(m[1]);
  }
  return a;
}

bool anyContains(const std::vector<std::string> &a, const std::string &part) {
  for (const std::string &s : a)
    if (s.find(part) != std::string::npos) return true;
  return false;
}

// Each test starts with emptied tables, a fresh login file and an empty alert log. Connecting is
// left to the test, because some must replace the login file first. The connected flag lets
// TearDown close the connection even when an ASSERT ended the test early.
class OdbcClient : public ::testing::Test {
 protected:
  int32_t connected = 0;

  void SetUp() override {
    ASSERT_EQ(dbRig().zError, "");
    bool ok = false;
    // RESTART IDENTITY makes generated IDs begin at 1 again; tests below rely on that when they
    // expect or look up ID 1.
    dbRigSql("TRUNCATE STYLES, StPATPCS, StpatPcsPict, UNITS, StPlacements, cleanup_calls RESTART IDENTITY;", &ok);
    ASSERT_TRUE(ok);
    dbRigWriteLogin(dbRig().zOdbcPassword, "unused-rest-password");
    alertLogClear();
  }
  void TearDown() override {
    if (connected) dbDisconnect(&connected);
    // The code page test changes these globals, and text in later tests would otherwise still be
    // translated.
    gRegionCode = 0;
    gTranslateChars = 0;
  }
  void connect() {
    ASSERT_EQ(dbConnect(&connected), 1) << (alertLogCount() ? shownErrors(27).front() : "");
    ASSERT_EQ(connected, 1);
  }
};

TEST_F(OdbcClient, TextWithQuotesIsBoundStoredAndFound) {
  connect();
  // The single quote would end an SQL literal and the rest could then run as SQL, so this value
  // tells binding apart from pasting into the text.
  const std::string code = "O'Hara \"x\"; --";
  DbValue v = textValue(code);
  // The log position is taken before the calls, which keeps SetUp's TRUNCATE and earlier tests'
  // statements out of the part read later.
  size_t offset = dbRigLogEnd();
  ASSERT_EQ(dbInsertValue(&connected, 3, 2, kDbFieldAlpha, PName("STYLES"), PName("CODE"), &v), 1);
  ASSERT_EQ(dbInsertValue(&connected, 3, 2, kDbFieldAlpha, PName("STYLES"), PName("CODE"), &v), 1);
  Str255 columns[1];
  CopyCStringToPascal("CODE", columns[0]);
  int32_t type = kDbFieldAlpha, field = 2;
  long rows = -1;
  ASSERT_EQ(dbSelectWhere(&connected, 3, &field, &type, PName("STYLES"), columns, &v, 1, 1, &rows), 1);
  EXPECT_EQ(rows, 2);  // every row counted, not the first row block
  // SELECT * positions are field numbers: column 1 is ID, column 2 CODE.
  DbValue id{}, back{};
  ASSERT_EQ(dbGetColumn(&connected, 3, 1, kDbFieldLongInteger, &id), 1);
  EXPECT_EQ(id.integer, 1);
  ASSERT_EQ(dbGetColumn(&connected, 3, 2, kDbFieldAlpha, &back), 1);
  EXPECT_EQ(pToString(back.text), code);

  // The log must be read before the psql count below, since that query spells the value out as
  // O''Hara and would make the last check fail.
  std::vector<std::string> sent = executed(dbRigLogSince(offset));
  EXPECT_EQ(dbRigSql("SELECT count(*) FROM STYLES WHERE CODE = 'O''Hara \"x\"; --';"), "2\n");
  EXPECT_TRUE(anyContains(sent, "INSERT INTO STYLES (CODE) VALUES ($1)"));
  EXPECT_TRUE(anyContains(sent, "SELECT * FROM STYLES WHERE CODE=$1"));
  EXPECT_FALSE(anyContains(sent, "O'Hara")) << "a value reached a statement's text";
  EXPECT_FALSE(anyContains(sent, "O''Hara")) << "a value reached a statement's text";
  EXPECT_EQ(alertLogCount(), 0);
}

TEST_F(OdbcClient, ConditionsJoinAndOrAndCountEveryRow) {
  connect();
  // With AND only m2 and sqm fit, as cm2 has another factor and yd2 another type, giving 2 rows.
  // With OR yd2 also counts through its factor 1.0, giving 4.
  dbRigSql("INSERT INTO UNITS VALUES ('m2', 4, 1.0, true), ('sqm', 4, 1.0, true),"
           " ('cm2', 4, 0.0001, true), ('yd2', 5, 1.0, false);");
  Str255 columns[3];
  CopyCStringToPascal("ToBeLoaded", columns[0]);
  CopyCStringToPascal("Type_ID", columns[1]);
  CopyCStringToPascal("Factor", columns[2]);
  int32_t types[3] = {kDbFieldBoolean, kDbFieldLongInteger, kDbFieldReal};
  // Field numbers belong to the columns at the same index and need not ascend. The expected
  // statements show the conditions in array order, not in field order.
  int32_t fields[3] = {4, 2, 3};
  DbValue values[3] = {boolValue(true), intValue(4), realValue(1.0)};
  struct Case {
    int all;
    long rows;
    const char *statement;
  } cases[] = {
      {1, 2, "SELECT * FROM UNITS WHERE (ToBeLoaded=CAST( $1 as BOOLEAN)) AND (Type_ID=$2) AND (Factor=$3)"},
      {0, 4, "SELECT * FROM UNITS WHERE (ToBeLoaded=CAST( $1 as BOOLEAN)) OR (Type_ID=$2) OR (Factor=$3)"},
  };
  for (const Case &c : cases) {
    size_t offset = dbRigLogEnd();
    long rows = -1;
    ASSERT_EQ(dbSelectWhere(&connected, 18, fields, types, PName("UNITS"), columns, values, 3, c.all, &rows), 1);
    EXPECT_EQ(rows, c.rows) << c.statement;
    EXPECT_TRUE(anyContains(executed(dbRigLogSince(offset)), c.statement)) << c.statement;
  }
  // The first row stays readable after counting.
  DbValue unit{};
  // The OR case ran last, so this reads from its result. Counting had to go through all four rows,
  // yet the first one inserted is still the current row.
  ASSERT_EQ(dbGetColumn(&connected, 18, 1, kDbFieldAlpha, &unit), 1);
  EXPECT_EQ(pToString(unit.text), "m2");
}

// The put-data calls of a driver-manager trace: the length of each piece, in order.
std::vector<long> putDataPieces(const std::string &trace) {
  std::vector<long> a;
  size_t i = 0;
  while ((i = trace.find("[SQLPutData.c]", i)) != std::string::npos) {
    size_t entry = trace.find("Entry:", i);
    size_t len = trace.find("StrLen = ", i);
    size_t next = trace.find("[ODBC]", i + 1);
    // Stepping past this match comes before the continue below; without it a skipped record would
    // be found again without end.
    i++;
    // A record that has no StrLen of its own would pick up the one of a later record. The position
    // of the next [ODBC] mark tells the two apart, so such a record adds no piece.
    if (entry == std::string::npos || len == std::string::npos || (next != std::string::npos && len > next))
      continue;
    // "StrLen = " is 9 characters long, so "StrLen = 20480" is read from the 2 on.
    a.push_back(std::stol(trace.substr(len + 9)));
  }
  return a;
}

TEST_F(OdbcClient, PictureArrivesWholeInPiecesAndTheServerTidiesIt) {
  connect();
  // 50000 is not a multiple of the 20480-byte piece, so the last piece has to be a short one. The
  // fixed seed gives the same bytes in each run, zero bytes and high values among them.
  std::vector<unsigned char> picture(50000);
  std::mt19937 rng(163);
  for (unsigned char &b : picture) b = (unsigned char)rng();
  // The picture's piece exists: the server's clean-up removes pictures of pieces that are gone.
  dbRigSql("INSERT INTO StPATPCS (ID, Code) VALUES (7, 'front');"
           "INSERT INTO StpatPcsPict (PatPcs_ID) VALUES (7);");
  // The driver manager's own trace shows each piece as the driver got it.
  std::string tracePath = dbRig().zRoot + "/odbc-trace.log";
  // The attributes are set on the live handle, so connect() has to come first, and the file is
  // named before tracing is switched on.
  ASSERT_TRUE(SQL_SUCCEEDED(SQLSetConnectAttr((SQLHDBC)gDbConn, SQL_ATTR_TRACEFILE,
                                              (SQLPOINTER)tracePath.c_str(), SQL_NTS)));
  ASSERT_TRUE(SQL_SUCCEEDED(SQLSetConnectAttr((SQLHDBC)gDbConn, SQL_ATTR_TRACE,
                                              (SQLPOINTER)SQL_OPT_TRACE_ON, 0)));
  DbValue key = intValue(7);
  size_t offset = dbRigLogEnd();
  int ok = dbUpdatePicture(&connected, 83, nullptr, nullptr, PName("StpatPcsPict"), PName("Sketch"),
                           picture.data(), (long)picture.size(), PName("PatPcs_ID"),
                           kDbFieldLongInteger, &key, 0);
  // Tracing goes off before ok is checked, because a failing ASSERT returns at once and would
  // leave it on.
  SQLSetConnectAttr((SQLHDBC)gDbConn, SQL_ATTR_TRACE, (SQLPOINTER)SQL_OPT_TRACE_OFF, 0);
  ASSERT_EQ(ok, 1);
  std::ifstream in(tracePath);
  std::stringstream trace;
  trace << in.rdbuf();
  // Two full pieces and the rest: 20480 + 20480 + 9040 = 50000.
  EXPECT_EQ(putDataPieces(trace.str()), (std::vector<long>{20480, 20480, 9040}));

  std::string hex;
  static const char kHex[] = "0123456789abcdef";
  // High half first, then the low half, in lower case, so 0xAF becomes "af" as the server's encode
  // writes it.
  for (unsigned char b : picture) hex += {kHex[b >> 4], kHex[b & 15]};
  EXPECT_EQ(dbRigSql("SELECT encode(Sketch, 'hex') FROM StpatPcsPict WHERE PatPcs_ID = 7;"), hex + "\n");
  // A single line of output also proves that the clean-up ran just once, and with the key of the
  // updated row.
  EXPECT_EQ(dbRigSql("SELECT fn || ' ' || key FROM cleanup_calls;"), "SQL_CleanupDesignPict 7\n");
  std::vector<std::string> sent = executed(dbRigLogSince(offset));
  EXPECT_TRUE(anyContains(sent, "UPDATE StpatPcsPict SET Sketch=$1 WHERE PatPcs_ID = $2"));
  EXPECT_TRUE(anyContains(sent, "SELECT PatPcs_ID, SQL_CleanupDesignPict(PatPcs_ID) AS NUMERIC FROM StpatPcsPict WHERE PatPcs_ID = $1"));
}

TEST_F(OdbcClient, ValuesThatCannotBeBoundFailTheStatementUnsent) {
  connect();
  DbValue v = textValue("x");
  size_t offset = dbRigLogEnd();
  // A picture-typed value, then names that are not in the catalogue.
  EXPECT_EQ(dbInsertValue(&connected, 24, 15, kDbFieldPicture, PName("StPATPCS"), PName("Thumbnail"), &v), 0);
  // The text ends after the heading, with no state or server words, because the statement never
  // got as far as the server.
  EXPECT_EQ(shownErrors(27), std::vector<std::string>{"ODBC Error\n"});
  Str255 columns[2];
  CopyCStringToPascal("Code", columns[0]);
  CopyCStringToPascal("Flip", columns[1]);
  // The first condition could be bound by itself. The select must still fail as a whole, since
  // leaving out the second would match more rows than asked for.
  int32_t types[2] = {kDbFieldAlpha, 5};
  DbValue values[2] = {v, intValue(1)};
  // Starting at 9 shows that a failed select sets the count to 0 rather than leaving the caller's
  // old value.
  long rows = 9;
  EXPECT_EQ(dbSelectWhere(&connected, 24, nullptr, types, PName("StPATPCS"), columns, values, 2, 1, &rows), 0);
  EXPECT_EQ(rows, 0);
  // Table and column names cannot be bound as parameters and become part of the statement's text,
  // so a name has to be known before it is used.
  EXPECT_EQ(dbInsertValue(&connected, 3, 2, kDbFieldAlpha, PName("STYLES; DROP TABLE STYLES"), PName("CODE"), &v), 0);
  EXPECT_EQ(dbInsertValue(&connected, 3, 2, kDbFieldAlpha, PName("STYLES"), PName("CODE) VALUES ('a'); --"), &v), 0);
  // One check covers all four refused calls, as the offset was taken before the first.
  EXPECT_EQ(executed(dbRigLogSince(offset)), std::vector<std::string>{}) << "a refused statement was sent";
}

TEST_F(OdbcClient, RollbackAfterAFailureLeavesNoRowAndCommitKeepsThem) {
  connect();
  DbValue code = textValue("T1");
  ASSERT_EQ(dbBeginTransaction(), 1);
  ASSERT_EQ(dbInsertValue(&connected, 3, 2, kDbFieldAlpha, PName("STYLES"), PName("CODE"), &code), 1);
  // The server refuses a text in an integer column.
  DbValue notANumber = textValue("abc");
  EXPECT_EQ(dbInsertValue(&connected, 24, 2, kDbFieldAlpha, PName("StPATPCS"), PName("Style_ID"), &notANumber), 0);
  std::vector<std::string> shown = shownErrors(27);
  ASSERT_EQ(shown.size(), 1u);
  // 22P02 is PostgreSQL's state for text that does not fit the column's type. It follows the
  // heading and a blank line.
  EXPECT_NE(shown[0].find("ODBC Error\n\n22P02: "), std::string::npos) << shown[0];
  ASSERT_EQ(dbRollback(), 1);
  // The STYLES insert had succeeded, so a count of 0 shows that the rollback took it back together
  // with the failed one.
  EXPECT_EQ(dbRigSql("SELECT count(*) FROM STYLES;"), "0\n");

  // A failing update shows the update message instead, with no parameter.
  alertLogClear();
  Str255 column[1];
  CopyCStringToPascal("Style_ID", column[0]);
  int32_t type = kDbFieldAlpha;
  // No row has this ID, but the update fails all the same: the server rejects the text "abc" for
  // the integer column before it looks for rows.
  DbValue id = intValue(1);
  EXPECT_EQ(dbUpdateRow(&connected, 24, nullptr, &type, PName("StPATPCS"), column, &notANumber, 1,
                        PName("ID"), kDbFieldLongInteger, &id), 0);
  EXPECT_EQ(shownErrors(28), std::vector<std::string>{""});
  EXPECT_EQ(shownErrors(27), std::vector<std::string>{});
  // The mark of a running update must be cleared on the failing path as well, not only after
  // success.
  EXPECT_EQ(gDbInUpdate, 0);

  ASSERT_EQ(dbBeginTransaction(), 1);
  ASSERT_EQ(dbInsertValue(&connected, 3, 2, kDbFieldAlpha, PName("STYLES"), PName("CODE"), &code), 1);
  // psql reads through a session of its own, so it cannot see the row until the client commits.
  EXPECT_EQ(dbRigSql("SELECT count(*) FROM STYLES;"), "0\n") << "visible before the commit";
  ASSERT_EQ(dbCommit(), 1);
  EXPECT_EQ(dbRigSql("SELECT count(*) FROM STYLES;"), "1\n");
  // Back in automatic commit: a later statement stands by itself.
  ASSERT_EQ(dbInsertValue(&connected, 3, 2, kDbFieldAlpha, PName("STYLES"), PName("CODE"), &code), 1);
  // Seen from psql without a second dbCommit, which proves that dbCommit also ended manual commit
  // mode.
  EXPECT_EQ(dbRigSql("SELECT count(*) FROM STYLES;"), "2\n");
}

TEST_F(OdbcClient, UpdateDeleteAndFollowingAReference) {
  connect();
  // The pieces get IDs 1 to 3 in this order: front and back belong to style 1, x to style 2.
  dbRigSql("INSERT INTO STYLES (CODE) VALUES ('S1');"
           "INSERT INTO StPATPCS (Style_ID, Sequence, Code) VALUES (1, 2, 'front'), (1, 1, 'back'), (2, 1, 'x');");
  DbValue code = textValue("S1");
  int32_t field = 2, type = kDbFieldAlpha;
  Str255 columns[3];
  CopyCStringToPascal("CODE", columns[0]);
  long rows = 0;
  ASSERT_EQ(dbSelectWhere(&connected, 3, &field, &type, PName("STYLES"), columns, &code, 1, 1, &rows), 1);
  ASSERT_EQ(rows, 1);
  DbValue styleId{};
  // Takes column 1, the ID, from the STYLES row just selected, stores it in styleId and selects
  // the pieces that refer to it. The select above must therefore have found a row. Here the ID is
  // 1 and the pieces are front and back.
  ASSERT_EQ(dbSelectByColumnKey(&connected, PName("StPATPCS"), PName("Style_ID"), kDbFieldLongInteger, 1, &styleId, &rows), 1);
  EXPECT_EQ(styleId.integer, 1);
  EXPECT_EQ(rows, 2);

  CopyCStringToPascal("HowMany", columns[0]);
  CopyCStringToPascal("Locked", columns[1]);
  CopyCStringToPascal("Area", columns[2]);
  int32_t types[3] = {kDbFieldInteger, kDbFieldBoolean, kDbFieldReal};
  DbValue values[3] = {intValue(2), boolValue(true), realValue(1234.5)};
  DbValue id = intValue(1);
  ASSERT_EQ(dbUpdateRow(&connected, 24, nullptr, types, PName("StPATPCS"), columns, values, 3, PName("ID"), kDbFieldLongInteger, &id), 1);
  EXPECT_EQ(dbRigSql("SELECT HowMany || ' ' || Locked || ' ' || Area FROM StPATPCS WHERE ID = 1;"), "2 true 1234.5\n");
  // styleId still holds the 1 read above, so front and back go and only x of style 2 remains.
  ASSERT_EQ(dbDeleteWhere(&connected, PName("StPATPCS"), PName("Style_ID"), kDbFieldLongInteger, &styleId), 1);
  EXPECT_EQ(dbRigSql("SELECT count(*) FROM StPATPCS;"), "1\n");
  // A key that matches nothing is no failure.
  DbValue none = intValue(99);
  EXPECT_EQ(dbDeleteWhere(&connected, PName("StPATPCS"), PName("Style_ID"), kDbFieldLongInteger, &none), 1);

  // The marker's variant reports the rows a statement changed.
  char update[] = "UPDATE StPATPCS SET Flip = 1";
  long changed = 0;
  ASSERT_EQ(dbExecRowCount(update, &changed), 1);
  // The update has no WHERE clause, so the count equals the rows left in the table, which is x
  // alone.
  EXPECT_EQ(changed, 1);
  // Dates go as dates: year, month, day.
  DbValue date{};
  date.date[0] = 2026;
  date.date[1] = 12;
  date.date[2] = 17;
  ASSERT_EQ(dbInsertValue(&connected, 26, 4, kDbFieldDate, PName("StPlacements"), PName("MDate"), &date), 1);
  EXPECT_EQ(dbRigSql("SELECT MDate FROM StPlacements;"), "2026-12-17\n");
  EXPECT_EQ(alertLogCount(), 0);
}

TEST_F(OdbcClient, CyrillicTextReachesTheServerInItsCodePage) {
  // The region is chosen before the tables are set up and before the connection is opened, so that
  // both already find it in place.
  gRegionCode = 49;
  initCharTables();
  // "Пальто" in code page 1251, and the same word in the program's character set.
  const std::string cp1251 = "\xCF\xE0\xEB\xFC\xF2\xEE";
  std::string program = cp1251;
  translateChars((long)program.size(), (unsigned char *)program.data(), kToFileChars);
  // Without this guard, missing tables would leave both strings equal and the checks below would
  // pass without any translation.
  ASSERT_NE(program, cp1251) << "the region's tables are not installed";
  connect();
  DbValue v = textValue(program);
  ASSERT_EQ(dbInsertValue(&connected, 3, 2, kDbFieldAlpha, PName("STYLES"), PName("CODE"), &v), 1);
  EXPECT_EQ(dbRigSql("SELECT CODE FROM STYLES;"), cp1251 + "\n");
  long rows = 0;
  // The search key has to be translated just like the stored text; sent as it stands, it would
  // match no row.
  ASSERT_EQ(dbSelectByKey(&connected, 3, nullptr, kDbFieldAlpha, PName("STYLES"), PName("CODE"), &v, &rows), 1);
  ASSERT_EQ(rows, 1);
  DbValue back{};
  ASSERT_EQ(dbGetColumn(&connected, 3, 2, kDbFieldAlpha, &back), 1);
  // Together with the psql check this covers both directions: code page bytes in the database, the
  // program's own characters after reading.
  EXPECT_EQ(pToString(back.text), program);
}

TEST_F(OdbcClient, AWrongPasswordShowsTheStateAndNeverThePassword) {
  const std::string wrong = "Wr0ngSecretXyz";
  // Replaces the good login that SetUp wrote; dbConnect has to run after this to use it.
  dbRigWriteLogin(wrong, "unused");
  size_t offset = dbRigLogEnd();
  // The capture spans only dbConnect and is ended before the first check that could leave the
  // test, so the client's own error output is what gets searched.
  testing::internal::CaptureStderr();
  EXPECT_EQ(dbConnect(&connected), 0);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(connected, 0);
  EXPECT_EQ(gDbConn, nullptr);
  // The plain cause leads (the server refused the login); the server's words follow whole.
  std::vector<std::string> shown = shownErrors(2556);
  ASSERT_EQ(shown.size(), 1u);
  // The expected form is the heading, a blank line, a five-character state, a colon and at least
  // one character of the server's message.
  EXPECT_TRUE(std::regex_search(shown[0], std::regex("^ODBC Error\n\n[0-9A-Z]{5}: .+"))) << shown[0];
  EXPECT_NE(shown[0].find("password authentication failed"), std::string::npos) << shown[0];
  EXPECT_EQ(shown[0].find(wrong), std::string::npos);
  // The refused password is forgotten: the next connection asks again (here, without the
  // program's dialog, it cannot be had) instead of trying the stored one.
  EXPECT_STREQ(gDbLogin.zOdbcPassword, "");
  // Only the password is dropped. The user name stays, so it need not be entered again.
  EXPECT_STREQ(gDbLogin.zOdbcUser, "Kavri");
  EXPECT_EQ(err.find(wrong), std::string::npos);
  // This is the third place searched for the password, after the alert and stderr: the server's
  // log since just before the attempt.
  EXPECT_EQ(dbRigLogSince(offset).find(wrong), std::string::npos);
}

TEST_F(OdbcClient, AServerThatNeverAnswersEndsAtTheLoginTimeout) {
  // The password is the right one and only the data source differs, so the failure can come only
  // from the missing answer. It is shown as entry 2557, apart from the 2556 of a refused login.
  dbRigWriteLogin(dbRig().zOdbcPassword, "unused", "QuiravelSilent");
  EXPECT_EQ(dbConnect(&connected), 0);
  std::vector<std::string> shown = shownErrors(2557);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_TRUE(std::regex_search(shown[0], std::regex("^ODBC Error\n\n[0-9A-Z]{5}: "))) << shown[0];
}

// Needs neither the fixture nor a server: parsing works on plain text, and the table descriptions
// are had with a null connection.
TEST(OdbcValues, ParseAndDescribe) {
  struct Case {
    const char *text;
    long indicator;
    int32_t type;
    int32_t expected;
  } cases[] = {
      {"true", 4, kDbFieldBoolean, 1},  {"True", 4, kDbFieldBoolean, 1},
      {"TRUE", 4, kDbFieldBoolean, 0},  {"1", 1, kDbFieldBoolean, 0},
      {"true", -1, kDbFieldBoolean, 0}, {"-42", 3, kDbFieldInteger, -42},
      {"17", -1, kDbFieldLongInteger, 0},
  };
  // Only "true" and "True" count as true; "TRUE" and "1" give 0. An indicator of -1, ODBC's mark
  // for NULL, gives 0 whatever the text holds, as with "true" and "17".
  for (const Case &c : cases) {
    DbValue v{};
    ASSERT_EQ(dbParseValue(c.text, c.indicator, c.type, &v), 1);
    EXPECT_EQ(c.type == kDbFieldBoolean ? v.boolean : v.integer, c.expected) << c.text << " " << c.indicator;
  }
  alertLogClear();
  DbValue v{};
  // Real values are not parsed from text here: the call returns 0 and shows one alert, where a
  // NULL in the table above still returns 1.
  EXPECT_EQ(dbParseValue("1.5", 3, kDbFieldReal, &v), 0);
  EXPECT_EQ(alertLogCount(), 1);

  int32_t number = -1, fields[16], types[16];
  EXPECT_EQ(dbDescribeTable(nullptr, PName("StpatPcsPict"), 0, nullptr, &number, fields, types), 1);
  EXPECT_EQ(number, 83);
  // The arrays count from 0 and field numbers from 1, so index 1 describes field 2, the picture
  // column.
  EXPECT_EQ(fields[1], 2);
  EXPECT_EQ(types[1], kDbFieldPicture);
  // Reset so that the last check can show that an unknown table leaves the caller's number as it
  // was.
  number = -1;
  EXPECT_EQ(dbDescribeTable(nullptr, PName("NOSUCH"), 0, nullptr, &number, fields, types), 0);
  EXPECT_EQ(number, -1);
}

}  // namespace
