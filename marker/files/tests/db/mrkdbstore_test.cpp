// The marker stored over ODBC against the rig's PostgreSQL server: what the server received
// (its statement log, in order), what it then holds (read back with psql) and what the user
// was shown. The style code prompts are answered by posted keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbtestrig.h"
#include "db/mrkdbfixture.h"
#include "marker/app/draw/mrkpicture.h"

namespace {

using mrkdb::joined;
using mrkdb::shown;

// The statements of a log that tell what a store did, each as its verb and table:
// "SELECT STYLES", "INSERT StPlacements", "CLEANUP" (the picture clean-up), "BEGIN", "COMMIT",
// "ROLLBACK". The driver's savepoints and the session's end are left out.
std::vector<std::string> verbs(const std::vector<std::string> &statements) {
  std::vector<std::string> a;
  for (const std::string &s : statements) {
    auto table = [&](size_t from) {
      size_t end = s.find_first_of(" (", from);
      return s.substr(from, end == std::string::npos ? std::string::npos : end - from);
    };
    if (s == "BEGIN" || s == "COMMIT" || s == "ROLLBACK") a.push_back(s);
    else if (s.rfind("SELECT * FROM ", 0) == 0) a.push_back("SELECT " + table(14));
    else if (s.rfind("INSERT INTO ", 0) == 0) a.push_back("INSERT " + table(12));
    else if (s.rfind("UPDATE ", 0) == 0) a.push_back("UPDATE " + table(7));
    else if (s.find("SQL_CleanupMarkerPict") != std::string::npos) a.push_back("CLEANUP");
  }
  return a;
}

using Verbs = std::vector<std::string>;

// The hex text psql prints for a bytea, as bytes.
std::string unhex(const std::string &hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    if (!isxdigit((unsigned char)hex[i])) break;
    out += (char)std::stoi(hex.substr(i, 2), nullptr, 16);
  }
  return out;
}
uint32_t le32(const std::string &b, size_t at) {
  return (uint8_t)b[at] | (uint8_t)b[at + 1] << 8 | (uint8_t)b[at + 2] << 16 | (uint32_t)(uint8_t)b[at + 3] << 24;
}

class MarkerDbOdbc : public mrkdb::MarkerDbTest {
 protected:
  void SetUp() override {
    MarkerDbTest::SetUp();
    ASSERT_EQ(dbRig().zError, "");
    bool ok = false;
    dbRigSql("DROP TRIGGER IF EXISTS fail_update ON StPlacements;"
             "TRUNCATE STYLES, StPlacements, StPlacementPict, UNITS, cleanup_calls RESTART IDENTITY;"
             "INSERT INTO STYLES (CODE) VALUES ('COAT-1'), ('TWIN'), ('TWIN');"
             "INSERT INTO UNITS VALUES ('m', 2, 100.0, true), ('cm', 2, 1.0, true),"
             " ('sqcm', 4, 1.0, true), ('old', 2, 100.0, false);",
             &ok);
    ASSERT_TRUE(ok);
    dbRigWriteLogin(dbRig().zOdbcPassword, "unused-rest-password");
    MarkerCostRec &c = (*doc())->costing;
    c.extraLength = 5;   // cm
    c.extraWidth = 2;
  }
  int store() {
    offset = dbRigLogEnd();
    clearMessageLog();
    alertLogClear();
    return storeMarkerInDatabase(doc());
  }
  std::vector<std::string> sent() { return dbRigExecuted(dbRigLogSince(offset)); }
  // The rows as "id|sequence|file|length|width|unit|unit|presentation|net length|net width|
  // pieces|calc|sizes|val1|val2|val3|val4|import|link", lengths to four places.
  std::string rows() {
    return dbRigSql("SELECT ID, Sequence, FileName, round(MLength::numeric, 4), round(Width::numeric, 4),"
                    " LengthUnit, WidthUnit, Presentation, round(MLengthNet::numeric, 4),"
                    " round(WidthNet::numeric, 4), NumPieces, CalcConsum, SizesTransferred, Val1,"
                    " Val2, Val3, Val4, HasImport, HasLink FROM StPlacements ORDER BY ID;");
  }
  size_t offset = 0;
};

