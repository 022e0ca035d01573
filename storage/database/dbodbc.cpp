/*
 * dbodbc.cpp: the ODBC client (see dbodbc.h): connection, statement builders with bound
 * parameters, the picture upload in pieces, reading values back, and the diagnostics text.
 *
 * Leaves the login and its file to dblogin.cpp, the names to dbcatalog.cpp and the showing of
 * messages to the alert family.
 */
#include "storage/database/dbodbc.h"

#include <sql.h>
#include <sqlext.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "platform/toolbox/pstrings.h"
#include "services/ui/alertdetail.h"
#include "services/ui/alerts.h"
#include "services/util/chartables.h"
#include "storage/database/dblogin.h"

void *gDbEnv = nullptr;
void *gDbConn = nullptr;
void *gDbStmt = nullptr;
int16_t gDbLastResult = 0;
uint8_t gDbInUpdate = 0;

static bool dbOk(SQLRETURN r) { return r == SQL_SUCCESS || r == SQL_SUCCESS_WITH_INFO; }

/* ------------------------------------------------------------------------------------------ */
/* Diagnostics                                                                                */
/* ------------------------------------------------------------------------------------------ */

/* Replaces every occurrence of a known password in text by asterisks, so that a driver that
   repeats what it was given can never show one. */
static void dbScrubPasswords(std::string &zText) {
  const char *azSecret[] = {gDbLogin.zOdbcPassword, gDbLogin.zRestPassword};
  for (const char *zSecret : azSecret) {
    size_t n = strlen(zSecret);
    if (!n) continue;
    for (size_t i = zText.find(zSecret); i != std::string::npos; i = zText.find(zSecret, i))
      zText.replace(i, n, "****");
  }
}

/* Every diagnostic record of handle after the heading "ODBC Error", each on its own line
   ("\n" + state + ": " + message), passwords scrubbed; the whole text, however long. */
static std::string dbDiagnosticsString(int16_t handleType, void *handle) {
  std::string zText = "ODBC Error\n";
  if (handle) {
    for (SQLSMALLINT iRec = 1;; iRec++) {
      SQLCHAR zState[6] = {0};
      SQLCHAR zMessage[1024] = {0};
      SQLINTEGER iNative = 0;
      SQLSMALLINT nMessage = 0;
      SQLRETURN r = SQLGetDiagRec(handleType, (SQLHANDLE)handle, iRec, zState, &iNative,
                                  zMessage, (SQLSMALLINT)sizeof(zMessage), &nMessage);
      if (!dbOk(r)) break;
      std::string zMsg = (const char *)zMessage;
      while (!zMsg.empty() && (zMsg.back() == '\n' || zMsg.back() == ' ')) zMsg.pop_back();
      zText += std::string("\n") + (const char *)zState + ": " + zMsg;
    }
  }
  dbScrubPasswords(zText);
  return zText;
}

void dbDiagnosticsText(int16_t handleType, void *handle, StringPtr text) {
  std::string zText = dbDiagnosticsString(handleType, handle);
  /* One length-prefixed string: the text is cut at 255 characters, so the first records'
     SQL states still show. */
  if (zText.size() > 255) zText.resize(255);
  CopyCStringToPascal(zText.c_str(), text);
}

/* The plain cause a user can act on, from the diagnostics: a refused login (SQL state class
   28, or a driver that reports the server's "authentication failed" under a connection
   state), a server that cannot be reached (class 08), or 0 for anything else. */
enum DbCause { kDbCauseOther = 0, kDbCauseLogin = 1, kDbCauseUnreachable = 2 };

static int dbCauseOf(const std::string &zText) {
  if (zText.find("\n28") != std::string::npos ||
      zText.find("authentication failed") != std::string::npos ||
      zText.find("password authentication") != std::string::npos)
    return kDbCauseLogin;
  if (zText.find("\n08") != std::string::npos) return kDbCauseUnreachable;
  return kDbCauseOther;
}

enum { kDbLoginRejectedMessage = 2556, kDbUnreachableMessage = 2557 };

/* Shows the diagnostics of handle: the plain cause first, the server's whole text below it. */
static int dbShowDiagnostics(int16_t handleType, void *handle) {
  std::string zText = dbDiagnosticsString(handleType, handle);
  int eCause = dbCauseOf(zText);
  if (gDbInUpdate) {
    static const unsigned char kEmpty[1] = {0};
    errorMessage(kDbUpdateErrorMessage, kEmpty);
  } else {
    short n = kDbErrorMessage;
    if (eCause == kDbCauseLogin) n = kDbLoginRejectedMessage;
    if (eCause == kDbCauseUnreachable) n = kDbUnreachableMessage;
    errorMessageDetail(n, zText.c_str());
  }
  return eCause;
}

