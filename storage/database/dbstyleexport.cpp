/*
 * dbstyleexport.cpp: the style export's command, its collection of the records and its ODBC
 * steps (see dbstyleexport.h). The REST steps are in dbstylerest.cpp.
 */
#include "storage/database/dbstyleexport.h"

#include <string.h>

#include "patmodel/current.h"
#include "patmodel/garment.h"
#include "patmodel/ringutil.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/pictures.h"
#include "platform/toolbox/pstrings.h"
#include "services/menubar/cmdtrace.h"
#include "services/prefs/prefsglobals.h"
#include "services/ui/alerts.h"
#include "services/ui/dialogitems.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/memfail.h"
#include "services/ui/messages.h"
#include "services/util/pstrconcat.h"
#include "storage/database/dbexporthooks.h"
#include "storage/database/dbodbc.h"
#include "storage/database/dbpairs.h"
#include "storage/database/dbpatterndata.h"
#include "storage/database/dbpicture.h"

// Stores a garment's articles as the pieces of one style, passing its data from step to step
// through these globals. Over ODBC the command connects, asks for the style code, collects one
// record per article, then deletes and inserts inside one transaction. Collection fills the record
// block and the host path, the prompt sets the code, the style lookup sets the ID, and the insert
// steps read them all back. The block and its count have to change together. dbEndExport closes
// the connection and frees the records on success and on failure.
ExportPatternRec *gExportPatterns = nullptr;
long gExportPatternCount = 0;
Str255 gStyleCode = {0};
Str255 gStyleFilePath = {0};
int32_t gStyleId = 0;
int32_t gDbConnected = 0;

static const unsigned char kEmpty[] = {0};

/* ------------------------------------------------------------------------------------------ */
/* Collection                                                                                 */
/* ------------------------------------------------------------------------------------------ */

static void dbCopyCText(const char *zText, StringPtr dest) { CopyCStringToPascal(zText ? zText : "", dest); }

// Both results are cleared before the lookup, so an article without a pattern hands back area 0
// and a nil document instead of leftovers from the previous article.
PatRec **getArticlePatAndArea(ArticleRec **article, double *area, PatDoc ***doc) {
  *area = 0;
  *doc = nullptr;
  PatRec **pat = gDbExportHooks.findArticlePat(article, doc);
  if (pat) *area = calcPatArea(pat);
  return pat;
}

// The handle goes to dbPictureStub by address, so the variable is returned afterwards and not the
// handle first captured. The result belongs to the record it is stored in and is later released
// with KillPicture.
Handle capturePatternPicture(PatRec **pat) {
  PicHandle pic = gDbExportHooks.capturePatternPicture(pat);
  Handle picture = (Handle)pic;
  if (picture) dbPictureStub(&picture);
  return picture;
}

// With freePictures 0 the picture handles are dropped along with the block, so the caller must
// already hold them elsewhere. Pointer and count are reset, which makes a second call do nothing.
void freeExportPatterns(int freePictures) {
  if (gExportPatterns && freePictures) {
    for (long i = 0; i < gExportPatternCount; i++)
      if (gExportPatterns[i].picture) KillPicture((PicHandle)gExportPatterns[i].picture);
  }
  if (gExportPatterns) DisposePtr((Ptr)gExportPatterns);
  gExportPatterns = nullptr;
  gExportPatternCount = 0;
}

