// The style export over ODBC against the rig's PostgreSQL server: what the server received (its
// statement log, in order), what it then holds (read back with psql) and what the user was shown.
// The style code is confirmed with a posted Return; the export's services are the fixture's.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "dbexportfixture.h"
#include "dbtestrig.h"
#include "platform/toolbox/tests/uiTestSupport.h"
#include "patmodel/ringutil.h"
#include "services/prefs/prefsglobals.h"
#include "storage/database/dbodbc.h"
#include "storage/database/dbstyleexport.h"

namespace {

using dbexport::Article;
using dbexport::picturesMade;
using dbexport::shown;

constexpr unsigned kReturnKey = 0x24;

// The server's log from offset on as lines "statement | parameters" of what it executed.
std::vector<std::string> executedWithParams(const std::string &log) { return dbRigExecuted(log); }

std::string joined(const std::vector<std::string> &a) {
  std::string z;
  for (const std::string &s : a) z += s + "\n";
  return z;
}

class StyleExportOdbc : public dbexport::ExportTest {
 protected:
  void SetUp() override {
    ExportTest::SetUp();
    ASSERT_EQ(dbRig().zError, "");
    bool ok = false;
    dbRigSql("DROP TRIGGER IF EXISTS fail_second ON StPATPCS;"
             "TRUNCATE STYLES, StPATPCS, StpatPcsPict, UNITS, cleanup_calls RESTART IDENTITY;"
             "INSERT INTO STYLES (CODE) VALUES ('COAT-1'), ('TWIN'), ('TWIN');"
             "INSERT INTO UNITS VALUES ('sqm', 4, 10000.0, true), ('sqcm', 4, 1.0, true),"
             " ('cm', 3, 1.0, true), ('old', 4, 1.0, false);",
             &ok);
    ASSERT_TRUE(ok);
    dbRigWriteLogin(dbRig().zOdbcPassword, "unused-rest-password");
    CopyCStringToPascal("", gDbServerHost);
    gDbServerPort = -1;
  }
  // The style's pieces as "sequence code howmany flip locked area unit haslink hasimport".
  std::string pieces(const std::string &code) {
    return dbRigSql("SELECT p.Sequence, p.Code, p.HowMany, p.Flip, p.Locked, p.Area, p.AreaUnit,"
                    " p.HasLink, p.HasImport FROM StPATPCS p JOIN STYLES s ON s.ID = p.Style_ID"
                    " WHERE s.CODE = '" + code + "' ORDER BY p.Sequence DESC;");
  }
  // The area of the fixture's pattern as the server prints the stored double.
  std::string area(const char *name) {
    char z[64];
    snprintf(z, sizeof z, "%.15g", calcPatArea(dbexport::patternsByName()[name]));
    return z;
  }
  long exportConfirmed(const char *code = nullptr) {
    if (code) {
      // The default text starts selected in full: typing replaces it.
      for (const char *p = code; *p; p++) uitest::postKey((unsigned char)*p, 0);
    }
    uitest::postKey(13, kReturnKey);
    return exportStyleToDatabase(gCurGarment);
  }
};

TEST_F(StyleExportOdbc, ThreeArticlesReplaceTheStylesPiecesInOneTransaction) {
  dbRigSql("INSERT INTO StPATPCS (Style_ID, Sequence, Code) VALUES (1, 1, 'old-a'), (1, 2, 'old-b');");
  makeGarment("coat.GAR", root,
              {{"front", 2, 1, 1, "denim", true}, {"back", 1, 0, 0, "denim", true},
               {"sleeve", 4, 3, 2, "lining", true}},
              "COAT-1");
  size_t offset = dbRigLogEnd();
  ASSERT_EQ(exportConfirmed(), 1) << joined(shown(0)) << joined(shown(27));
  EXPECT_EQ(gLastMessage, kMsgStyleExported);
  EXPECT_EQ(pieces("COAT-1"), "3|front|2|1|t|" + area("front") + "|sqcm|t|f\n"
                              "2|back|1|0|f|" + area("back") + "|sqcm|t|f\n"
                              "1|sleeve|4|3|f|" + area("sleeve") + "|sqcm|t|f\n");
  EXPECT_EQ(dbRigSql("SELECT DISTINCT File FROM StPATPCS;"), root + "/coat.GAR\n");
  EXPECT_EQ(dbRigSql("SELECT convert_from(k.Sketch, 'SQL_ASCII') FROM StpatPcsPict k"
                     " JOIN StPATPCS p ON p.ID = k.PatPcs_ID ORDER BY p.Sequence DESC;")
                .substr(0, 15),
            "BM-test-image-1");
  EXPECT_EQ(dbRigSql("SELECT count(*) FROM cleanup_calls WHERE fn = 'SQL_CleanupDesignPict';"), "3\n");
  EXPECT_EQ(picturesMade(), 3);

  std::vector<std::string> sent = executedWithParams(dbRigLogSince(offset));
  const std::string all = joined(sent);
  size_t iBegin = all.find("BEGIN"), iDelete = all.find("DELETE FROM StPATPCS WHERE Style_ID = $1"),
         iCommit = all.find("COMMIT");
  ASSERT_NE(iBegin, std::string::npos) << all;
  ASSERT_NE(iDelete, std::string::npos) << all;
  ASSERT_NE(iCommit, std::string::npos) << all;
  EXPECT_LT(iBegin, iDelete);
  EXPECT_LT(iDelete, iCommit);
  // The insertions between BEGIN and COMMIT, with their sequences.
  std::vector<std::string> sequences;
  std::regex insert("INSERT INTO StPATPCS \\(File, Style_ID, Sequence\\) VALUES \\(\\$1, \\$2, \\$3\\) \\| .*\\$3 = '(\\d+)'");
  bool bInside = false;
  for (const std::string &s : sent) {
    if (s == "BEGIN") bInside = true;
    if (s == "COMMIT") bInside = false;
    std::smatch m;
    if (std::regex_search(s, m, insert)) sequences.push_back(bInside ? std::string(m[1]) : "outside");
  }
  EXPECT_EQ(sequences, (std::vector<std::string>{"3", "2", "1"})) << all;
  EXPECT_EQ(all.find("ROLLBACK"), std::string::npos);
  EXPECT_TRUE(shown(0).empty()) << joined(shown(0));
}

// Exporting a style again replaces its pieces; the server's clean-up takes the old pieces'
// pictures with them, so no picture row is left without its piece.
TEST_F(StyleExportOdbc, ExportingAgainLeavesNoPictureOfThePiecesItReplaced) {
  makeGarment("coat.GAR", root,
              {{"front", 2, 1, 1, "denim", true}, {"back", 1, 0, 0, "denim", true}}, "COAT-1");
  ASSERT_EQ(exportConfirmed(), 1) << joined(shown(27));
  ASSERT_EQ(dbRigSql("SELECT count(*) FROM StpatPcsPict;"), "2\n");
  ASSERT_EQ(exportConfirmed(), 1) << joined(shown(27));
  EXPECT_EQ(dbRigSql("SELECT count(*) FROM StPATPCS;"), "2\n");
  EXPECT_EQ(dbRigSql("SELECT count(*) FROM StpatPcsPict k WHERE NOT EXISTS"
                     " (SELECT 1 FROM StPATPCS p WHERE p.ID = k.PatPcs_ID);"),
            "0\n");
  EXPECT_EQ(dbRigSql("SELECT count(*) FROM StpatPcsPict;"), "2\n");
}

// The DELETE goes only to a style that has pieces; a missing pattern is stored with area 0
// and no picture after error 15; the unit is empty after its message when no row fits.
TEST_F(StyleExportOdbc, AStyleWithoutPiecesAndAnArticleWithoutPattern) {
  dbRigSql("DELETE FROM UNITS WHERE CODE = 'sqcm';");
  makeGarment("coat.GAR", root, {{"front", 1, 0, 0, "", true}, {"pocket", 2, 0, 0, "", false}},
              "COAT-1");
  size_t offset = dbRigLogEnd();
  ASSERT_EQ(exportConfirmed(), 1);
  const std::string all = joined(executedWithParams(dbRigLogSince(offset)));
  EXPECT_EQ(all.find("DELETE"), std::string::npos) << all;
  EXPECT_EQ(shown(kErrPatternNotFound).size(), 1u);
  EXPECT_NE(shown(kErrPatternNotFound)[0].find("pocket"), std::string::npos);
  EXPECT_EQ(shown(0), std::vector<std::string>{" No appropriate unit found!"});
  // The piece without a picture is not marked as linked to one.
  EXPECT_EQ(pieces("COAT-1"), "2|front|1|0|f|" + area("front") + "||t|f\n1|pocket|2|0|f|0|||\n");
  EXPECT_EQ(dbRigSql("SELECT count(Sketch) FROM StpatPcsPict;"), "1\n");
}

TEST_F(StyleExportOdbc, AFailureInsideTheTransactionKeepsTheFormerPieces) {
  dbRigSql("INSERT INTO StPATPCS (Style_ID, Sequence, Code) VALUES (1, 1, 'old-a');"
           "CREATE FUNCTION fail_on_second() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
           " IF (SELECT count(*) FROM StPATPCS WHERE File IS NOT NULL) >= 1 THEN"
           " RAISE EXCEPTION 'second piece refused'; END IF; RETURN NEW; END $$;");
  dbRigSql("CREATE TRIGGER fail_second BEFORE INSERT ON StPATPCS FOR EACH ROW EXECUTE FUNCTION fail_on_second();");
  makeGarment("coat.GAR", root,
              {{"front", 1, 0, 0, "", true}, {"back", 1, 0, 0, "", true}, {"sleeve", 1, 0, 0, "", true}},
              "COAT-1");
  size_t offset = dbRigLogEnd();
  EXPECT_EQ(exportConfirmed(), 0);
  dbRigSql("DROP TRIGGER fail_second ON StPATPCS; DROP FUNCTION fail_on_second();");
  const std::string all = joined(executedWithParams(dbRigLogSince(offset)));
  EXPECT_NE(all.find("ROLLBACK"), std::string::npos) << all;
  EXPECT_EQ(all.find("COMMIT"), std::string::npos) << all;
  EXPECT_EQ(pieces("COAT-1"), "1|old-a|||||||\n");
  EXPECT_EQ(dbRigSql("SELECT count(*) FROM StpatPcsPict;"), "0\n");
  EXPECT_EQ(shown(kErrStyleExportFailed).size(), 1u);
  EXPECT_EQ(gLastMessage == kMsgStyleExported, false);
}

// No style, two styles, or a cancelled prompt: nothing is sent that changes the server.
TEST_F(StyleExportOdbc, TheStyleCodeMustNameOneStyle) {
  struct Case {
    const char *code;   // typed over the default; nil cancels the prompt
    short error;        // error list entry, 0 for an internal message
    const char *internal;
  } cases[] = {
      {"NOPE", kErrStyleNotFound, nullptr},
      {"TWIN", 0, "Found many styles with this code!"},
      {nullptr, 0, nullptr},
  };
  for (const Case &c : cases) {
    alertLogClear();
    makeGarment("coat.GAR", root, {{"front", 1, 0, 0, "", true}}, "COAT-1");
    size_t offset = dbRigLogEnd();
    if (c.code) {
      EXPECT_EQ(exportConfirmed(c.code), 0);
    } else {
      uitest::postKey(27, 0x35);
      EXPECT_EQ(exportStyleToDatabase(gCurGarment), 0);
    }
    const std::string all = joined(executedWithParams(dbRigLogSince(offset)));
    for (const char *verb : {"INSERT", "DELETE", "UPDATE", "BEGIN"})
      EXPECT_EQ(all.find(verb), std::string::npos) << verb << "\n" << all;
    if (c.error) {
      EXPECT_EQ(shown(c.error).size(), 1u) << c.code;
    }
    if (c.internal) {
      EXPECT_EQ(shown(0), std::vector<std::string>{c.internal});
    }
    if (!c.code) {
      EXPECT_EQ(alertLogCount(), 0);
    }
    EXPECT_EQ(dbRigSql("SELECT count(*) FROM StPATPCS;"), "0\n");
    EXPECT_EQ(picturesMade(), 0) << "nothing is collected before the style is found";
    disposeGarment(gCurGarment);
    gCurGarment = nullptr;
    dbexport::patternsByName().clear();
    disposePatDoc(gCurPatDoc);
    gCurPatDoc = newPatDoc();
  }
}

TEST_F(StyleExportOdbc, AGarmentWithoutArticlesSendsNothing) {
  makeGarment("coat.GAR", root, {}, "COAT-1");
  size_t offset = dbRigLogEnd();
  EXPECT_EQ(exportStyleToDatabase(gCurGarment), 0);
  EXPECT_EQ(shown(0), std::vector<std::string>{"Nothing to update!"});
  EXPECT_EQ(dbRigLogSince(offset).find("connection authorized"), std::string::npos);
}

}  // namespace