void dbReportError(long, int16_t handleType, void *handle) { dbShowDiagnostics(handleType, handle); }

void dbReportEnvError(long resultCode) { dbReportError(resultCode, SQL_HANDLE_ENV, gDbEnv); }

/* ------------------------------------------------------------------------------------------ */
/* Values                                                                                     */
/* ------------------------------------------------------------------------------------------ */

int dbFormatValue(const DbValue *value, int32_t type, DbParamRec *dest) {
  memset(dest, 0, sizeof(*dest));
  dest->zMarker = "?";
  switch (type) {
    case kDbFieldAlpha:
    case kDbFieldText: {
      unsigned char n = value->text[0];
      memcpy(dest->zText, value->text + 1, n);
      dest->zText[n] = 0;
      translateChars(n, (unsigned char *)dest->zText, kToHostChars);
      dest->nLength = n;
      dest->eCType = SQL_C_CHAR;
      dest->eSqlType = SQL_VARCHAR;
      return 1;
    }
    case kDbFieldReal:
      dest->real = value->real;
      dest->eCType = SQL_C_DOUBLE;
      dest->eSqlType = SQL_DOUBLE;
      return 1;
    case kDbFieldDate:
      memcpy(dest->date, value->date, sizeof(dest->date));
      dest->eCType = SQL_C_TYPE_DATE;
      dest->eSqlType = SQL_TYPE_DATE;
      return 1;
    case kDbFieldBoolean:
      /* The server takes Booleans as text cast to BOOLEAN. */
      strcpy(dest->zText, value->boolean ? "true" : "false");
      dest->nLength = (long)strlen(dest->zText);
      dest->zMarker = "CAST( ? as BOOLEAN)";
      dest->eCType = SQL_C_CHAR;
      dest->eSqlType = SQL_VARCHAR;
      return 1;
    case kDbFieldInteger:
    case kDbFieldLongInteger:
      dest->integer = value->integer;
      dest->eCType = SQL_C_SLONG;
      dest->eSqlType = SQL_INTEGER;
      return 1;
    default:
      dbReportEnvError(kDbTypeError);
      return 0;
  }
}

int dbParseValue(const char *text, long indicator, int32_t type, DbValue *dest) {
  bool bNull = indicator == SQL_NULL_DATA || !text;
  switch (type) {
    case kDbFieldAlpha: {
      size_t n = bNull ? 0 : strlen(text);
      if (n > 255) n = 255;
      dest->text[0] = (unsigned char)n;
      if (n) memcpy(dest->text + 1, text, n);
      translateChars((long)n, dest->text + 1, kToFileChars);
      return 1;
    }
    case kDbFieldBoolean:
      dest->boolean = !bNull && (strcmp(text, "True") == 0 || strcmp(text, "true") == 0);
      return 1;
    case kDbFieldInteger:
    case kDbFieldLongInteger:
      dest->integer = bNull ? 0 : (int32_t)strtol(text, nullptr, 10);
      return 1;
    default:
      dbReportEnvError(kDbTypeError);
      return 0;
  }
}

/* ------------------------------------------------------------------------------------------ */
/* Statements                                                                                 */
/* ------------------------------------------------------------------------------------------ */

/* A statement being built: its text and its parameters in the order of their markers. */
struct DbStatementRec {
  std::string zText;
  std::vector<DbParamRec> aParam;
  bool bFailed = false;      /* a name or value was refused; the statement is not sent */
};

/* The first row of the last result, read as text when its rows were counted: counting reads
   the result to its end (a forward cursor; a scrollable one would make the driver write the
   values into the statement's text), so dbGetColumn answers from here. */
struct DbRowCache {
  bool bValid = false;               /* a counted result with at least one row */
  std::vector<std::string> aText;    /* column i + 1 as text, at most 511 bytes */
  std::vector<long> aIndicator;      /* its length, or SQL_NULL_DATA */
};
static DbRowCache gFirstRow;

static void dbFreeStatement(void) {
  gFirstRow = DbRowCache();
  if (gDbStmt) {
    SQLFreeHandle(SQL_HANDLE_STMT, (SQLHANDLE)gDbStmt);
    gDbStmt = nullptr;
  }
}