int collectGarmentPatterns(GarmentRec **garment) {
  // Records of an earlier export go first, pictures included, even when the garment turns out to
  // have no articles and 0 is returned.
  freeExportPatterns(1);
  const long nCount = (*garment)->articleCount;
  if (nCount < 1) return 0;
  ExportPatternRec *aRec = (ExportPatternRec *)NewPtrClear((Size)(nCount * (long)sizeof(ExportPatternRec)));
  if (allocFailed(aRec)) return 0;
  // The block is published before the loop so that a failure halfway can release it with
  // freeExportPatterns. NewPtrClear left every picture nil, so only the pictures captured so far
  // are killed.
  gExportPatterns = aRec;
  gExportPatternCount = nCount;
  garmentHostPath(garment, gStyleFilePath);
  bool bLeftOut = false;
  long i = 0;
  // The loop stops at the end of the list or at nCount, whichever comes first; the count keeps r
  // inside the allocated block.
  for (ArticleRec **a = (*garment)->articles; a && i < nCount; a = (*a)->next, i++) {
    ExportPatternRec &r = aRec[i];
    dbCopyCText((*a)->name, r.code);
    r.howMany = (*a)->quantity;
    r.flip = articleFlipValue(*a);
    // Only bit 0 matters: a flag word of 5 gives 1, a flag word of 6 gives 0.
    r.locked = (articleFlagWord(*a) & 1) ? 1 : 0;
    dbCopyCText((*a)->text2, r.fabType);
    PatDoc **doc = nullptr;
    PatRec **pat = getArticlePatAndArea(a, &r.area, &doc);
    // An article without a pattern is reported but keeps its record, with area 0 and no picture,
    // so its piece is still exported and the other articles follow.
    if (!pat) {
      Str255 quoted;
      makeQuotedNameMsg((*a)->name, quoted);
      errorMessage(kErrPatternNotFound, quoted);
      continue;
    }
    /* The picture is drawn in the pattern's own document, made current for the capture. */
    PatDoc **savedDoc = gCurPatDoc;
    if (doc) gCurPatDoc = doc;
    // Cleared for each article, so that the test after a nil picture speaks of this capture and
    // not of an earlier one.
    gDbPicturesUnavailable = 0;
    r.picture = capturePatternPicture(pat);
    // Restored before the result is looked at, because the branches below leave the loop body or
    // the function.
    gCurPatDoc = savedDoc;
    if (!r.picture) {
      // A nil picture has two meanings. When pictures are unavailable the record stays without one
      // and collection goes on; otherwise the whole collection is given up.
      if (gDbPicturesUnavailable) {
        bLeftOut = true;
        continue;
      }
      freeExportPatterns(1);
      dbUpdateOpenedWindows();
      return 0;
    }
  }
  dbUpdateOpenedWindows();
  // Reported once after the loop, however many pictures were left out.
  if (bLeftOut) errorMessage(kErrPicturesLeftOut, kEmpty);
  return 1;
}

/* ------------------------------------------------------------------------------------------ */
/* The tables                                                                                 */
/* ------------------------------------------------------------------------------------------ */

static const char *const kStyleColumns[] = {"CODE", "ID"};
static const char *const kPieceColumns[] = {"ID", "Style_ID", "Sequence", "Code", "HowMany", "Flip",
                                            "Locked", "Area", "AreaUnit", "File", "Thumbnail",
                                            "HasImport", "HasLink", "fName", "iName", "ImQuality"};
static const char *const kPictColumns[] = {"PatPcs_ID", "Sketch"};
static const char *const kUnitColumns[] = {"CODE", "Type_ID", "Factor", "ToBeLoaded"};

static DbTableUse gStylesTable = {"STYLES", kStyleColumns, 2, -1, {}, {}};
// The number after the column list is its length, given by hand: 16 here, 2 for the styles. It has
// to change whenever a column is added or removed.
static DbTableUse gPiecesTable = {"StPATPCS", kPieceColumns, 16, -1, {}, {}};
static DbTableUse gPictTable = {"StpatPcsPict", kPictColumns, 2, -1, {}, {}};
static DbTableUse gUnitsTable = {"UNITS", kUnitColumns, 4, -1, {}, {}};

static int dbDescribe(DbTableUse &t) { return dbDescribeUse(&gDbConnected, t); }

/* ------------------------------------------------------------------------------------------ */
/* ODBC steps                                                                                 */
/* ------------------------------------------------------------------------------------------ */

void dbClearConnected(void) { gDbConnected = 0; }

// The tables are described only after the connection is up, and the first failure ends the chain.
// The connection may then still be open, so the caller runs dbEndExport on failure too.
int dbOpenExport(void) {
  if (!dbConnect(&gDbConnected)) return 0;
  return dbDescribe(gStylesTable) && dbDescribe(gPiecesTable) && dbDescribe(gPictTable) &&
         dbDescribe(gUnitsTable);
}

int findStyleRows(long *styleCount, long *pieceCount) {
  return dbFindStyleRows(&gDbConnected, gStyleCode, "StPATPCS", &gStyleId, styleCount, pieceCount);
}

