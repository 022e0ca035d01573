/*
 * mrkdbstore.cpp: the marker's placement records over ODBC and the values and picture both
 * ways send (see mrkdbstore.h). The REST steps are in mrkdbrest.cpp.
 */
#include "marker/files/mrkdbstore.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>

#include "marker/app/draw/mrkpicture.h"
#include "marker/app/prefs/mrkprefs.h"
#include "marker/app/shell/mrkhooks.h"
#include "marker/app/shell/mrkmenus.h"
#include "marker/files/mrkaddgarment.h"
#include "marker/files/mrkcost.h"
#include "marker/files/mrkfabrics.h"
#include "marker/files/mrkfilecmds.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "output/images/dbimages.h"
#include "patmodel/garment.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/pstrings.h"
#include "services/menubar/cmdtrace.h"
#include "services/prefs/prefsglobals.h"
#include "services/ui/alerts.h"
#include "services/ui/dialogitems.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/messages.h"
#include "services/ui/strutils.h"
#include "services/util/pstrconcat.h"
#include "storage/database/dbexporthooks.h"
#include "storage/database/dbodbc.h"
#include "storage/database/dbpairs.h"
#include "storage/database/dbpatterndata.h"
#include "storage/database/dbpicture.h"

// Stores a marker on the database server, one transaction per garment entry. storeMarkerInDatabase
// picks REST or ODBC; on the ODBC way it connects, then for each entry findGarmentStyle puts the
// style code and ID into gMarkerDbValues, and storeGarmentPlacement collects the other values,
// finds or inserts the row, updates it and stores the picture. The steps hand their data on
// through gMarkerDbValues rather than through arguments, so the style must be looked up before its
// entry is stored, and connectMarkerTables must have run before the statements. A handler chained
// into the marker's command hook starts the store.
MarkerDbValues gMarkerDbValues = {};
int32_t gMrkDbConnected = 0;