/* A fresh statement handle in gDbStmt, the previous one freed. */
static bool dbNewStatement(void) {
  dbFreeStatement();
  SQLHANDLE hStmt = SQL_NULL_HANDLE;
  SQLRETURN r = SQLAllocHandle(SQL_HANDLE_STMT, (SQLHANDLE)gDbConn, &hStmt);
  if (!dbOk(r)) {
    dbReportError(r, SQL_HANDLE_DBC, gDbConn);
    return false;
  }
  gDbStmt = hStmt;
  return true;
}

static void dbInternal(const char *zWhat, ConstStringPtr name) {
  char zName[256] = {0};
  if (name) CopyPascalStringToC(name, zName);
  std::string zText = std::string(zWhat) + zName;
  internalMessageC(zText.c_str());
}

/* The catalogue's table of that name, or nil after an internal message. */
static const DbTableDesc *dbNeedTable(ConstStringPtr table) {
  const DbTableDesc *pTable = dbCatalogTable(table);
  if (!pTable) dbInternal("Unknown database table: ", table);
  return pTable;
}

static const DbColumnDesc *dbNeedColumn(const DbTableDesc *table, ConstStringPtr column) {
  const DbColumnDesc *pColumn = dbCatalogColumn(table, column);
  if (!pColumn) dbInternal("Unknown database column: ", column);
  return pColumn;
}

/* Appends the column's name (from the catalogue) to the statement; false when unknown. */
static bool dbAddColumn(DbStatementRec &st, const DbTableDesc *table, ConstStringPtr column) {
  const DbColumnDesc *pColumn = dbNeedColumn(table, column);
  if (!pColumn) {
    st.bFailed = true;
    return false;
  }
  st.zText += pColumn->zName;
  return true;
}

/* Appends the value's marker and keeps its parameter; false when the value cannot be bound. */
static bool dbAddValue(DbStatementRec &st, const DbValue *value, int32_t type) {
  DbParamRec param;
  if (!value || !dbFormatValue(value, type, &param)) {
    st.bFailed = true;
    return false;
  }
  st.zText += param.zMarker;
  st.aParam.push_back(param);
  return true;
}

/* Binds the parameters to gDbStmt (already allocated); the records must outlive execution. */
static bool dbBindParams(std::vector<DbParamRec> &aParam, std::vector<SQLLEN> &aInd,
                         std::vector<SQL_DATE_STRUCT> &aDate, SQLUSMALLINT iFirst) {
  aInd.resize(aParam.size());
  aDate.resize(aParam.size());
  for (size_t i = 0; i < aParam.size(); i++) {
    DbParamRec &p = aParam[i];
    SQLPOINTER pData = nullptr;
    SQLULEN nColumn = 0;
    SQLLEN nBuffer = 0;
    switch (p.eCType) {
      case SQL_C_CHAR:
        pData = p.zText;
        nColumn = p.nLength ? (SQLULEN)p.nLength : 1;
        nBuffer = p.nLength;
        aInd[i] = p.nLength;
        break;
      case SQL_C_DOUBLE:
        pData = &p.real;
        nColumn = 15;
        aInd[i] = 0;
        break;
      case SQL_C_SLONG:
        pData = &p.integer;
        nColumn = 10;
        aInd[i] = 0;
        break;
      case SQL_C_TYPE_DATE:
        aDate[i].year = p.date[0];
        aDate[i].month = (SQLUSMALLINT)p.date[1];
        aDate[i].day = (SQLUSMALLINT)p.date[2];
        pData = &aDate[i];
        nColumn = 10;
        aInd[i] = 0;
        break;
      default:
        return false;
    }
    SQLRETURN r = SQLBindParameter((SQLHSTMT)gDbStmt, (SQLUSMALLINT)(iFirst + i), SQL_PARAM_INPUT,
                                   p.eCType, p.eSqlType, nColumn, 0, pData, nBuffer, &aInd[i]);
    if (!dbOk(r)) {
      dbReportError(r, SQL_HANDLE_STMT, gDbStmt);
      return false;
    }
  }
  return true;
}

/* Sends a built statement: a fresh handle, the text converted to the server's characters,
   the parameters bound, executed. The handle stays for fetching. */
