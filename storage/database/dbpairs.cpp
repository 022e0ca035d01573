/*
 * dbpairs.cpp: tables as the exports use them, statement pairs and the style lookup (see
 * dbpairs.h).
 */
#include "storage/database/dbpairs.h"

#include <string.h>

#include "platform/toolbox/pstrings.h"

int dbDescribeUse(int32_t *connected, DbTableUse &t) {
  if (t.iNumber >= 0) return 1;
  if (t.nColumn > kDbMaxColumns) return 0;
  Str255 name, aColumn[kDbMaxColumns];
  CopyCStringToPascal(t.zName, name);
  for (int i = 0; i < t.nColumn; i++) CopyCStringToPascal(t.azColumn[i], aColumn[i]);
  int32_t iNumber = -1;
  if (!dbDescribeTable(connected, name, t.nColumn, aColumn, &iNumber, t.aField, t.aType)) return 0;
  t.iNumber = iNumber;
  return 1;
}

DbPairs::DbPairs(const char *zTable) { CopyCStringToPascal(zTable, name); }

DbValue &DbPairs::add(const char *zColumn, int32_t type) {
  /* The callers' statements are fixed lists well within the widest table; a longer one would
     be a programming error, and overwriting the last pair keeps memory intact. */
  if (n >= kDbMaxColumns) n = kDbMaxColumns - 1;
  CopyCStringToPascal(zColumn, aColumn[n]);
  aValue[n] = DbValue{};
  aType[n] = type;
  aField[n] = 0;
  return aValue[n++];
}

void DbPairs::text(const char *zColumn, ConstStringPtr value) {
  DbValue &v = add(zColumn, kDbFieldAlpha);
  memcpy(v.text, value, (size_t)value[0] + 1);
}

void DbPairs::integer(const char *zColumn, int32_t type, int32_t value) { add(zColumn, type).integer = value; }

void DbPairs::real(const char *zColumn, double value) { add(zColumn, kDbFieldReal).real = value; }

void DbPairs::boolean(const char *zColumn, bool value) { add(zColumn, kDbFieldBoolean).boolean = value; }

DbValue dbIntValue(int32_t i) {
  DbValue v{};
  v.integer = i;
  return v;
}

int dbFindStyleRows(int32_t *connected, ConstStringPtr code, const char *zRowsTable,
                    int32_t *styleId, long *styleCount, long *rowCount) {
  *styleCount = 0;
  *rowCount = 0;
  DbPairs q("STYLES");
  q.text("CODE", code);
  if (!dbSelectWhere(connected, 0, q.aField, q.aType, q.name, q.aColumn, q.aValue, q.n, 1, styleCount))
    return 0;
  if (*styleCount < 1) return 1;
  Str255 rows, styleKey;
  CopyCStringToPascal(zRowsTable, rows);
  CopyCStringToPascal("Style_ID", styleKey);
  DbValue id{};
  if (!dbSelectByColumnKey(connected, rows, styleKey, kDbFieldLongInteger, 1, &id, rowCount)) return 0;
  *styleId = id.integer;
  return 1;
}