namespace {

const unsigned char kEmpty[] = {0};

/* ---- The tables, described once per program run ---- */

const char *const kStyleColumns[] = {"CODE", "ID"};
// ID has to stay first, because a row's ID is read back as column 1. The same holds for CODE in
// kUnitColumns.
const char *const kPlacementColumns[] = {
    "ID",        "Style_ID",  "Sequence",      "FileName",     "MLength",          "Width",
    "LengthUnit", "WidthUnit", "Presentation", "WastePercentage", "NumPieces",     "MDate",
    "Val1",      "Val2",      "Val3",          "Val4",         "Val5",             "Val6",
    "Val7",      "Val8",      "Val9",          "Val10",        "Val11",            "Val12",
    "Val13",     "Val14",     "Val15",         "Thumbnail",    "HasImport",        "HasLink",
    "fName",     "iName",     "ImQuality",     "ExtraPercent", "CalcConsum",       "MLengthNet",
    "WidthNet",  "SizesTransferred"};
const char *const kPictColumns[] = {"StPlacements_ID", "Sketch"};
const char *const kUnitColumns[] = {"CODE", "Type_ID", "Factor", "ToBeLoaded"};
static_assert(sizeof(kPlacementColumns) / sizeof(kPlacementColumns[0]) == 38,
              "StPlacements is described with its 38 columns");

// The number after each column list must match its length; only the 38 is checked at compile time.
// The table numbers and field arrays are used by the statements below, so dbDescribeUse has to run
// on each table first.
DbTableUse gStylesUse = {"STYLES", kStyleColumns, 2, -1, {}, {}};
DbTableUse gPlacementsUse = {"StPlacements", kPlacementColumns, 38, -1, {}, {}};
DbTableUse gPictUse = {"StPlacementPict", kPictColumns, 2, -1, {}, {}};
DbTableUse gUnitsUse = {"UNITS", kUnitColumns, 4, -1, {}, {}};

constexpr int32_t kLengthUnitType = 2;   /* UNITS.Type_ID of length units */

/* The marker the command runs on is the current one while it runs: the costing and the
   picture read the current marker. */
struct CurrentMarker {
  // The destructor puts the previous marker back on whichever return leaves the scope.
  explicit CurrentMarker(MrkDoc **marker) : saved(gCurMarker) { gCurMarker = marker; }
  ~CurrentMarker() { gCurMarker = saved; }
  MrkDoc **saved;
};

bool isMarkerMadeEntry(MGarmentRec **g) { return ((*g)->flags & kGarmentMarkerMade) != 0; }

/* UPDATE StPlacements SET ... WHERE ID = rowId */
int updatePlacementRow(DbPairs &set, int32_t rowId) {
  Str255 key;
  CopyCStringToPascal("ID", key);
  DbValue id = dbIntValue(rowId);
  return dbUpdateRow(&gMrkDbConnected, gPlacementsUse.iNumber, set.aField, set.aType, set.name,
                     set.aColumn, set.aValue, set.n, key, kDbFieldLongInteger, &id);
}

/* The entry's placement row: its number of rows for the file and the style, and the ID of the
   one there is. 0 when a statement failed. */
int findPlacementRow(long *rows, int32_t *rowId) {
  *rows = 0;
  *rowId = 0;
  // File path and style ID come from gMarkerDbValues, so both must be filled in before this runs.
  DbPairs q("StPlacements");
  q.text("FileName", gMarkerDbValues.filePath);
  q.integer("Style_ID", kDbFieldLongInteger, gMarkerDbValues.styleId);
  if (!dbSelectWhere(&gMrkDbConnected, gPlacementsUse.iNumber, q.aField, q.aType, q.name,
                     q.aColumn, q.aValue, q.n, 1, rows))
    return 0;
  // No row and several rows both count as success with rowId left at 0; the caller tells them
  // apart by *rows.
  if (*rows != 1) return 1;
  DbValue id{};
  if (!dbGetColumn(&gMrkDbConnected, gPlacementsUse.iNumber, 1, kDbFieldLongInteger, &id)) return 0;
  *rowId = id.integer;
  return 1;
}

/* The rest of a transaction that failed: rolled back, 0. */
int rollBack(void) {
  // The constant 0 lets a caller write "return rollBack()" as its failure exit.
  dbRollback();
  return 0;
}

// Appends one name to the list in place: "S" followed by "M" gives "S, M", and the first name gets
// no comma. Each concatenation goes through joined and is copied back with its length byte, so
// source and target never overlap.
void joinSizeName(const char *zName, StringPtr names) {
  Str255 name, joined;
  CopyCStringToPascal(zName ? zName : "", name);
  if (names[0]) {
    static const unsigned char kComma[] = {2, ',', ' '};
    concatPStrMax(names, kComma, joined);
    memcpy(names, joined, (size_t)joined[0] + 1);
  }
  concatPStrMax(names, name, joined);
  memcpy(names, joined, (size_t)joined[0] + 1);
}

long runDbCommand(const char *zName, int32_t arg);
// The handler that was in the hook before this one; commands not known here are passed on to it.
long (*sOtherCommands)(const char *zName, int32_t arg) = nullptr;

long runDbCommand(const char *zName, int32_t arg) {
  if (!strcmp(zName, "storeMarkerOnServer")) {
    traceCmd("storeMarkerInDatabase", 0, 0, 0, 0);
    return storeMarkerInDatabase(gCurMarker);
  }
  return sOtherCommands ? sOtherCommands(zName, arg) : notBuiltCmd(zName, arg);
}

}  // namespace

/* ------------------------------------------------------------------------------------------ */
/* Values and picture                                                                         */
/* ------------------------------------------------------------------------------------------ */

void releaseMarkerDbValues(void) {
  // The pointer is cleared after the kill, so this can be called again at once.
  // collectMarkerDbValues, storePlacementPicture and the end of the command all rely on that.
  if (gMarkerDbValues.picture) KillPicture(gMarkerDbValues.picture);
  gMarkerDbValues.picture = nullptr;
}

void garmentStyleCode(GarmentRec **garment, StringPtr code) {
  code[0] = 0;
  // A missing garment or a garment without a style name leaves the code empty, and the prompt then
  // starts blank.
  if (garment && (*garment)->styleName) CopyCStringToPascal((*garment)->styleName, code);
}