static int dbExecStatement(DbStatementRec &st) {
  if (st.bFailed) return 0;
  if (!gDbConn) {
    dbReportError(SQL_ERROR, SQL_HANDLE_ENV, gDbEnv);
    return 0;
  }
  if (st.zText.size() >= kDbStatementSize) {
    internalMessageC("A database statement is too long.");
    return 0;
  }
  if (!dbNewStatement()) return 0;
  std::vector<char> aText(st.zText.begin(), st.zText.end());
  aText.push_back(0);
  translateChars((long)st.zText.size(), (unsigned char *)aText.data(), kToHostChars);
  std::vector<SQLLEN> aInd;
  std::vector<SQL_DATE_STRUCT> aDate;
  if (!dbBindParams(st.aParam, aInd, aDate, 1)) return 0;
  SQLRETURN r = st.aParam.empty()
                    ? SQLExecDirect((SQLHSTMT)gDbStmt, (SQLCHAR *)aText.data(), SQL_NTS)
                    : (SQLPrepare((SQLHSTMT)gDbStmt, (SQLCHAR *)aText.data(), SQL_NTS) == SQL_ERROR
                           ? SQL_ERROR
                           : SQLExecute((SQLHSTMT)gDbStmt));
  /* An UPDATE or DELETE that matches no row answers "no data": not a failure. */
  if (!dbOk(r) && r != SQL_NO_DATA) {
    dbReportError(r, SQL_HANDLE_STMT, gDbStmt);
    return 0;
  }
  return 1;
}

/* Counts the rows of the current result, every row, keeping the first row's columns. */
static int dbCountRows(long *rowCount) {
  long n = 0;
  SQLSMALLINT nColumns = 0;
  SQLNumResultCols((SQLHSTMT)gDbStmt, &nColumns);
  for (;;) {
    SQLRETURN r = SQLFetch((SQLHSTMT)gDbStmt);
    if (r == SQL_NO_DATA) break;
    if (!dbOk(r)) {
      dbReportError(r, SQL_HANDLE_STMT, gDbStmt);
      gFirstRow = DbRowCache();
      return 0;
    }
    if (n == 0) {
      for (SQLSMALLINT i = 1; i <= nColumns; i++) {
        char zText[kDbColumnTextSize] = {0};
        SQLLEN nInd = 0;
        SQLRETURN rGet = SQLGetData((SQLHSTMT)gDbStmt, (SQLUSMALLINT)i, SQL_C_CHAR, zText,
                                    (SQLLEN)sizeof(zText), &nInd);
        if (!dbOk(rGet)) {
          dbReportError(rGet, SQL_HANDLE_STMT, gDbStmt);
          gFirstRow = DbRowCache();
          return 0;
        }
        gFirstRow.aText.push_back(zText);
        gFirstRow.aIndicator.push_back(nInd == SQL_NULL_DATA ? (long)SQL_NULL_DATA : (long)strlen(zText));
      }
      gFirstRow.bValid = true;
    }
    n++;
  }
  *rowCount = n;
  return 1;
}

static int dbExecStatementFetch(DbStatementRec &st, long *rowCount) {
  *rowCount = 0;
  if (!dbExecStatement(st)) return 0;
  return dbCountRows(rowCount);
}

int dbExec(char *statement) {
  /* The text itself is converted in place, as the caller gave it. */
  if (statement) translateChars((long)strlen(statement), (unsigned char *)statement, kToHostChars);
  if (!gDbConn) {
    dbReportError(SQL_ERROR, SQL_HANDLE_ENV, gDbEnv);
    return 0;
  }
  if (!dbNewStatement()) return 0;
  SQLRETURN r = SQLExecDirect((SQLHSTMT)gDbStmt, (SQLCHAR *)statement, SQL_NTS);
  if (!dbOk(r) && r != SQL_NO_DATA) {
    dbReportError(r, SQL_HANDLE_STMT, gDbStmt);
    return 0;
  }
  return 1;
}

int dbExecFetch(char *statement, long *rowCount) {
  *rowCount = 0;
  if (!dbExec(statement)) return 0;
  return dbCountRows(rowCount);
}

int dbExecRowCount(char *statement, long *rowCount) {
  *rowCount = 0;
  if (!dbExec(statement)) return 0;
  SQLLEN n = 0;
  SQLRETURN r = SQLRowCount((SQLHSTMT)gDbStmt, &n);
  if (!dbOk(r)) {
    dbReportError(r, SQL_HANDLE_STMT, gDbStmt);
    return 0;
  }
  *rowCount = (long)n;
  return 1;
}

/* Transactions go through the connection's own control: the server takes no bare "START".
   The statement of the transaction is released first, so that no open cursor holds it. */
