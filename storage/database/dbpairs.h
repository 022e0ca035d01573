/*
 * dbpairs.h: what the database exports hand to the statement builders of dbodbc.h: a table as
 * an export uses it (its columns described once per run) and the columns and values of one
 * statement, built up pair by pair.
 *
 * Also the one lookup of a style by its code that both programs' exports make before they
 * change its rows (the design's pieces, the marker's placements).
 *
 * Owns nothing beyond these records; the statements are dbodbc's.
 */
#ifndef VESTAMO_STORAGE_DATABASE_DBPAIRS_H
#define VESTAMO_STORAGE_DATABASE_DBPAIRS_H

#include <stdint.h>

#include "platform/toolbox/types.h"
#include "storage/database/dbodbc.h"

enum { kDbMaxColumns = 40 };   /* the widest table an export describes, StPlacements, has 38 */

/* A table as an export uses it: described (dbDescribeTable) the first time only. */
struct DbTableUse {
  const char *zName;
  const char *const *azColumn;  /* in the order they are described */
  int nColumn;
  int32_t iNumber;              /* -1 until described */
  int32_t aField[kDbMaxColumns];
  int32_t aType[kDbMaxColumns];
};

/* Describes the table unless it was described already; 1 or 0. */
int dbDescribeUse(int32_t *connected, DbTableUse &table);

/* A statement's columns and values, built up pair by pair. */
struct DbPairs {
  Str255 name;                     /* the table */
  Str255 aColumn[kDbMaxColumns];
  DbValue aValue[kDbMaxColumns];
  int32_t aType[kDbMaxColumns];
  int32_t aField[kDbMaxColumns];
  long n = 0;
  explicit DbPairs(const char *zTable);
  DbValue &add(const char *zColumn, int32_t type);
  void text(const char *zColumn, ConstStringPtr value);
  void integer(const char *zColumn, int32_t type, int32_t value);
  void real(const char *zColumn, double value);
  void boolean(const char *zColumn, bool value);
};

DbValue dbIntValue(int32_t i);

/* The styles whose CODE is code: their number in *styleCount and, when there is at least one,
   the first one's ID in *styleId and the number of rows of rowsTable whose Style_ID is that ID
   in *rowCount. 0 when a statement failed (after its message). */
int dbFindStyleRows(int32_t *connected, ConstStringPtr code, const char *zRowsTable,
                    int32_t *styleId, long *styleCount, long *rowCount);

#endif