// Long markers are shrunk, short ones are not enlarged: a used length of 2500 gives scale 0.5,
// while 800 would give 1.56 and is held at 1.
PicHandle makeMarkerDbPicture(MrkDoc **marker) {
  const double used = (*(*marker)->options)->markerLength;
  /* A marker without placed pieces has no used length: drawn at its natural size. */
  const double scale = used > 0.0 ? std::min(1.0, (double)kMrkDbPictureLength / used) : 1.0;
  return makeMarkerPicture(marker, scale, kMrkDbPictureMargin);
}

// The previous entry's picture is freed first, since v.picture is overwritten at the end. The
// style code and ID are left alone: findGarmentStyle has already set them for this entry.
int collectMarkerDbValues(MrkDoc **marker, MGarmentRec **entry) {
  MarkerDbValues &v = gMarkerDbValues;
  releaseMarkerDbValues();
  const MrkParamRec *p = *(*marker)->params;
  v.presentation = p->fabricLayout;

  // The statistics are computed in a copy, so the results do not land in the marker's own costing
  // record. The plain numbers in the copy stay readable after its models are disposed of.
  MarkerCostRec copy = {};
  copyMarkerCostRec(&(*marker)->costing, &copy);
  computeMarkerFabricStats(&copy);
  disposeCostModels(&copy);
  v.laidLength = copy.laidLength;
  v.laidWidth = copy.laidWidth;
  v.wastePercent = copy.wastePercentLaid;
  // The extras are in centimetres and the laid measures in metres: 5.10 laid with an extra length
  // of 10 gives 5.00 net.
  v.netLength = copy.laidLength - copy.extraLength / 100.0;
  v.netWidth = copy.laidWidth - copy.extraWidth / 100.0;
  const MarkerCostRec &own = (*marker)->costing;
  // The switch is read from the marker's own record, the number itself from the computed copy.
  if (own.useBundleOverride) {
    v.numPieces = copy.bundleOverride;
    v.calcConsum = 0;
  } else {
    v.numPieces = copy.bundleCount;
    v.calcConsum = 1;
  }
  const double a = own.fabricWeight, b = own.extraPerModel;
  // With weight 200, width 1.5, length 2 and extra 30, the fabric comes to 600; for 4 pieces that
  // is 30 / 600 * 4 * 100 = 20, halved to 10 when the presentation is not 0. The test keeps zeros
  // out of the divisor.
  if (a != 0.0 && v.laidWidth != 0.0 && v.laidLength != 0.0) {
    v.extraPercent = b / (a * v.laidWidth * v.laidLength) * v.numPieces * 100.0;
    if (v.presentation != 0) v.extraPercent /= 2.0;
  } else if (v.laidLength > 0.0) {
    v.extraPercent = b / v.laidLength * v.numPieces;
  } else {
    v.extraPercent = 0.0;
  }

  fileInfoHostPath((*(*marker)->patDoc)->fileInfo, v.filePath);
  // Cleared beforehand because fabricDisplayPStr leaves its output untouched when the fabric is
  // null.
  v.fabricName[0] = 0;
  fabricDisplayPStr(p->fabricName, v.fabricName);

  GarmentRec **g = (*entry)->garmentRec;
  // A null garment counts as 0 sizes, which also keeps the loop below from dereferencing g.
  v.sizeCount = g ? (*g)->sizeCount : 0;
  v.sizeNames[0] = 0;
  // All slots are zeroed so that no quantity of the entry before survives in this one.
  for (double &q : v.quantities) q = 0.0;
  // Bounds the loop to the quantities array: 18 sizes give 15 names and quantities, while
  // sizeCount itself still says 18.
  const int32_t n = std::min<int32_t>(std::max<int32_t>(v.sizeCount, 0), kMrkDbSizes);
  for (int32_t i = 0; i < n; i++) {
    v.quantities[i] = (double)(*entry)->sizeQty[i];
    joinSizeName((*g)->sizeNames[i], v.sizeNames);
  }

  v.picture = makeMarkerDbPicture(marker);
  return v.picture != nullptr;
}

/* ------------------------------------------------------------------------------------------ */
/* ODBC                                                                                       */
/* ------------------------------------------------------------------------------------------ */