int dbBeginTransaction(void) {
  if (!gDbConn) {
    dbReportError(SQL_ERROR, SQL_HANDLE_ENV, gDbEnv);
    return 0;
  }
  SQLRETURN r = SQLSetConnectAttr((SQLHDBC)gDbConn, SQL_ATTR_AUTOCOMMIT,
                                  (SQLPOINTER)SQL_AUTOCOMMIT_OFF, 0);
  if (!dbOk(r)) {
    dbReportError(r, SQL_HANDLE_DBC, gDbConn);
    return 0;
  }
  return 1;
}

static int dbEndTransaction(SQLSMALLINT completion) {
  if (!gDbConn) {
    dbReportError(SQL_ERROR, SQL_HANDLE_ENV, gDbEnv);
    return 0;
  }
  dbFreeStatement();
  SQLRETURN r = SQLEndTran(SQL_HANDLE_DBC, (SQLHANDLE)gDbConn, completion);
  int ok = 1;
  if (!dbOk(r)) {
    dbReportError(r, SQL_HANDLE_DBC, gDbConn);
    ok = 0;
  }
  /* Back to automatic commit whatever happened, so later statements stand by themselves. */
  SQLSetConnectAttr((SQLHDBC)gDbConn, SQL_ATTR_AUTOCOMMIT, (SQLPOINTER)SQL_AUTOCOMMIT_ON, 0);
  return ok;
}

int dbCommit(void) { return dbEndTransaction(SQL_COMMIT); }
int dbRollback(void) { return dbEndTransaction(SQL_ROLLBACK); }

int dbCleanupSession(void) {
  char zText[] = "SELECT {fn SQL_Cleanup() AS NUMERIC} FROM Preferences";
  return dbExec(zText);
}

/* ------------------------------------------------------------------------------------------ */
/* Connection                                                                                 */
/* ------------------------------------------------------------------------------------------ */

static void dbReleaseHandles(void) {
  dbFreeStatement();
  if (gDbConn) {
    SQLFreeHandle(SQL_HANDLE_DBC, (SQLHANDLE)gDbConn);
    gDbConn = nullptr;
  }
  if (gDbEnv) {
    SQLFreeHandle(SQL_HANDLE_ENV, (SQLHANDLE)gDbEnv);
    gDbEnv = nullptr;
  }
}

/* One try at connecting with this run's login; *rejected tells a refused login from other
   failures, which end the attempt. */
static int dbConnectOnce(int32_t *connected, bool *rejected) {
  *rejected = false;
  if (!dbEnsureLogin(kDbLoginOdbc)) return 0;
  if (gDbEnv || gDbConn) {    /* a connection left open: let it go before making the next */
    if (gDbConn) SQLDisconnect((SQLHDBC)gDbConn);
    dbReleaseHandles();
  }
  SQLHANDLE hEnv = SQL_NULL_HANDLE;
  SQLRETURN r = SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &hEnv);
  gDbLastResult = r;
  if (!dbOk(r)) {
    dbReportError(r, SQL_HANDLE_ENV, nullptr);
    return 0;
  }
  gDbEnv = hEnv;
  r = SQLSetEnvAttr(hEnv, SQL_ATTR_ODBC_VERSION, (SQLPOINTER)SQL_OV_ODBC3, 0);
  gDbLastResult = r;
  if (!dbOk(r)) {
    dbReportEnvError(r);
    dbReleaseHandles();
    return 0;
  }
  SQLHANDLE hConn = SQL_NULL_HANDLE;
  r = SQLAllocHandle(SQL_HANDLE_DBC, hEnv, &hConn);
  gDbLastResult = r;
  if (!dbOk(r)) {
    dbReportEnvError(r);
    dbReleaseHandles();
    return 0;
  }
  gDbConn = hConn;
  r = SQLSetConnectAttr(hConn, SQL_ATTR_LOGIN_TIMEOUT, (SQLPOINTER)(SQLULEN)kDbLoginTimeout, 0);
  gDbLastResult = r;
  if (!dbOk(r)) {
    dbReportEnvError(r);
    dbReleaseHandles();
    return 0;
  }
  /* The names and the password go in the server's character set, each with its length. */
  char zSource[kDbLoginFieldSize], zUser[kDbLoginFieldSize], zPassword[kDbLoginFieldSize];
  strcpy(zSource, gDbLogin.zDataSource);
  strcpy(zUser, gDbLogin.zOdbcUser);
  strcpy(zPassword, gDbLogin.zOdbcPassword);
  translateChars((long)strlen(zUser), (unsigned char *)zUser, kToHostChars);
  translateChars((long)strlen(zPassword), (unsigned char *)zPassword, kToHostChars);
  r = SQLConnect(hConn, (SQLCHAR *)zSource, (SQLSMALLINT)strlen(zSource), (SQLCHAR *)zUser,
                 (SQLSMALLINT)strlen(zUser), (SQLCHAR *)zPassword, (SQLSMALLINT)strlen(zPassword));
  dbWipe(zPassword, sizeof(zPassword));
  gDbLastResult = r;
  if (!dbOk(r)) {
    *rejected = dbShowDiagnostics(SQL_HANDLE_DBC, hConn) == kDbCauseLogin;
    dbReleaseHandles();
    return 0;
  }
  *connected = 1;
  return 1;
}