TEST_F(MarkerDbOdbc, ANewRowIsInsertedTheSameFileUpdatesItAnotherFileTakesTheNextSequence) {
  placePieces();  // used length 410 units: 0.82 m, laid 0.87 m by 1.52 m
  confirmCode();
  ASSERT_EQ(store(), 1) << joined(shown(0)) << joined(shown(27));
  EXPECT_EQ(gLastMessage, kMrkDbMsgStored);
  EXPECT_EQ(verbs(sent()), (Verbs{"SELECT STYLES", "SELECT StPlacements", "BEGIN", "INSERT StPlacements",
                                  "SELECT StPlacements", "INSERT StPlacementPict", "SELECT UNITS",
                                  "UPDATE StPlacements", "UPDATE StPlacementPict", "CLEANUP",
                                  "UPDATE StPlacements", "COMMIT"}));
  const std::string file = hostPath("SPRING.MRK");
  EXPECT_EQ(rows(), "1|1|" + file + "|0.8700|1.5200|m|m|1|0.8200|1.5000|2|t|S, M, L|2|3|1||f|t\n");
  EXPECT_EQ(dbRigSql("SELECT fn, key FROM cleanup_calls WHERE fn <> 'SQL_Cleanup';"), "SQL_CleanupMarkerPict|1\n");
  // The marker sends no date: the server's table stamps the row with the day it was stored.
  EXPECT_EQ(dbRigSql("SELECT MDate = CURRENT_DATE FROM StPlacements;"), "t\n");

  // The picture: a BMP of 32 bits a pixel at the marker's natural size (410 units and the
  // fabric's 750 across, 10 pixels around), every fourth byte 255.
  const std::string bmp = unhex(dbRigSql("SELECT encode(Sketch, 'hex') FROM StPlacementPict WHERE StPlacements_ID = 1;"));
  ASSERT_GT(bmp.size(), 54u);
  EXPECT_EQ(bmp.substr(0, 2), "BM");
  EXPECT_EQ(le32(bmp, 18), 430u);
  EXPECT_EQ(le32(bmp, 22), 770u);
  EXPECT_EQ((uint8_t)bmp[28], 32);
  size_t opaque = 0, pixels = 0;
  for (size_t i = le32(bmp, 10) + 3; i < bmp.size(); i += 4, pixels++) opaque += (uint8_t)bmp[i] == 255;
  EXPECT_EQ(pixels, 430u * 770u);
  EXPECT_EQ(opaque, pixels);

  // The same file again: its row is found and updated, nothing inserted.
  (*m->garment)->sizeQty[0] = 7;
  confirmCode();
  ASSERT_EQ(store(), 1);
  EXPECT_EQ(verbs(sent()), (Verbs{"SELECT STYLES", "SELECT StPlacements", "BEGIN", "SELECT StPlacements",
                                  "SELECT UNITS", "UPDATE StPlacements", "UPDATE StPlacementPict", "CLEANUP",
                                  "UPDATE StPlacements", "COMMIT"}));
  EXPECT_EQ(rows(), "1|1|" + file + "|0.8700|1.5200|m|m|1|0.8200|1.5000|2|t|S, M, L|7|3|1||f|t\n");

  // Another marker file of the style: a new row after the style's one.
  saveAs("SUMMER.MRK");
  confirmCode();
  ASSERT_EQ(store(), 1);
  EXPECT_EQ(dbRigSql("SELECT ID, Sequence, FileName FROM StPlacements ORDER BY ID;"),
            "1|1|" + file + "\n2|2|" + hostPath("SUMMER.MRK") + "\n");
  EXPECT_EQ(dbRigSql("SELECT count(*) FROM StPlacementPict;"), "2\n");
}

