/*
 * dbodbc.h: the SQL side of the client of the database server: one ODBC connection, one
 * statement at a time, statements built from the catalogue's names with every value bound as a
 * parameter, and pictures sent as binary data at execution in pieces.
 *
 * Statements. Each builder writes its statement with a "?" for every value and binds the values
 * by their field types (dbFormatValue); no value is ever written into the statement's text, so
 * nothing a user types can change what a statement does. Table and column names must be those of
 * the catalogue (dbcatalog.h); any other name fails the statement. A value that cannot be bound
 * (a picture-typed value, an unknown type) fails the whole statement before anything is sent,
 * so a condition is never widened or a column silently dropped. Texts are converted to the
 * server's character set (translateChars direction 1) before they are bound, and values read
 * back are converted from it (direction 2).
 *
 * Transactions use the connection's own control: dbBeginTransaction switches automatic commit
 * off, dbCommit and dbRollback end the transaction (SQLEndTran) and switch it on again.
 *
 * Results: 0 and 1 (success with information) of an ODBC call count as success. Every builder
 * answers 1 for success and 0 at its first failure, after the diagnostics were shown; nothing is
 * retried, and a started transaction is left to the caller to roll back.
 *
 * Diagnostics: the records of the failing handle become one text beginning "ODBC Error\n", each
 * record adding a line feed, its five-character SQL state, ": " and its message (a record too
 * long for the 255 characters left is cut, so that its state still shows). The text is the
 * parameter of error 27; while gDbInUpdate is set error 28 is shown instead, with an empty
 * parameter. The login's passwords are taken out of any text before it is shown.
 *
 * Names callers from the marker side use for the same routines: odbcConnect, odbcDisconnect,
 * execDbStatement (dbExec), updateDbRow, updateDbPicture, selectDbRowsWhere, getDbField
 * (dbGetColumn), beginDbTransaction, commitDbTransaction, rollbackDbTransaction, writeSqlValue
 * (dbFormatValue), bindDbTable (dbDescribeTable).
 *
 * Owns the connection state below; the login is dblogin's, the catalogue dbcatalog's.
 */
#ifndef VESTAMO_STORAGE_DATABASE_DBODBC_H
#define VESTAMO_STORAGE_DATABASE_DBODBC_H

#include <stddef.h>
#include <stdint.h>

#include "platform/toolbox/types.h"
#include "storage/database/dbcatalog.h"

/* One value cell of 256 bytes, read by its column's field type. */
union DbValue {
  unsigned char text[256];  /* types 0 and 2: length-prefixed string */
  double real;              /* type 1 */
  int32_t integer;          /* types 8 and 9 */
  unsigned char boolean;    /* type 6: nonzero true */
  int16_t date[3];          /* type 4: year, month, day */
};
static_assert(sizeof(DbValue) == 256, "a value cell is 256 bytes");

enum {
  kDbTypeError = -9969,            /* a value of a type that cannot be sent or read */
  kDbStatementSize = 4096,         /* the longest statement text */
  kDbColumnTextSize = 512,         /* a column is read as text into this many bytes */
  kDbPutDataPiece = 20480,         /* pictures go to the server in pieces of at most this */
  kDbLoginTimeout = 5,             /* seconds a connection may take */
  kDbErrorMessage = 27,            /* error list entries of the diagnostics */
  kDbUpdateErrorMessage = 28
};

/* The connection state: one connection per program. Handles are the ODBC driver manager's,
   kept as pointers so that this header needs no ODBC header. */
extern void *gDbEnv;             /* environment handle, nil when none */
extern void *gDbConn;            /* connection handle, nil when none */
extern void *gDbStmt;            /* the one statement handle, replaced by every statement; its
                                    result set stays readable until the next statement */
extern int16_t gDbLastResult;    /* result of the last connection call */
extern uint8_t gDbInUpdate;      /* set while an UPDATE, DELETE or picture upload runs */

/* ---- Connection ---- */

/* Connects to the login's data source with the ODBC user and password (asking for the login
   first when no password is known), with a login timeout of 5 seconds; sets *connected to 1.
   No password, or a cancelled login dialog: 0, nothing shown. */
int dbConnect(int32_t *connected);
/* When *connected is set, first runs dbCleanupSession; then frees statement, connection and
   environment, clears the handles and *connected. Always 1. */
int dbDisconnect(int32_t *connected);

/* ---- The catalogue ---- */

/* Fills the table's number and, in the catalogue's calling order, its columns' field numbers
   and types (count and columns are not consulted). An unknown table leaves the outputs
   unchanged and answers 0. */
int dbDescribeTable(int32_t *connected, ConstStringPtr table, long count, const Str255 *columns,
                    int32_t *tableNumber, int32_t *fieldNumbers, int32_t *fieldTypes);

/* ---- Statements ---- */

/* INSERT INTO table (column) VALUES (?) */
int dbInsertValue(int32_t *connected, int32_t tableNumber, int32_t fieldNumber, int32_t type,
                  ConstStringPtr table, ConstStringPtr column, const DbValue *value);
/* INSERT INTO table (c1, c2, ...) VALUES (?, ?, ...) */
int dbInsertRow(int32_t *connected, int32_t tableNumber, const int32_t *fieldNumbers,
                const int32_t *types, ConstStringPtr table, const Str255 *columns,
                const DbValue *values, long count);