int dbConnect(int32_t *connected) {
  /* A refused password is forgotten and never stored; the login dialog then asks again, with
     the names kept, until the server accepts a login or the user cancels. */
  for (;;) {
    bool bRejected = false;
    if (dbConnectOnce(connected, &bRejected)) {
      dbLoginAccepted();
      return 1;
    }
    if (!bRejected) return 0;
    dbLoginRejected(kDbLoginOdbc);
  }
}

int dbDisconnect(int32_t *connected) {
  if (*connected) dbCleanupSession();
  dbFreeStatement();
  if (gDbConn) SQLDisconnect((SQLHDBC)gDbConn);
  dbReleaseHandles();
  *connected = 0;
  return 1;
}

/* ------------------------------------------------------------------------------------------ */
/* Builders                                                                                   */
/* ------------------------------------------------------------------------------------------ */

int dbDescribeTable(int32_t *, ConstStringPtr table, long, const Str255 *, int32_t *tableNumber,
                    int32_t *fieldNumbers, int32_t *fieldTypes) {
  const DbTableDesc *pTable = dbCatalogTable(table);
  if (!pTable) return 0;
  *tableNumber = pTable->iNumber;
  for (int32_t i = 0; i < pTable->nColumn; i++) {
    if (fieldNumbers) fieldNumbers[i] = pTable->aColumn[i].iField;
    if (fieldTypes) fieldTypes[i] = pTable->aColumn[i].eType;
  }
  return 1;
}

/* "INSERT INTO table (c1, c2) VALUES (?, ?)" */
static void dbBuildInsert(DbStatementRec &st, const DbTableDesc *pTable, const int32_t *types,
                          const Str255 *columns, const DbValue *values, long count) {
  st.zText = std::string("INSERT INTO ") + pTable->zName + " (";
  for (long i = 0; i < count && !st.bFailed; i++) {
    if (i) st.zText += ", ";
    dbAddColumn(st, pTable, columns[i]);
  }
  st.zText += ") VALUES (";
  for (long i = 0; i < count && !st.bFailed; i++) {
    if (i) st.zText += ", ";
    dbAddValue(st, &values[i], types[i]);
  }
  st.zText += ")";
}

int dbInsertValue(int32_t *, int32_t, int32_t, int32_t type, ConstStringPtr table,
                  ConstStringPtr column, const DbValue *value) {
  const DbTableDesc *pTable = dbNeedTable(table);
  if (!pTable) return 0;
  DbStatementRec st;
  Str255 aColumn[1];
  memcpy(aColumn[0], column, (size_t)column[0] + 1);
  dbBuildInsert(st, pTable, &type, aColumn, value, 1);
  return dbExecStatement(st);
}

int dbInsertRow(int32_t *, int32_t, const int32_t *, const int32_t *types, ConstStringPtr table,
                const Str255 *columns, const DbValue *values, long count) {
  const DbTableDesc *pTable = dbNeedTable(table);
  if (!pTable || count < 1) return 0;
  DbStatementRec st;
  dbBuildInsert(st, pTable, types, columns, values, count);
  return dbExecStatement(st);
}

/* " WHERE key = ?" or "key = ?" appended. */
static void dbAddKeyCondition(DbStatementRec &st, const DbTableDesc *pTable,
                              ConstStringPtr keyColumn, int32_t keyType, const DbValue *keyValue) {
  if (!dbAddColumn(st, pTable, keyColumn)) return;
  st.zText += " = ";
  dbAddValue(st, keyValue, keyType);
}