TEST_F(MarkerDbOdbc, AnEntryWithoutOneStyleIsSkippedAndTheClosingMessageLeftOut) {
  dbRigSql("INSERT INTO STYLES (CODE) VALUES ('O''Hara\"; DROP TABLE styles;--');");
  struct Case {
    const char *typed;        // over the proposed code; nil: Escape
    long rows;                // placement rows afterwards
    size_t noStyle;           // error 29 shown
    const char *internal;     // the internal message, "" for none
  } cases[] = {
      {"NOPE", 0, 1, ""},
      {"TWIN", 0, 0, "Found many styles with this code!"},
      {nullptr, 0, 0, ""},
      {"O'Hara\"; DROP TABLE styles;--", 1, 0, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.typed ? c.typed : "cancelled");
    dbRigSql("TRUNCATE StPlacements, StPlacementPict RESTART IDENTITY;");
    if (c.typed) confirmCode(c.typed);
    else uitest::postKey(27, 0x35);
    EXPECT_EQ(store(), 1);
    EXPECT_EQ(dbRigSql("SELECT count(*) FROM StPlacements;"), std::to_string(c.rows) + "\n");
    EXPECT_EQ(shown(kMrkDbErrStyleNotFound).size(), c.noStyle);
    EXPECT_EQ(joined(shown(0)), c.internal[0] ? std::string(c.internal) + "\n" : "");
    EXPECT_EQ(gLastMessage == kMrkDbMsgStored, c.rows == 1) << "message 18 only after every entry";
  }
  // The code with quotes found its own style and changed nothing else.
  EXPECT_EQ(dbRigSql("SELECT Style_ID FROM StPlacements;"), "4\n");
  EXPECT_EQ(dbRigSql("SELECT count(*) FROM STYLES;"), "4\n");
}

TEST_F(MarkerDbOdbc, TwoRowsOfTheFileRollBackAndStop) {
  const std::string file = hostPath("SPRING.MRK");
  dbRigSql("INSERT INTO StPlacements (Style_ID, Sequence, FileName, MLength) VALUES"
           " (1, 1, '" + file + "', 9), (1, 2, '" + file + "', 9);");
  const std::string before = rows();
  placePieces();
  confirmCode();
  EXPECT_EQ(store(), 0);
  EXPECT_EQ(shown(kMrkDbErrManyPlacements).size(), 1u);
  EXPECT_EQ(shown(kMrkDbErrStoreFailed).size(), 1u);
  EXPECT_NE(gLastMessage, kMrkDbMsgStored);
  EXPECT_EQ(verbs(sent()), (Verbs{"SELECT STYLES", "SELECT StPlacements", "BEGIN", "SELECT StPlacements",
                                  "ROLLBACK"}));
  EXPECT_EQ(rows(), before);
}

TEST_F(MarkerDbOdbc, AFailureAfterTheStartLeavesNoPartOfARow) {
  dbRigSql("CREATE OR REPLACE FUNCTION fail_update() RETURNS trigger LANGUAGE plpgsql AS $$"
           " BEGIN RAISE EXCEPTION 'update refused by the test'; END $$;"
           "CREATE TRIGGER fail_update BEFORE UPDATE ON StPlacements FOR EACH ROW EXECUTE FUNCTION fail_update();");
  placePieces();
  confirmCode();
  EXPECT_EQ(store(), 0);
  const Verbs v = verbs(sent());
  ASSERT_FALSE(v.empty());
  EXPECT_EQ(v.back(), "ROLLBACK") << joined(v);
  EXPECT_EQ(std::count(v.begin(), v.end(), "INSERT StPlacements"), 1);
  EXPECT_EQ(dbRigSql("SELECT count(*) FROM StPlacements;"), "0\n");
  EXPECT_EQ(dbRigSql("SELECT count(*) FROM StPlacementPict;"), "0\n");
  EXPECT_EQ(shown(28).size(), 1u) << "the server refused the update";
  EXPECT_EQ(shown(kMrkDbErrStoreFailed).size(), 1u);
}

