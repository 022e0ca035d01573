// The database client's test rig: a real PostgreSQL server and a real HTTPS server, both on this
// machine only, started once per test program (by a GoogleTest environment in this folder's
// tests, at first use elsewhere) and stopped at its end.
//
// PostgreSQL: initdb and pg_ctl of the installed server package (found through the package's
// file list, as Debian keeps them off PATH in a versioned folder), run in a temporary folder,
// as the unprivileged user "nobody" when the tests run as root (initdb refuses root). The server
// listens on a Unix socket in that folder only, takes scram passwords, logs every statement
// (log_statement = all) so that tests read what it received, and stores text as WIN1251, the
// character set the client sends. The role, the database "quiravel" with its tables, functions
// and rows, and the data source "Quiravel" of a temporary odbc.ini (ODBCSYSINI, ODBCINI) are
// made by scripts/db-setup.sh, the set-up users run; the rig then makes each clean-up function
// record its call in the table cleanup_calls, and adds the data source "QuiravelSilent" (a
// loopback TCP listener that never answers). Passwords are made at random at start.
//
// HTTPS: a throwaway certificate authority and a server certificate for 127.0.0.1 made with the
// openssl command at start, and a second authority that signed nothing the server uses.
//
// Shared with the database export tests and the marker's database tests.
#ifndef VESTAMO_STORAGE_DATABASE_TESTS_DBTESTRIG_H
#define VESTAMO_STORAGE_DATABASE_TESTS_DBTESTRIG_H

#include <string>
#include <vector>

struct DbRig {
  std::string zRoot;           // the temporary folder
  std::string zSocketDir;      // where the server's socket is
  std::string zLogPath;        // the server's statement log
  std::string zOdbcPassword;   // the password of the ODBC user Kavri
  std::string zAdminPassword;  // the server's superuser's
  int iSilentPort = 0;         // the loopback listener that never answers
  std::string zCaFile;         // the authority that signed the HTTPS server's certificate
  std::string zOtherCaFile;    // an authority that signed nothing used here
  std::string zCertFile, zKeyFile;  // the HTTPS server's certificate and key
  std::string zError;          // why the rig could not start, "" when it did
};

// The rig of this test program, started at the first call and stopped by dbRigStop or at exit.
const DbRig &dbRig();
void dbRigStop();

// The statement log from byte offset on; offset moves to its end.
std::string dbRigLogSince(size_t &offset);
// The current end of the statement log.
size_t dbRigLogEnd();
// The statements the server executed in the log text, in order, each as "statement" or
// "statement | parameters".
std::vector<std::string> dbRigExecuted(const std::string &log);
// A request body as UTF-8, converted from the charset its Content-Type names (unchanged when it
// names none); throws when the charset is unknown or the body is not in it.
std::string dbRigBodyAsUtf8(const std::string &contentType, const std::string &body);
// Runs SQL through psql as the server's superuser in database quiravel; its output (unaligned,
// tuples only), or "" with *ok false on failure.
std::string dbRigSql(const std::string &sql, bool *ok = nullptr);
// Writes the login file (application-data folder of the rig) with the given passwords and
// data source, and makes the client forget the login of this run.
void dbRigWriteLogin(const std::string &odbcPassword, const std::string &restPassword,
                     const std::string &dataSource = "Quiravel");

#endif