int dbUpdateRow(int32_t *, int32_t, const int32_t *, const int32_t *types, ConstStringPtr table,
                const Str255 *columns, const DbValue *values, long count, ConstStringPtr keyColumn,
                int32_t keyType, const DbValue *keyValue) {
  const DbTableDesc *pTable = dbNeedTable(table);
  if (!pTable || count < 1) return 0;
  DbStatementRec st;
  st.zText = std::string("UPDATE ") + pTable->zName + " SET ";
  for (long i = 0; i < count && !st.bFailed; i++) {
    if (i) st.zText += ", ";
    if (dbAddColumn(st, pTable, columns[i])) {
      st.zText += "=";
      dbAddValue(st, &values[i], types[i]);
    }
  }
  st.zText += " WHERE ";
  dbAddKeyCondition(st, pTable, keyColumn, keyType, keyValue);
  gDbInUpdate = 1;
  int ok = dbExecStatement(st);
  gDbInUpdate = 0;
  return ok;
}

int dbDeleteWhere(int32_t *, ConstStringPtr table, ConstStringPtr keyColumn, int32_t keyType,
                  const DbValue *keyValue) {
  const DbTableDesc *pTable = dbNeedTable(table);
  if (!pTable) return 0;
  DbStatementRec st;
  st.zText = std::string("DELETE FROM ") + pTable->zName + " WHERE ";
  dbAddKeyCondition(st, pTable, keyColumn, keyType, keyValue);
  gDbInUpdate = 1;
  int ok = dbExecStatement(st);
  gDbInUpdate = 0;
  return ok;
}

int dbSelectByKey(int32_t *, int32_t, const int32_t *, int32_t keyType, ConstStringPtr table,
                  ConstStringPtr keyColumn, const DbValue *keyValue, long *rowCount) {
  *rowCount = 0;
  const DbTableDesc *pTable = dbNeedTable(table);
  if (!pTable) return 0;
  DbStatementRec st;
  st.zText = std::string("SELECT * FROM ") + pTable->zName + " WHERE ";
  if (dbAddColumn(st, pTable, keyColumn)) {
    st.zText += "=";
    dbAddValue(st, keyValue, keyType);
  }
  return dbExecStatementFetch(st, rowCount);
}

int dbSelectWhere(int32_t *, int32_t, const int32_t *, const int32_t *types, ConstStringPtr table,
                  const Str255 *columns, const DbValue *values, long count, int all,
                  long *rowCount) {
  *rowCount = 0;
  const DbTableDesc *pTable = dbNeedTable(table);
  if (!pTable || count < 1) return 0;
  DbStatementRec st;
  st.zText = std::string("SELECT * FROM ") + pTable->zName + " WHERE ";
  for (long i = 0; i < count && !st.bFailed; i++) {
    if (i) st.zText += all ? " AND " : " OR ";
    if (count > 1) st.zText += "(";
    if (dbAddColumn(st, pTable, columns[i])) {
      st.zText += "=";
      dbAddValue(st, &values[i], types[i]);
    }
    if (count > 1) st.zText += ")";
  }
  return dbExecStatementFetch(st, rowCount);
}

int dbGetColumn(int32_t *, int32_t, long columnNumber, int32_t type, DbValue *dest) {
  if (!gDbStmt) return 0;
  if (gFirstRow.bValid) {
    if (columnNumber < 1 || columnNumber > (long)gFirstRow.aText.size()) {
      internalMessageC("A database column was asked for beyond the result's columns.");
      return 0;
    }
    size_t i = (size_t)columnNumber - 1;
    return dbParseValue(gFirstRow.aText[i].c_str(), gFirstRow.aIndicator[i], type, dest);
  }
  char zText[kDbColumnTextSize] = {0};
  SQLLEN nInd = 0;
  SQLRETURN r = SQLGetData((SQLHSTMT)gDbStmt, (SQLUSMALLINT)columnNumber, SQL_C_CHAR, zText,
                           (SQLLEN)sizeof(zText), &nInd);
  if (!dbOk(r)) {
    dbReportError(r, SQL_HANDLE_STMT, gDbStmt);
    return 0;
  }
  return dbParseValue(zText, (long)nInd, type, dest);
}

int dbSelectByColumnKey(int32_t *connected, ConstStringPtr table, ConstStringPtr keyColumn,
                        int32_t keyType, long columnNumber, DbValue *keyOut, long *rowCount) {
  *rowCount = 0;
  if (keyType != kDbFieldInteger && keyType != kDbFieldLongInteger) {
    dbReportEnvError(kDbTypeError);
    return 0;
  }
  if (!dbGetColumn(connected, 0, columnNumber, keyType, keyOut)) return 0;
  return dbSelectByKey(connected, 0, nullptr, keyType, table, keyColumn, keyOut, rowCount);
}

