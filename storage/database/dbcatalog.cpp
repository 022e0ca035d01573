/*
 * dbcatalog.cpp: the fixed table catalogue (see dbcatalog.h).
 */
#include "storage/database/dbcatalog.h"

#include <string.h>

// Constant arrays describe the columns of each table, and kTables ties each array to a table name,
// a table number and a column count. The lookups scan these arrays from the start and hand out
// pointers into them, so a result stays valid for the whole run and is never freed. A name without
// an entry yields nil, which callers have to test for.
static const DbColumnDesc kStylesColumns[] = {
    {"CODE", 2, kDbFieldAlpha}, {"ID", 1, kDbFieldLongInteger}};

// An entry's place here is not its field number: Area is the eighth entry but field 18, and fields
// 7, 9 and 10 have no entry. Code that picks a column out of a SELECT * result has to go by
// iField.
static const DbColumnDesc kPatPcsColumns[] = {
    {"ID", 1, kDbFieldLongInteger},  {"Style_ID", 2, kDbFieldLongInteger},
    {"Sequence", 3, kDbFieldInteger}, {"Code", 4, kDbFieldAlpha},
    {"HowMany", 5, kDbFieldInteger},  {"Flip", 6, kDbFieldInteger},
    {"Locked", 8, kDbFieldBoolean},   {"Area", 18, kDbFieldReal},
    {"AreaUnit", 19, kDbFieldAlpha},  {"File", 17, kDbFieldAlpha},
    {"Thumbnail", 15, kDbFieldPicture}, {"HasImport", 12, kDbFieldBoolean},
    {"HasLink", 11, kDbFieldBoolean}, {"fName", 14, kDbFieldText},
    {"iName", 13, kDbFieldAlpha},     {"ImQuality", 16, kDbFieldInteger}};

static const DbColumnDesc kPatPcsPictColumns[] = {
    {"PatPcs_ID", 1, kDbFieldLongInteger}, {"Sketch", 2, kDbFieldPicture}};

static const DbColumnDesc kUnitsColumns[] = {
    {"CODE", 1, kDbFieldAlpha}, {"Type_ID", 2, kDbFieldLongInteger},
    {"Factor", 3, kDbFieldReal}, {"ToBeLoaded", 4, kDbFieldBoolean}};

// The Val fields do not share one offset: Val1 to Val10 are fields 13 to 22, but Val11 to Val15
// are 24 to 28, because 23 belongs to Sequence.
static const DbColumnDesc kPlacementsColumns[] = {
    {"ID", 1, kDbFieldLongInteger},     {"Style_ID", 2, kDbFieldLongInteger},
    {"Sequence", 23, kDbFieldInteger},  {"FileName", 3, kDbFieldAlpha},
    {"MLength", 8, kDbFieldReal},       {"Width", 9, kDbFieldReal},
    {"LengthUnit", 37, kDbFieldAlpha},  {"WidthUnit", 38, kDbFieldAlpha},
    {"Presentation", 7, kDbFieldLongInteger}, {"WastePercentage", 10, kDbFieldReal},
    {"NumPieces", 11, kDbFieldReal},    {"MDate", 4, kDbFieldDate},
    {"Val1", 13, kDbFieldReal},  {"Val2", 14, kDbFieldReal},  {"Val3", 15, kDbFieldReal},
    {"Val4", 16, kDbFieldReal},  {"Val5", 17, kDbFieldReal},  {"Val6", 18, kDbFieldReal},
    {"Val7", 19, kDbFieldReal},  {"Val8", 20, kDbFieldReal},  {"Val9", 21, kDbFieldReal},
    {"Val10", 22, kDbFieldReal}, {"Val11", 24, kDbFieldReal}, {"Val12", 25, kDbFieldReal},
    {"Val13", 26, kDbFieldReal}, {"Val14", 27, kDbFieldReal}, {"Val15", 28, kDbFieldReal},
    {"Thumbnail", 33, kDbFieldPicture}, {"HasImport", 30, kDbFieldBoolean},
    {"HasLink", 29, kDbFieldBoolean},   {"fName", 32, kDbFieldText},
    {"iName", 31, kDbFieldAlpha},       {"ImQuality", 34, kDbFieldInteger},
    {"ExtraPercent", 46, kDbFieldReal}, {"CalcConsum", 39, kDbFieldBoolean},
    {"MLengthNet", 47, kDbFieldReal},   {"WidthNet", 48, kDbFieldReal},
    {"SizesTransferred", 49, kDbFieldAlpha}};

static const DbColumnDesc kPlacementPictColumns[] = {
    {"StPlacements_ID", 1, kDbFieldLongInteger}, {"Sketch", 2, kDbFieldPicture}};

// Fills two members of DbTableDesc at once, aColumn and nColumn; kStylesColumns gives a count of
// 2. The argument must be a true array, since sizeof on a pointer would give a wrong count.
#define DB_COLUMNS(a) a, (int32_t)(sizeof(a) / sizeof((a)[0]))

static const DbTableDesc kTables[] = {
    {"STYLES", 3, DB_COLUMNS(kStylesColumns)},
    {"StPATPCS", 24, DB_COLUMNS(kPatPcsColumns)},
    {"StpatPcsPict", 83, DB_COLUMNS(kPatPcsPictColumns)},
    {"UNITS", 18, DB_COLUMNS(kUnitsColumns)},
    {"StPlacements", 26, DB_COLUMNS(kPlacementsColumns)},
    {"StPlacementPict", 66, DB_COLUMNS(kPlacementPictColumns)}};

// A ConstStringPtr carries its length in byte 0, so "ID" is stored as 2, 'I', 'D'. Comparing
// lengths first keeps memcmp inside the name, and letter case counts.
static bool dbNameEquals(ConstStringPtr name, const char *zName) {
  size_t n = strlen(zName);
  return name && name[0] == n && memcmp(name + 1, zName, n) == 0;
}

const DbTableDesc *dbCatalogTables(int32_t *count) {
  if (count) *count = (int32_t)(sizeof(kTables) / sizeof(kTables[0]));
  return kTables;
}

const DbTableDesc *dbCatalogTable(ConstStringPtr name) {
  for (const DbTableDesc &t : kTables)
    if (dbNameEquals(name, t.zName)) return &t;
  return nullptr;
}

const DbTableDesc *dbCatalogTableC(const char *zName) {
  for (const DbTableDesc &t : kTables)
    if (zName && strcmp(zName, t.zName) == 0) return &t;
  return nullptr;
}

// A nil table gives nil, so the result of dbCatalogTable can be passed straight in and only the
// column tested.
const DbColumnDesc *dbCatalogColumn(const DbTableDesc *table, ConstStringPtr name) {
  if (!table) return nullptr;
  for (int32_t i = 0; i < table->nColumn; i++)
    if (dbNameEquals(name, table->aColumn[i].zName)) return &table->aColumn[i];
  return nullptr;
}