/* UPDATE table SET c1=?, c2=? WHERE key = ? */
int dbUpdateRow(int32_t *connected, int32_t tableNumber, const int32_t *fieldNumbers,
                const int32_t *types, ConstStringPtr table, const Str255 *columns,
                const DbValue *values, long count, ConstStringPtr keyColumn, int32_t keyType,
                const DbValue *keyValue);
/* Puts length bytes of picture data (the caller's image file in memory) into the picture column
   of the row whose key column equals the key: UPDATE table SET column=? WHERE key = ?, the bytes
   sent at execution in pieces of at most kDbPutDataPiece; then runs the server's clean-up
   function, SQL_CleanupMarkerPict with markerFlag set, else SQL_CleanupDesignPict, whose result
   is the result. No bytes: 0. */
int dbUpdatePicture(int32_t *connected, int32_t tableNumber, const int32_t *fieldNumbers,
                    const int32_t *types, ConstStringPtr table, ConstStringPtr pictureColumn,
                    const void *picture, long pictureLength, ConstStringPtr keyColumn,
                    int32_t keyType, const DbValue *keyValue, int markerFlag);
/* SELECT * FROM table WHERE key=?, then the rows are counted (dbExecFetch). */
int dbSelectByKey(int32_t *connected, int32_t tableNumber, const int32_t *fieldNumbers,
                  int32_t keyType, ConstStringPtr table, ConstStringPtr keyColumn,
                  const DbValue *keyValue, long *rowCount);
/* SELECT * FROM table WHERE c=? for one pair, else each pair as (c=?) joined by " AND " (all
   set) or " OR "; then the rows are counted. */
int dbSelectWhere(int32_t *connected, int32_t tableNumber, const int32_t *fieldNumbers,
                  const int32_t *types, ConstStringPtr table, const Str255 *columns,
                  const DbValue *values, long count, int all, long *rowCount);
/* Reads column columnNumber (from 1) of the current row (the first row of the last counted
   result) as text and converts it with
   dbParseValue; 0 when no statement exists. */
int dbGetColumn(int32_t *connected, int32_t tableNumber, long columnNumber, int32_t type,
                DbValue *dest);
/* Reads the given column of the current row (key type 8 or 9 only) into keyOut, then selects
   the rows of table whose key column equals it (follows a reference to another table). */
int dbSelectByColumnKey(int32_t *connected, ConstStringPtr table, ConstStringPtr keyColumn,
                        int32_t keyType, long columnNumber, DbValue *keyOut, long *rowCount);
/* DELETE FROM table WHERE key=? */
int dbDeleteWhere(int32_t *connected, ConstStringPtr table, ConstStringPtr keyColumn,
                  int32_t keyType, const DbValue *keyValue);

int dbBeginTransaction(void);
int dbCommit(void);
int dbRollback(void);

/* Runs a statement that has no values: frees the previous statement, converts the text in
   place to the server's character set, executes it; the statement handle stays for fetching. */
int dbExec(char *statement);
/* dbExec, then sets *rowCount to the number of rows of the result, every row counted (no rows:
   0 and success); the first row stays the current row for dbGetColumn. */
int dbExecFetch(char *statement, long *rowCount);
/* The marker's variant: dbExec, then *rowCount is the row count the driver reports for the
   statement (rows changed by an UPDATE, INSERT or DELETE) instead of fetching. */
int dbExecRowCount(char *statement, long *rowCount);
/* SELECT {fn SQL_Cleanup() AS NUMERIC} FROM Preferences */
int dbCleanupSession(void);

/* ---- Values ---- */

/* A bound parameter: what dbFormatValue makes of a value. */
struct DbParamRec {
  const char *zMarker;      /* its place in the statement: "?" or "CAST( ? as BOOLEAN)" */
  int16_t eCType;           /* ODBC C type */
  int16_t eSqlType;         /* ODBC SQL type */
  char zText[256];          /* texts (converted to the server's characters) and Booleans */
  double real;
  int32_t integer;
  int16_t date[3];          /* year, month, day */
  long nLength;             /* bytes of zText; the indicator of the others */
};

/* The parameter of a value by its type: texts (0, 2) as character data, reals (1) as doubles,
   dates (4) as dates, Booleans (6) as 'true' or 'false' cast to BOOLEAN, integers (8, 9) as
   32-bit integers. Any other type (3 picture, 5, 7, above 9) shows the type error -9969 and
   answers 0. */
int dbFormatValue(const DbValue *value, int32_t type, DbParamRec *dest);
/* The value of a column read as text (length indicator -1: SQL null). Type 0: the text, cut to
   255, converted from the server's characters (empty for null); type 6: true for exactly
   "True" or "true"; types 8 and 9: the decimal integer (0 for null). Other types: the type error,
   0. */
int dbParseValue(const char *text, long indicator, int32_t type, DbValue *dest);

/* ---- Diagnostics ---- */

/* Collects the diagnostics of the handle (type 1 environment, 2 connection, 3 statement) and
   shows them as error 27 (28 during an update). */
void dbReportError(long resultCode, int16_t handleType, void *handle);
void dbReportEnvError(long resultCode);
/* The text dbReportError shows, without showing it (for callers that report otherwise). */
void dbDiagnosticsText(int16_t handleType, void *handle, StringPtr text);

#endif