/* ------------------------------------------------------------------------------------------ */
/* Pictures                                                                                   */
/* ------------------------------------------------------------------------------------------ */

/* Sends the bytes of the data-at-execution parameter when the driver asks for them. */
static SQLRETURN dbSendPictureData(const unsigned char *pBytes, long nBytes) {
  SQLPOINTER pToken = nullptr;
  SQLRETURN r = SQLParamData((SQLHSTMT)gDbStmt, &pToken);
  while (r == SQL_NEED_DATA) {
    for (long iOffset = 0; iOffset < nBytes; iOffset += kDbPutDataPiece) {
      long nPiece = nBytes - iOffset < (long)kDbPutDataPiece ? nBytes - iOffset : (long)kDbPutDataPiece;
      SQLRETURN rPut = SQLPutData((SQLHSTMT)gDbStmt, (SQLPOINTER)(pBytes + iOffset), nPiece);
      if (!dbOk(rPut)) return rPut;
    }
    r = SQLParamData((SQLHSTMT)gDbStmt, &pToken);
  }
  return r;
}

int dbUpdatePicture(int32_t *, int32_t, const int32_t *, const int32_t *, ConstStringPtr table,
                    ConstStringPtr pictureColumn, const void *picture, long pictureLength,
                    ConstStringPtr keyColumn, int32_t keyType, const DbValue *keyValue,
                    int markerFlag) {
  const DbTableDesc *pTable = dbNeedTable(table);
  if (!pTable || !picture || pictureLength <= 0) return 0;
  DbStatementRec st;
  st.zText = std::string("UPDATE ") + pTable->zName + " SET ";
  dbAddColumn(st, pTable, pictureColumn);
  st.zText += "=? WHERE ";
  DbStatementRec cond;
  dbAddKeyCondition(cond, pTable, keyColumn, keyType, keyValue);
  if (st.bFailed || cond.bFailed) return 0;
  st.zText += cond.zText;

  gDbInUpdate = 1;
  int ok = 0;
  if (gDbConn && dbNewStatement()) {
    std::vector<char> aText(st.zText.begin(), st.zText.end());
    aText.push_back(0);
    translateChars((long)st.zText.size(), (unsigned char *)aText.data(), kToHostChars);
    SQLLEN nAtExec = SQL_DATA_AT_EXEC;
    SQLRETURN r = SQLBindParameter((SQLHSTMT)gDbStmt, 1, SQL_PARAM_INPUT, SQL_C_BINARY,
                                   SQL_LONGVARBINARY, (SQLULEN)pictureLength, 0, (SQLPOINTER)1,
                                   (SQLLEN)pictureLength, &nAtExec);
    std::vector<SQLLEN> aInd;
    std::vector<SQL_DATE_STRUCT> aDate;
    if (dbOk(r) && dbBindParams(cond.aParam, aInd, aDate, 2)) {
      r = SQLPrepare((SQLHSTMT)gDbStmt, (SQLCHAR *)aText.data(), SQL_NTS);
      if (dbOk(r)) r = SQLExecute((SQLHSTMT)gDbStmt);
      if (r == SQL_NEED_DATA) r = dbSendPictureData((const unsigned char *)picture, pictureLength);
      if (dbOk(r) || r == SQL_NO_DATA) {
        ok = 1;
      } else {
        dbReportError(r, SQL_HANDLE_STMT, gDbStmt);
      }
    } else if (!dbOk(r)) {
      dbReportError(r, SQL_HANDLE_STMT, gDbStmt);
    }
  } else if (!gDbConn) {
    dbReportError(SQL_ERROR, SQL_HANDLE_ENV, gDbEnv);
  }
  gDbInUpdate = 0;
  if (!ok) return 0;

  /* The server tidies the stored picture: its result is this call's result. */
  const char *zFunction = markerFlag ? "SQL_CleanupMarkerPict" : "SQL_CleanupDesignPict";
  const DbColumnDesc *pKey = dbCatalogColumn(pTable, keyColumn);
  DbStatementRec clean;
  clean.zText = std::string("SELECT ") + pKey->zName + ", {fn " + zFunction + "(" + pKey->zName +
                ") AS NUMERIC} FROM " + pTable->zName + " WHERE ";
  dbAddKeyCondition(clean, pTable, keyColumn, keyType, keyValue);
  return dbExecStatement(clean);
}