int connectMarkerTables(void) {
  // Describing needs the open connection, and the chain stops at the first table that fails. The
  // caller disconnects on 0, so nothing is undone here.
  if (!dbConnect(&gMrkDbConnected)) return 0;
  return dbDescribeUse(&gMrkDbConnected, gStylesUse) && dbDescribeUse(&gMrkDbConnected, gPlacementsUse) &&
         dbDescribeUse(&gMrkDbConnected, gPictUse) && dbDescribeUse(&gMrkDbConnected, gUnitsUse);
}

// Returning 0 makes the command skip this entry and go on with the next. That covers a cancelled
// prompt and a failed lookup statement as well as a missing or ambiguous code.
int findGarmentStyle(GarmentRec **garment, long *rowCount) {
  *rowCount = 0;
  Str255 code;
  garmentStyleCode(garment, code);
  useArrowCursor();
  /* The code edited here is used for this store only; the garment keeps its text. */
  if (!askForText(kMrkDbPromptStyleCode, code)) return 0;
  dbUpdateOpenedWindows();  /* the marker window behind the prompt, before the statements */
  startBusyCursor();
  // Keeps the code as confirmed, which may differ from the garment's own text.
  memcpy(gMarkerDbValues.styleCode, code, (size_t)code[0] + 1);
  long nStyles = 0;
  if (!dbFindStyleRows(&gMrkDbConnected, code, "StPlacements", &gMarkerDbValues.styleId, &nStyles,
                       rowCount))
    return 0;
  if (nStyles >= 2) {
    internalMessageC("Found many styles with this code!");
    return 0;
  }
  if (nStyles == 0) {
    errorMessage(kMrkDbErrStyleNotFound, kEmpty);
    return 0;
  }
  return 1;
}

int insertNewPlacement(int32_t styleId, int32_t sequence, int32_t *rowId) {
  *rowId = 0;
  DbPairs row("StPlacements");
  row.text("FileName", gMarkerDbValues.filePath);
  row.integer("Style_ID", kDbFieldLongInteger, styleId);
  row.integer("Sequence", kDbFieldInteger, sequence);
  if (!dbInsertRow(&gMrkDbConnected, gPlacementsUse.iNumber, row.aField, row.aType, row.name,
                   row.aColumn, row.aValue, row.n))
    return 0;
  long nRows = 0;
  // The insert does not hand back the new ID, so the row is looked up by the same three values
  // just written. Exactly one row must match, otherwise the ID would be a guess.
  if (!dbSelectWhere(&gMrkDbConnected, gPlacementsUse.iNumber, row.aField, row.aType, row.name,
                     row.aColumn, row.aValue, row.n, 1, &nRows))
    return 0;
  if (nRows != 1) {
    internalMessageC("The new placement record could not be found again.");
    return 0;
  }
  DbValue id{};
  if (!dbGetColumn(&gMrkDbConnected, gPlacementsUse.iNumber, 1, kDbFieldLongInteger, &id)) return 0;
  *rowId = id.integer;
  Str255 pict, key;
  CopyCStringToPascal("StPlacementPict", pict);
  CopyCStringToPascal("StPlacements_ID", key);
  // The picture row has to exist before storePlacementPicture runs, because that step updates a
  // row and does not insert one.
  return dbInsertValue(&gMrkDbConnected, gPictUse.iNumber, 0, kDbFieldLongInteger, pict, key, &id);
}

// The first pass asks for the caller's factor, the second for factor 1. A pass succeeds only with
// exactly one row, so several units with the factor count as none.
int findLengthUnit(StringPtr unitCode, double *factor) {
  unitCode[0] = 0;
  long nRows = 0;
  for (int pass = 0; pass < 2; pass++) {
    DbPairs q("UNITS");
    q.boolean("ToBeLoaded", true);
    q.integer("Type_ID", kDbFieldLongInteger, kLengthUnitType);
    q.real("Factor", pass == 0 ? *factor : 1.0);
    if (!dbSelectWhere(&gMrkDbConnected, gUnitsUse.iNumber, q.aField, q.aType, q.name, q.aColumn,
                       q.aValue, q.n, 1, &nRows))
      return -1;
    if (nRows == 1) {
      // Tells the caller that the fallback unit was taken, so that it converts its measures to
      // match.
      if (pass == 1) *factor = 1.0;
      break;
    }
    if (*factor == 1.0) break;   /* asked for factor 1 already */
  }
  if (nRows != 1) return 0;
  DbValue v{};
  if (!dbGetColumn(&gMrkDbConnected, gUnitsUse.iNumber, 1, kDbFieldAlpha, &v)) return -1;
  memcpy(unitCode, v.text, (size_t)v.text[0] + 1);
  return 1;
}