int askStyleCode(GarmentRec **garment, long *pieceCount) {
  *pieceCount = 0;
  Str255 code;
  // The garment's own style name is proposed when it is not empty, otherwise the one
  // garmentStyleName makes; the user can change either in the prompt.
  if ((*garment)->styleName && (*garment)->styleName[0]) CopyCStringToPascal((*garment)->styleName, code);
  else garmentStyleName(garment, code);
  useArrowCursor();
  if (!askForText(kPromptStyleCode, code)) return 0;
  startBusyCursor();
  // A Pascal string is its length byte plus the text, hence the + 1: a code of 4 characters copies
  // 5 bytes.
  memcpy(gStyleCode, code, (size_t)code[0] + 1);
  long nStyles = 0;
  if (!findStyleRows(&nStyles, pieceCount)) return 0;
  // gStyleId can name only one row, and that style's pieces are about to be replaced, so an
  // ambiguous code stops the export before anything is changed.
  if (nStyles >= 2) {
    internalMessageC("Found many styles with this code!");
    return 0;
  }
  if (nStyles == 0) {
    errorMessage(kErrStyleNotFound, kEmpty);
    return 0;
  }
  return 1;
}

// Relies on gStyleId from findStyleRows. It is called inside the transaction of
// replaceStylePatterns, so a later failure brings the deleted pieces back.
int deleteStylePatterns(void) {
  Str255 table, column;
  CopyCStringToPascal("StPATPCS", table);
  CopyCStringToPascal("Style_ID", column);
  DbValue id = dbIntValue(gStyleId);
  return dbDeleteWhere(&gDbConnected, table, column, kDbFieldLongInteger, &id);
}

int findAreaUnit(StringPtr unit) {
  unit[0] = 0;
  DbPairs q("UNITS");
  q.boolean("ToBeLoaded", true);
  q.integer("Type_ID", kDbFieldLongInteger, 4);
  q.real("Factor", 1.0);
  long nRows = 0;
  // A failed statement returns without the message below and makes insertStylePatterns fail, which
  // rolls the export back. A missing unit does not.
  if (!dbSelectWhere(&gDbConnected, gUnitsTable.iNumber, q.aField, q.aType, q.name, q.aColumn,
                     q.aValue, q.n, 1, &nRows))
    return 0;
  DbValue v{};
  // Exactly one row is accepted. With none or several the unit stays empty, and the export goes on
  // without it.
  if (nRows == 1 && dbGetColumn(&gDbConnected, gUnitsTable.iNumber, 1, kDbFieldAlpha, &v)) {
    memcpy(unit, v.text, (size_t)v.text[0] + 1);
    return 1;
  }
  internalMessageC(" No appropriate unit found!");
  return 1;
}

// Inserts a row with just its file, style and sequence, then finds it again by the same three
// values to learn its ID. The remaining values are added later by an update on that ID.
int insertPatternRow(int32_t styleId, int32_t sequence, int32_t *rowId) {
  *rowId = 0;
  DbPairs row("StPATPCS");
  row.text("File", gStyleFilePath);
  row.integer("Style_ID", kDbFieldLongInteger, styleId);
  row.integer("Sequence", kDbFieldInteger, sequence);
  if (!dbInsertRow(&gDbConnected, gPiecesTable.iNumber, row.aField, row.aType, row.name, row.aColumn,
                   row.aValue, row.n))
    return 0;
  long nRows = 0;
  // The arrays of the insert serve as the search condition. The sequence differs for each piece of
  // a run, which is what tells this row from its neighbours.
  if (!dbSelectWhere(&gDbConnected, gPiecesTable.iNumber, row.aField, row.aType, row.name,
                     row.aColumn, row.aValue, row.n, 1, &nRows))
    return 0;
  if (nRows < 1) {
    internalMessageC("insertPatternRow: the new piece could not be found again.");
    return 0;
  }
  DbValue id{};
  if (!dbGetColumn(&gDbConnected, gPiecesTable.iNumber, 1, kDbFieldLongInteger, &id)) return 0;
  *rowId = id.integer;
  Str255 pict, key;
  CopyCStringToPascal("StpatPcsPict", pict);
  CopyCStringToPascal("PatPcs_ID", key);
  // Creates the picture row with only its key, so that storePatternPicture has a row to update. A
  // piece without a picture keeps this row as it is.
  return dbInsertValue(&gDbConnected, gPictTable.iNumber, 0, kDbFieldLongInteger, pict, key, &id);
}

/* UPDATE StPATPCS SET ... WHERE ID = rowId */
static int dbUpdatePiece(DbPairs &set, int32_t rowId) {
  Str255 key;
  CopyCStringToPascal("ID", key);
  DbValue id = dbIntValue(rowId);
  return dbUpdateRow(&gDbConnected, gPiecesTable.iNumber, set.aField, set.aType, set.name,
                     set.aColumn, set.aValue, set.n, key, kDbFieldLongInteger, &id);
}