TEST_F(MarkerDbOdbc, OnlyAUnitOfFactorOneScalesTheLaidMeasures) {
  placePieces();
  struct Case {
    const char *units;    // UNITS rows
    const char *stored;   // length|width|unit|unit|net length|net width
    const char *internal;
  } cases[] = {
      {"('m', 2, 100.0, true), ('cm', 2, 1.0, true)", "0.8700|1.5200|m|m|0.8200|1.5000", ""},
      {"('cm', 2, 1.0, true), ('mm', 3, 100.0, true)", "87.0000|152.0000|cm|cm|0.8200|1.5000", ""},
      {"('m', 2, 100.0, false), ('yd', 3, 1.0, true)", "0.8700|1.5200|||0.8200|1.5000",
       " No appropriate unit found!\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.units);
    dbRigSql(std::string("TRUNCATE UNITS, StPlacements, StPlacementPict RESTART IDENTITY;"
                         "INSERT INTO UNITS VALUES ") + c.units + ";");
    confirmCode();
    EXPECT_EQ(store(), 1);
    EXPECT_EQ(dbRigSql("SELECT round(MLength::numeric, 4), round(Width::numeric, 4), LengthUnit, WidthUnit,"
                       " round(MLengthNet::numeric, 4), round(WidthNet::numeric, 4) FROM StPlacements;"),
              std::string(c.stored) + "\n");
    EXPECT_EQ(joined(shown(0)), c.internal);
  }
}

TEST_F(MarkerDbOdbc, TwentySizesStoreFifteenAndTheUsersGarmentCount) {
  std::vector<std::string> sizes;
  std::vector<int32_t> quantities;
  for (int i = 1; i <= 20; i++) {
    sizes.push_back("S" + std::to_string(i));
    quantities.push_back(i);
  }
  setGarment(m->garment, "COAT-1", sizes, quantities);
  (*(*doc())->params)->fabricLayout = kFabricFolded;
  MarkerCostRec &c = (*doc())->costing;
  c.useBundleOverride = 1;
  c.bundleOverride = 12;
  confirmCode();
  ASSERT_EQ(store(), 1) << joined(shown(0));
  EXPECT_EQ(dbRigSql("SELECT Presentation, NumPieces, CalcConsum, SizesTransferred, Val1, Val14, Val15"
                     " FROM StPlacements;"),
            "2|12|f|S1, S2, S3, S4, S5, S6, S7, S8, S9, S10, S11, S12, S13, S14, S15|1|14|15\n");
}

TEST_F(MarkerDbOdbc, MarkerMadeEntriesAloneConnectStoreNothingAndSayDone) {
  (*m->garment)->flags |= kGarmentMarkerMade;
  EXPECT_EQ(store(), 1);
  const std::string log = dbRigLogSince(offset);
  EXPECT_NE(log.find("connection authorized"), std::string::npos);
  EXPECT_EQ(verbs(dbRigExecuted(log)), Verbs{});
  EXPECT_EQ(gLastMessage, kMrkDbMsgStored);
  EXPECT_EQ(gMrkDbConnected, 0) << "disconnected";

  // Without garment entries nothing is connected at all.
  MGarmentRec **kept = (*doc())->garments;
  (*doc())->garments = nullptr;
  EXPECT_EQ(store(), 0);
  (*doc())->garments = kept;
  EXPECT_EQ(dbRigLogSince(offset).find("connection authorized"), std::string::npos);
  EXPECT_EQ(gMessageCount, 0);
}

TEST_F(MarkerDbOdbc, AnUntitledMarkerIsNotStored) {
  (*(*doc())->patDoc)->fileInfo.dirID = 0;
  EXPECT_EQ(store(), 0);
  EXPECT_EQ(joined(shown(0)), "Save the marker before storing it in the database.\n");
  EXPECT_EQ(dbRigLogSince(offset).find("connection authorized"), std::string::npos);
}

// The picture is 1250 pixels over the used length at most, and never larger than the marker.
TEST_F(MarkerDbOdbc, ThePictureIsScaledToTheUsedLength) {
  auto width = [&] {
    PicHandle pic = makeMarkerDbPicture(doc());
    EXPECT_NE(pic, nullptr);
    if (!pic) return 0;
    Rect r;
    QDGetPictureBounds(pic, &r);
    KillPicture(pic);
    return r.right - r.left;
  };
  EXPECT_EQ(width(), 2500 + 20) << "no placed piece: the whole fabric at scale 1";
  placePieces();
  struct Case {
    double used;
    int width;   // of the frame, margins included
  } cases[] = {{410, 430}, {1250, 1270}, {2500, 1270}};
  for (const Case &c : cases) {
    (*(*doc())->options)->markerLength = c.used;
    EXPECT_EQ(width(), c.width) << c.used;
  }
}

}  // namespace