// Writes the collected values into an existing row. A missing unit is reported but does not stop
// the update; only a failed statement gives 0.
int updatePlacementValues(int32_t rowId) {
  const MarkerDbValues &v = gMarkerDbValues;
  Str255 unit;
  double factor = 100.0;
  const int found = findLengthUnit(unit, &factor);
  if (found < 0) return 0;
  double length = v.laidLength, width = v.laidWidth;
  if (found) {
    /* A unit of another factor than 100 (the server's centimetres have factor 1) gets the laid
       measures in its own unit; the net measures stay in metres. */
    const long nFactor = (long)factor;
    // Factor 1 multiplies by 100, so 2.5 becomes 250; factor 100 leaves the metres as they are.
    // The test for 0 guards the division.
    if (nFactor != 100 && nFactor != 0) {
      length *= (double)(100L / nFactor);
      width *= (double)(100L / nFactor);
    }
  } else {
    internalMessageC(" No appropriate unit found!");
  }
  DbPairs set("StPlacements");
  set.real("MLength", length);
  set.real("Width", width);
  set.real("WastePercentage", v.wastePercent);
  // Stored counting from 1, so the layouts 0 to 3 become 1 to 4.
  set.integer("Presentation", kDbFieldLongInteger, v.presentation + 1);
  set.real("NumPieces", v.numPieces);
  set.real("ExtraPercent", v.extraPercent);
  set.real("MLengthNet", v.netLength);
  set.real("WidthNet", v.netWidth);
  set.text("SizesTransferred", v.sizeNames);
  set.boolean("CalcConsum", v.calcConsum != 0);
  // sizeCount is not clamped when collected, so it is clamped again here; quantities[0] goes to
  // Val1 and the last possible column is Val15.
  const int32_t n = std::min<int32_t>(std::max<int32_t>(v.sizeCount, 0), kMrkDbSizes);
  for (int32_t i = 0; i < n; i++) {
    char zColumn[16];
    snprintf(zColumn, sizeof zColumn, "Val%d", (int)(i + 1));
    set.real(zColumn, v.quantities[i]);
  }
  // Without a unit these two columns are left out of the update, and the measures go in metres.
  if (found) {
    set.text("LengthUnit", unit);
    set.text("WidthUnit", unit);
  }
  return updatePlacementRow(set, rowId);
}

int storePlacementPicture(MrkDoc **, int32_t rowId) {
  if (!gMarkerDbValues.picture) return 1;
  Handle image = gDbPictureImage((Handle)gMarkerDbValues.picture);
  int ok = 0;
  if (image) {
    Str255 table, column, key;
    CopyCStringToPascal("StPlacementPict", table);
    CopyCStringToPascal("Sketch", column);
    CopyCStringToPascal("StPlacements_ID", key);
    DbValue id = dbIntValue(rowId);
    ok = dbUpdatePicture(&gMrkDbConnected, gPictUse.iNumber, gPictUse.aField, gPictUse.aType, table,
                         column, *image, GetHandleSize(image), key, kDbFieldLongInteger, &id, 1);
    DisposeHandle(image);
  } else {
    internalMessageC("Could not create marker image");
  }
  // The flags are set only once the picture itself is stored, so HasLink does not announce a
  // picture that failed.
  if (ok) {
    DbPairs set("StPlacements");
    set.boolean("HasImport", false);
    set.boolean("HasLink", true);
    ok = updatePlacementRow(set, rowId);
  }
  // The collected picture is used up here whether or not the store worked; the next entry makes
  // its own.
  releaseMarkerDbValues();
  return ok;
}