// Takes the picture over from the record: past the first test it is killed and set to nil whether
// storing worked or not. Having no picture counts as success.
int storePatternPicture(long index, int32_t rowId) {
  ExportPatternRec &r = gExportPatterns[index];
  if (!r.picture) return 1;
  int ok = 0;
  // When no image can be made from the picture, ok stays 0 and the whole export is rolled back.
  if (Handle image = gDbPictureImage(r.picture)) {
    Str255 table, column, key;
    CopyCStringToPascal("StpatPcsPict", table);
    CopyCStringToPascal("Sketch", column);
    CopyCStringToPascal("PatPcs_ID", key);
    DbValue id = dbIntValue(rowId);
    ok = dbUpdatePicture(&gDbConnected, gPictTable.iNumber, gPictTable.aField, gPictTable.aType,
                         table, column, *image, GetHandleSize(image), key, kDbFieldLongInteger,
                         &id, 0);
    DisposeHandle(image);
    // The two flags are written only once the picture is stored, so a piece is not marked as
    // linked without one.
    if (ok) {
      DbPairs set("StPATPCS");
      set.boolean("HasImport", false);
      set.boolean("HasLink", true);
      ok = dbUpdatePiece(set, rowId);
    }
  }
  KillPicture((PicHandle)r.picture);
  // Cleared so that freeExportPatterns at the end does not kill the same picture twice.
  r.picture = nullptr;
  return ok;
}

int insertStylePatterns(void) {
  Str255 unit;
  // Looked up once, before the first insert, since all pieces of the run share the unit.
  if (!findAreaUnit(unit)) return 0;
  const long n = gExportPatternCount;
  for (long i = 0; i < n; i++) {
    int32_t rowId = 0;
    // The row has to exist first, because the update and the picture below both address it by
    // rowId. With three articles the sequences are 3, 2 and 1.
    if (!insertPatternRow(gStyleId, (int32_t)(n - i), &rowId)) return 0;
    const ExportPatternRec &r = gExportPatterns[i];
    DbPairs set("StPATPCS");
    set.text("Code", r.code);
    set.integer("HowMany", kDbFieldInteger, r.howMany);
    set.integer("Flip", kDbFieldInteger, r.flip);
    set.boolean("Locked", r.locked != 0);
    set.real("Area", r.area);
    set.text("AreaUnit", unit);
    if (!dbUpdatePiece(set, rowId)) return 0;
    if (!storePatternPicture(i, rowId)) return 0;
  }
  return 1;
}

int replaceStylePatterns(GarmentRec **garment, long pieceCount) {
  // Collection comes before the transaction, so its drawing and messages do not hold one open, and
  // a failure there leaves the database untouched.
  if (!collectGarmentPatterns(garment)) return 0;
  if (!dbBeginTransaction()) return 0;
  // The tests run left to right and stop at the first failure, so a commit is tried only after all
  // pieces went in. A failed commit is rolled back as well.
  if ((pieceCount > 0 && !deleteStylePatterns()) || !insertStylePatterns() || !dbCommit()) {
    /* Nothing of the new pieces stays: the style keeps the pieces it had. */
    dbRollback();
    return 0;
  }
  return 1;
}

void dbEndExport(void) {
  dbDisconnect(&gDbConnected);
  freeExportPatterns(1);
}

/* ------------------------------------------------------------------------------------------ */
/* The command                                                                                */
/* ------------------------------------------------------------------------------------------ */

long exportStyleToDatabase(GarmentRec **garment) {
  traceCmd("exportStyleToDatabase", 0, 0, 0, 0);
  if (!garment) return 0;
  // Tested before the article count because restExportStyle makes that check itself.
  if (gDbServerHost[0] && gDbServerPort >= 1) return restExportStyle(garment);
  if ((*garment)->articleCount < 1) {
    internalMessageC("Nothing to update!");
    return 0;
  }
  startBusyCursor();
  dbClearConnected();
  long nPieces = 0;
  long result = 0;
  // A failure here, cancelling the prompt included, ends without the general failure message; that
  // one is kept for failures while the pieces are replaced.
  if (dbOpenExport() && askStyleCode(garment, &nPieces)) {
    if (replaceStylePatterns(garment, nPieces)) {
      // The connection is closed and the records are freed before the success message appears.
      dbEndExport();
      useArrowCursor();
      dbUpdateOpenedWindows();
      doMessage(kMsgStyleExported);
      result = 1;
    } else {
      useArrowCursor();
      errorMessage(kErrStyleExportFailed, kEmpty);
      dbEndExport();
    }
  } else {
    dbEndExport();
  }
  useArrowCursor();
  return result;
}
