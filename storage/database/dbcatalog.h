/*
 * dbcatalog.h: the tables of the database server that the programs know, with each column's
 * field number and field type, fixed in the program.
 *
 * A column's field number is its position in the server's table, so it is also its column
 * number in a SELECT * result. Table and column names in statements come from here and nowhere
 * else: a builder given a name that is not in the catalogue refuses the statement.
 *
 *   TABLE            NUMBER  COLUMNS IN CALLING ORDER: name (field number, type)
 *   STYLES           3       CODE (2, alpha), ID (1, long)
 *   StPATPCS         24      ID 1, Style_ID 2, Sequence 3, Code 4, HowMany 5, Flip 6, Locked 8,
 *                            Area 18, AreaUnit 19, File 17, Thumbnail 15, HasImport 12,
 *                            HasLink 11, fName 14, iName 13, ImQuality 16
 *   StpatPcsPict     83      PatPcs_ID 1, Sketch 2
 *   UNITS            18      CODE 1, Type_ID 2, Factor 3, ToBeLoaded 4
 *   StPlacements     26      (marker) 38 columns, see dbcatalog.cpp
 *   StPlacementPict  66      (marker) StPlacements_ID 1, Sketch 2
 *
 * Owns the catalogue; the statements are dbodbc's.
 */
#ifndef VESTAMO_STORAGE_DATABASE_DBCATALOG_H
#define VESTAMO_STORAGE_DATABASE_DBCATALOG_H

#include <stdint.h>

#include "platform/toolbox/types.h"

/* Field types: the server's codes */
enum {
  kDbFieldAlpha = 0,
  kDbFieldReal = 1,
  kDbFieldText = 2,
  kDbFieldPicture = 3,
  kDbFieldDate = 4,
  kDbFieldBoolean = 6,
  kDbFieldInteger = 8,
  kDbFieldLongInteger = 9
};

struct DbColumnDesc {
  const char *zName;       /* the server's column name */
  int32_t iField;          /* position in the table, from 1 */
  int32_t eType;           /* kDbField... */
};

struct DbTableDesc {
  const char *zName;       /* the server's table name */
  int32_t iNumber;         /* the server's table number */
  const DbColumnDesc *aColumn;  /* in calling order */
  int32_t nColumn;
};

/* The table of that name (length-prefixed, compared exactly), nil when unknown. */
const DbTableDesc *dbCatalogTable(ConstStringPtr name);
const DbTableDesc *dbCatalogTableC(const char *zName);
/* The column of that name in the table, nil when the table has none. */
const DbColumnDesc *dbCatalogColumn(const DbTableDesc *table, ConstStringPtr name);
/* Every table, for the schema the tests build; *count receives their number. */
const DbTableDesc *dbCatalogTables(int32_t *count);

#endif