int storeGarmentPlacement(MrkDoc **marker, MGarmentRec **entry, long rowCount) {
  /* Nothing is begun before the values are there, so nothing needs rolling back. */
  if (!collectMarkerDbValues(marker, entry)) return 0;
  // The number of rows the style already has plus one: 3 rows give sequence 4. It is used only
  // when a row is inserted.
  const int32_t sequence = (int32_t)(rowCount + 1);
  if (!dbBeginTransaction()) return 0;
  long rows = 0;
  int32_t rowId = 0;
  // With no rows for the style there is nothing to search, and rows stays 0, which leads to the
  // insert below.
  if (rowCount >= 1 && !findPlacementRow(&rows, &rowId)) return rollBack();
  if (rows > 1) {
    errorMessage(kMrkDbErrManyPlacements, kEmpty);
    return rollBack();
  }
  // Also reached when the style has rows, but none of them for this marker file.
  if (rows == 0 && !insertNewPlacement(gMarkerDbValues.styleId, sequence, &rowId)) return rollBack();
  if (!updatePlacementValues(rowId) || !storePlacementPicture(marker, rowId)) return rollBack();
  if (!dbCommit()) return rollBack();
  return 1;
}

/* ------------------------------------------------------------------------------------------ */
/* The command                                                                                */
/* ------------------------------------------------------------------------------------------ */

int storeMarkerInDatabase(MrkDoc **marker) {
  if (!marker) return 0;
  /* The marker's preferences keep the REST server's host; the client reads the host setting. */
  copyPStr(gDbServerAddress, gDbServerHost);
  if (!(*marker)->garments) return 0;
  /* The rows are found again by the marker's file: an untitled marker has none, and every
     untitled marker would write over the same rows. */
  if (isMarkerUntitled(marker)) {
    internalMessageC("Save the marker before storing it in the database.");
    return 0;
  }
  if (gDbServerHost[0] && gDbServerPort > 0) return storeMarkerByRest(marker);
  CurrentMarker current(marker);
  startBusyCursor();
  // Cleared before connecting, so that a flag left by an earlier command is not taken for a live
  // connection.
  gMrkDbConnected = 0;
  if (!connectMarkerTables()) {
    dbDisconnect(&gMrkDbConnected);
    useArrowCursor();
    return 0;
  }
  // A skipped entry only withholds the closing message; a failed one ends the loop. Entries
  // committed before the failure stay stored, since each has its own transaction.
  bool bSkipped = false, bFailed = false;
  for (MGarmentRec **g = (*marker)->garments; g; g = (*g)->next) {
    // Left out before the lookup, so these entries bring up no prompt and do not count as skipped.
    if (isMarkerMadeEntry(g)) continue;
    long rowCount = 0;
    if (!findGarmentStyle((*g)->garmentRec, &rowCount)) {
      bSkipped = true;
      continue;
    }
    if (!storeGarmentPlacement(marker, g, rowCount)) {
      bFailed = true;
      break;
    }
  }
  // Needed after a failure: a rollback before the picture step leaves the collected picture
  // allocated.
  releaseMarkerDbValues();
  useArrowCursor();
  if (bFailed) {
    errorMessage(kMrkDbErrStoreFailed, kEmpty);
    dbDisconnect(&gMrkDbConnected);
    return 0;
  }
  dbDisconnect(&gMrkDbConnected);
  if (!bSkipped) {
    dbUpdateOpenedWindows();  /* the marker window behind the prompts, before the message */
    doMessage(kMrkDbMsgStored);
  }
  return 1;
}

void installMarkerDbCommands(void) {
  // storePlacementPicture calls through this pointer without a test, so the installation must come
  // before the first store.
  gDbPictureImage = pictureToBMPHandle;
  gDbPictureJPEG = pictureToJPEGPtr;
  // Without this test a repeated installation would save runDbCommand as its own successor, and an
  // unknown command would recurse without end.
  if (gMrkCmdHooks.run == runDbCommand) return;
  sOtherCommands = gMrkCmdHooks.run;
  gMrkCmdHooks.run = runDbCommand;
}
