// The database client's test rig (see dbtestrig.h).
#include "dbtestrig.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <iconv.h>
#include <ftw.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "storage/database/dbcatalog.h"
#include "storage/database/dblogin.h"

// Builds a throwaway PostgreSQL server, its ODBC settings, a listener that stays silent and a set
// of certificates, and takes them down again. dbRig runs rigStart once and keeps the outcome in
// gRig.zError; the helpers share paths and passwords through gRig, so rigStart fills those in
// before it calls what reads them. Outside commands go through runProgram, whose exit status
// decides success and whose output file supplies most of the error texts. The dbRig functions at
// the end read the server's log or run SQL through psql. Stopping works after a partial start too,
// and ends the server before its folder is removed.
extern char **environ;

namespace {

DbRig gRig;
// -1 while no listener is open; rigStop puts it back to -1 so that a second stop cannot close a
// descriptor number that has since been reused.
int gSilentFd = -1;
std::string gBinDir;        // the server package's bin folder
bool gServerStarted = false;

// A file that cannot be opened gives "", just like an empty one.
std::string readAll(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The mode counts only when the file is created; an existing file is emptied and keeps its
// permissions. A short write counts as failure, and so does a failing close, which runs in either
// case.
bool writeAll(const std::string &path, const std::string &text, mode_t mode = 0600) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) return false;
  bool ok = write(fd, text.data(), text.size()) == (ssize_t)text.size();
  return close(fd) == 0 && ok;
}

std::string randomWord(size_t n) {
  static const char kLetters[] = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  std::random_device rd;
  std::string z;
  // sizeof counts the closing null, so the - 1 keeps it out of reach: 57 characters, indexes 0 to
  // 56.
  for (size_t i = 0; i < n; i++) z += kLetters[rd() % (sizeof(kLetters) - 1)];
  return z;
}

// The first line of the installed packages' file lists (names matching prefix) that ends with
// suffix: how the rig finds programs Debian keeps off PATH, whatever their version folder.
std::string findInPackageLists(const char *prefix, const char *suffix) {
  DIR *d = opendir("/var/lib/dpkg/info");
  if (!d) return "";
  std::string found;
  size_t nPrefix = strlen(prefix), nSuffix = strlen(suffix);
  while (dirent *e = readdir(d)) {
    std::string name = e->d_name;
    // The length test comes before size() - 5, which would wrap round for a shorter name and make
    // compare throw.
    if (name.compare(0, nPrefix, prefix) != 0 || name.size() < 5 ||
        name.compare(name.size() - 5, 5, ".list") != 0)
      continue;
    std::ifstream in("/var/lib/dpkg/info/" + name);
    std::string line;
    while (std::getline(in, line)) {
      // A list may name a file that is not on the disk, so a line counts only when the file can be
      // read.
      if (line.size() >= nSuffix && line.compare(line.size() - nSuffix, nSuffix, suffix) == 0 &&
          access(line.c_str(), R_OK) == 0) {
        // readdir gives the lists in no set order, so all of them are read and the greatest path
        // as text wins: /usr/lib/postgresql/16/bin/initdb replaces the one under 15.
        if (found.empty() || line > found) found = line;  // the newest version folder
      }
    }
  }
  closedir(d);
  return found;
}

// Runs a program and waits for it; its output goes to the file outPath. As the server user
// (nobody) when asked and running as root. The exit status, -1 when it could not run.
int runProgram(const std::vector<std::string> &args, bool asServerUser, const std::string &outPath,
               const std::vector<std::string> &extraEnv = {}) {
  // argv and envp hold pointers into the strings of args and env, which must stay unchanged until
  // execve. Both arrays are finished before the fork, so that the child has only system calls left
  // to make.
  std::vector<char *> argv;
  for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> env;
  for (char **p = environ; *p; p++) env.push_back(*p);
  for (const std::string &e : extraEnv) env.push_back(e);
  std::vector<char *> envp;
  for (const std::string &e : env) envp.push_back(const_cast<char *>(e.c_str()));
  envp.push_back(nullptr);
  uid_t uid = 0;
  gid_t gid = 0;
  // Only root can change user. For anyone else the program runs as the caller, even when the
  // server user was asked for.
  bool bSwitch = asServerUser && geteuid() == 0;
  if (bSwitch) {
    passwd *pw = getpwnam("nobody");
    if (!pw) return -1;
    uid = pw->pw_uid;
    gid = pw->pw_gid;
  }
  // Appending lets several runs share one log, as the openssl steps and the start and stop of
  // pg_ctl do. The descriptor itself closes at execve, while the copies on 1 and 2 stay open.
  int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (out < 0) return -1;
  if (bSwitch) fchown(out, uid, gid);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out, 1);
    dup2(out, 2);
    int devnull = open("/dev/null", O_RDONLY);
    if (devnull >= 0) dup2(devnull, 0);
    // The order matters: once setuid has given up root, setgroups and setgid would fail. If any of
    // them fails the child leaves with 126 rather than run the program as root.
    if (bSwitch && (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0)) _exit(126);
    execve(argv[0], argv.data(), envp.data());
    // Reached only when execve fails. _exit skips the exit handlers, dbRigStop among them, which
    // would otherwise stop the parent's server from the child.
    _exit(127);
  }
  close(out);
  if (pid < 0) return -1;
  int status = 0;
  // A signal may interrupt the wait, which is then taken up again; other errors give -1, as does a
  // program ended by a signal.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The nftw callback. remove deletes a file or an empty folder, so it relies on FTW_DEPTH handing
// over a folder after its contents; a non-zero result ends the walk.
int removeEntry(const char *path, const struct stat *, int, struct FTW *) { return remove(path); }

// Hands a path to the server user, so that the server can write where the rig made it.
void giveToServerUser(const std::string &path) {
  if (geteuid() != 0) return;
  if (passwd *pw = getpwnam("nobody")) chown(path.c_str(), pw->pw_uid, pw->pw_gid);
}

// What the rig adds to the set-up script's schema: each clean-up function records its call in
// cleanup_calls (so that tests see which the clients called) and then does the script's work.
std::string instrumentationSql() {
  // After SET ROLE the table belongs to Kavri, the user the clients log in as. The unquoted
  // function names fold to lower case in the server, but the text put into cleanup_calls keeps its
  // capitals, so tests must look for 'SQL_Cleanup' as written. The function without a parameter
  // records a NULL key.
  return "SET ROLE \"Kavri\";\n"
         "CREATE TABLE cleanup_calls (fn text, key integer);\n"
         "CREATE OR REPLACE FUNCTION SQL_Cleanup() RETURNS numeric LANGUAGE plpgsql AS $$\n"
         "BEGIN INSERT INTO cleanup_calls VALUES ('SQL_Cleanup', NULL);\n"
         " PERFORM vestamo_drop_orphan_pictures(); RETURN 1; END $$;\n"
         "CREATE OR REPLACE FUNCTION SQL_CleanupDesignPict(k integer) RETURNS numeric LANGUAGE plpgsql AS $$\n"
         "BEGIN INSERT INTO cleanup_calls VALUES ('SQL_CleanupDesignPict', k);\n"
         " PERFORM vestamo_drop_orphan_pictures(); RETURN 1; END $$;\n"
         "CREATE OR REPLACE FUNCTION SQL_CleanupMarkerPict(k integer) RETURNS numeric LANGUAGE plpgsql AS $$\n"
         "BEGIN INSERT INTO cleanup_calls VALUES ('SQL_CleanupMarkerPict', k);\n"
         " PERFORM vestamo_drop_orphan_pictures(); RETURN 1; END $$;\n";
}

// Runs the SQL as a file, under fixed names in the rig's folder, so calls must not overlap.
// ON_ERROR_STOP makes psql leave with a non-zero status at the first failing statement, and the
// output then holds its error message. The SQL and the output are WIN1251 bytes.
bool runPsql(const std::string &database, const std::string &sql, std::string *output) {
  std::string file = gRig.zRoot + "/psql-in.sql";
  std::string out = gRig.zRoot + "/psql-out.txt";
  // runProgram appends, so the output of an earlier call must go first or it would be returned
  // again.
  unlink(out.c_str());
  if (!writeAll(file, sql)) return false;
  int rc = runProgram({gBinDir + "/psql", "-X", "-q", "-A", "-t", "-v", "ON_ERROR_STOP=1", "-h",
                       gRig.zSocketDir, "-U", "vestamo_admin", "-d", database, "-f", file},
                      false, out, {"PGPASSWORD=" + gRig.zAdminPassword, "PGCLIENTENCODING=WIN1251"});
  if (output) *output = readAll(out);
  unlink(file.c_str());
  return rc == 0;
}

// Makes two self-signed authorities, then a server key and request, and signs the request with the
// first authority. The paths go into gRig only when every step has succeeded.
bool makeCertificates() {
  const std::string &r = gRig.zRoot;
  std::string openssl = "/usr/bin/openssl";
  std::string log = r + "/openssl.log";
  std::string ext = r + "/server.ext";
  // Clients that connect to an IP address look for it in subjectAltName, not in the common name.
  // The signing step takes its extensions from this file through -extfile.
  if (!writeAll(ext, "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n")) return false;
  // -nodes leaves the key without a passphrase; a prompt could not be answered, as runProgram
  // gives its programs /dev/null as input.
  auto ca = [&](const std::string &name) {
    return runProgram({openssl, "req", "-x509", "-newkey", "ec", "-pkeyopt",
                       "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", r + "/" + name + ".key",
                       "-out", r + "/" + name + ".pem", "-days", "2", "-subj", "/CN=Vestamo test " + name},
                      false, log) == 0;
  };
  if (!ca("ca") || !ca("otherca")) return false;
  if (runProgram({openssl, "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                  "-nodes", "-keyout", r + "/server.key", "-out", r + "/server.csr", "-subj",
                  "/CN=127.0.0.1"},
                 false, log) != 0)
    return false;
  if (runProgram({openssl, "x509", "-req", "-in", r + "/server.csr", "-CA", r + "/ca.pem", "-CAkey",
                  r + "/ca.key", "-CAcreateserial", "-out", r + "/server.pem", "-days", "2",
                  "-extfile", ext},
                 false, log) != 0)
    return false;
  gRig.zCaFile = r + "/ca.pem";
  gRig.zOtherCaFile = r + "/otherca.pem";
  gRig.zCertFile = r + "/server.pem";
  gRig.zKeyFile = r + "/server.key";
  return true;
}

// The port stays 0 in the zeroed address, so the system picks a free one and getsockname reads it
// back. Nothing calls accept: the system completes the connection from the backlog, and the client
// then waits for an answer.
bool openSilentListener() {
  gSilentFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (gSilentFd < 0) return false;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t n = sizeof(a);
  if (bind(gSilentFd, (sockaddr *)&a, sizeof(a)) != 0 || listen(gSilentFd, 4) != 0 ||
      getsockname(gSilentFd, (sockaddr *)&a, &n) != 0)
    return false;
  gRig.iSilentPort = ntohs(a.sin_port);
  return true;
}

// Undoes only what was made, so it may run after a failed start and more than once. The server
// stops first because its data lies in the folder removed last; fast mode ends open sessions
// instead of waiting for them. FTW_PHYS keeps the walk from following links out of the folder.
void rigStop(void) {
  if (gServerStarted) {
    runProgram({gBinDir + "/pg_ctl", "-D", gRig.zRoot + "/data", "-m", "fast", "-w", "-t", "60",
                "stop"},
               true, gRig.zRoot + "/pg_ctl.log");
    gServerStarted = false;
  }
  if (gSilentFd >= 0) close(gSilentFd);
  gSilentFd = -1;
  if (!gRig.zRoot.empty() && !getenv("VESTAMO_KEEP_DB_RIG"))
    nftw(gRig.zRoot.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

// Returns "" or the reason for the failure, and then leaves what it has made so far for rigStop.
std::string rigStart() {
  // mkdtemp writes the folder's name over the X's, so this must be an array and not a pointer to a
  // literal.
  char tmpl[] = "/tmp/vestamo-dbrig-XXXXXX";
  if (!mkdtemp(tmpl)) return "no temporary folder";
  gRig.zRoot = tmpl;
  gRig.zSocketDir = gRig.zRoot;
  gRig.zLogPath = gRig.zRoot + "/server.log";
  // mkdtemp lets only the owner in, so under root the server user could not reach its data, log or
  // socket without this.
  giveToServerUser(gRig.zRoot);
  std::string home = gRig.zRoot + "/home";
  mkdir(home.c_str(), 0700);
  setenv("XDG_DATA_HOME", home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);

  std::string initdb = findInPackageLists("postgresql-", "/bin/initdb");
  if (initdb.empty()) return "the PostgreSQL server package is not installed (initdb not found)";
  // Takes the 7 characters of "/initdb" off: /usr/lib/postgresql/16/bin/initdb leaves
  // /usr/lib/postgresql/16/bin.
  gBinDir = initdb.substr(0, initdb.size() - strlen("/initdb"));
  std::string driver = findInPackageLists("odbc-postgresql", "/psqlodbca.so");
  if (driver.empty()) return "psqlODBC is not installed (psqlodbca.so not found)";

  gRig.zAdminPassword = randomWord(24);
  gRig.zOdbcPassword = randomWord(10);
  std::string pwfile = gRig.zRoot + "/adminpw";
  if (!writeAll(pwfile, gRig.zAdminPassword + "\n")) return "cannot write the password file";
  // The file is readable by its owner only, and initdb reads it as the server user.
  giveToServerUser(pwfile);
  std::string initLog = gRig.zRoot + "/initdb.log";
  if (runProgram({initdb, "-D", gRig.zRoot + "/data", "-U", "vestamo_admin", "--pwfile=" + pwfile,
                  "-A", "scram-sha-256", "-E", "WIN1251", "--locale=C", "--no-sync",
                  "--no-instructions"},
                 true, initLog) != 0)
    return "initdb failed: " + readAll(initLog);
  unlink(pwfile.c_str());
  std::string conf = gRig.zRoot + "/data/postgresql.conf";
  // The last setting of a name wins in this file, so appending overrides what initdb wrote. The
  // temporary stream closes at the end of the statement, before pg_ctl starts the server.
  std::ofstream(conf, std::ios::app)
      << "listen_addresses = ''\n"
      << "unix_socket_directories = '" << gRig.zSocketDir << "'\n"
      << "log_statement = 'all'\nlog_connections = on\n"
      << "fsync = off\nsynchronous_commit = off\nfull_page_writes = off\n"
      << "password_encryption = 'scram-sha-256'\n";
  // pg_ctl -w polls for the server's socket itself, bounded by -t.
  if (runProgram({gBinDir + "/pg_ctl", "-D", gRig.zRoot + "/data", "-l", gRig.zLogPath, "-w",
                  "-t", "60", "start"},
                 true, gRig.zRoot + "/pg_ctl.log") != 0)
    return "the server did not start: " + readAll(gRig.zRoot + "/pg_ctl.log") + readAll(gRig.zLogPath);
  // Set before the socket is checked, so that a failure there still stops the running server.
  gServerStarted = true;
  struct stat st;
  if (stat((gRig.zSocketDir + "/.s.PGSQL.5432").c_str(), &st) != 0 || !S_ISSOCK(st.st_mode))
    return "the server's socket is missing";

  // The role, the database, the schema and the data source come from the set-up script users
  // run, so that the tests cannot drift from it.
  std::string odbcini = gRig.zRoot + "/odbc.ini";
  std::string setupLog = gRig.zRoot + "/db-setup.log";
  if (runProgram({"/bin/bash", std::string(VESTAMO_SOURCE_DIR) + "/scripts/db-setup.sh",
                  "--odbc-ini", odbcini},
                 false, setupLog,
                 {"PGHOST=" + gRig.zSocketDir, "PGPORT=5432", "PGUSER=vestamo_admin",
                  "PGPASSWORD=" + gRig.zAdminPassword, "PSQL=" + gBinDir + "/psql",
                  "VESTAMO_DB_PASSWORD=" + gRig.zOdbcPassword}) != 0)
    return "the set-up script failed: " + readAll(setupLog);
  std::string out;
  // Needs the database and the role that the script has just made.
  if (!runPsql("quiravel", instrumentationSql(), &out)) return "cannot instrument the schema: " + out;

  if (!openSilentListener()) return "cannot open the silent listener";
  std::string silent = "\n[QuiravelSilent]\nDriver=" + driver +
                       "\nDatabase=quiravel\nUseServerSidePrepare=1\nByteaAsLongVarBinary=1\n"
                       "ConnSettings=set client_encoding to 'WIN1251'\nServername=127.0.0.1\nPort=" +
                       std::to_string(gRig.iSilentPort) + "\n";
  // writeAll empties the file, so the script's own entries are read first and written back with
  // the new one behind them.
  if (!writeAll(odbcini, readAll(odbcini) + silent, 0644)) return "cannot write the ODBC settings";
  setenv("ODBCSYSINI", gRig.zRoot.c_str(), 1);
  setenv("ODBCINI", odbcini.c_str(), 1);

  if (!makeCertificates()) return "openssl could not make the certificates: " + readAll(gRig.zRoot + "/openssl.log");
  return "";
}

}  // namespace

const DbRig &dbRig() {
  static bool bStarted = false;
  if (!bStarted) {
    // Set before the start, so that a failed start is not tried again: later calls return the same
    // zError, which callers must look at. The exit handler is registered after a failure too, to
    // clear what was left.
    bStarted = true;
    gRig.zError = rigStart();
    if (!gRig.zError.empty()) std::fprintf(stderr, "database test rig: %s\n", gRig.zError.c_str());
    atexit(dbRigStop);
  }
  return gRig;
}

void dbRigStop() {
  rigStop();
  // The stop at exit may follow one from the test environment; with the path empty it removes
  // nothing.
  gRig.zRoot.clear();
}

size_t dbRigLogEnd() { return readAll(gRig.zLogPath).size(); }

std::string dbRigLogSince(size_t &offset) {
  std::string all = readAll(gRig.zLogPath);
  // An offset at or past the end gives "".
  std::string part = offset < all.size() ? all.substr(offset) : "";
  offset = all.size();
  return part;
}

// A statement without rows also gives "", so only ok tells success from failure; psql's message is
// dropped.
std::string dbRigSql(const std::string &sql, bool *ok) {
  std::string out;
  bool b = runPsql("quiravel", sql, &out);
  if (ok) *ok = b;
  return b ? out : "";
}

// Starts from the default login and replaces three fields; snprintf cuts a text that is too long
// for its field.
void dbRigWriteLogin(const std::string &odbcPassword, const std::string &restPassword,
                     const std::string &dataSource) {
  DbLoginRec login;
  dbDefaultLogin(&login);
  snprintf(login.zDataSource, sizeof(login.zDataSource), "%s", dataSource.c_str());
  snprintf(login.zOdbcPassword, sizeof(login.zOdbcPassword), "%s", odbcPassword.c_str());
  snprintf(login.zRestPassword, sizeof(login.zRestPassword), "%s", restPassword.c_str());
  dbSaveLogin(&login);
  dbForgetLogin();
}

// Only the line with the mark is kept, so a statement of several lines gives its first line.
std::vector<std::string> dbRigExecuted(const std::string &log) {
  // Plain searches: a picture's parameter makes lines of megabytes, too long for std::regex.
  std::vector<std::string> a;
  std::istringstream in(log);
  std::string line;
  while (std::getline(in, line)) {
    size_t at = line.find("LOG:  statement: ");
    if (at != std::string::npos) {
      // 17 is the length of "LOG:  statement: ".
      a.push_back(line.substr(at + 17));
      continue;
    }
    at = line.find("LOG:  execute ");
    // Skips the statement's name: "LOG:  execute <unnamed>: SELECT 1" gives "SELECT 1". Without a
    // match at stays npos, and adding 14 to that would wrap round.
    size_t colon = at == std::string::npos ? at : line.find(": ", at + 14);
    if (colon != std::string::npos) {
      a.push_back(line.substr(colon + 2));
      continue;
    }
    at = line.find("DETAIL:  ");
    // Parameters belong to the statement before them; log text that starts between the two has
    // none, hence the empty test. The mark takes 9 characters and the word 12, so the values start
    // at 21.
    if (at != std::string::npos && !a.empty() &&
        (line.compare(at + 9, 12, "parameters: ") == 0 || line.compare(at + 9, 12, "Parameters: ") == 0))
      a.back() += " | " + line.substr(at + 21);
  }
  return a;
}

std::string dbRigBodyAsUtf8(const std::string &contentType, const std::string &body) {
  size_t at = contentType.find("charset=");
  if (at == std::string::npos) return body;
  // All text after "charset=" is taken as the name, so it must be the last part of the header.
  iconv_t cd = iconv_open("UTF-8", contentType.substr(at + 8).c_str());
  if (cd == (iconv_t)-1) throw std::runtime_error("unknown charset");
  // A character takes at least one byte of input and at most four in UTF-8, so the room suffices.
  // Ten Cyrillic letters in windows-1251 get 44 bytes and use 20; nOut ends at 24 and the resize
  // leaves 20.
  std::string out(body.size() * 4 + 4, '\0');
  char *in = const_cast<char *>(body.data()), *o = out.data();
  size_t nIn = body.size(), nOut = out.size();
  size_t r = iconv(cd, &in, &nIn, &o, &nOut);
  // Closed before the result is checked, so that the throw does not leak it.
  iconv_close(cd);
  if (r == (size_t)-1) throw std::runtime_error("not in its charset");
  out.resize(out.size() - nOut);
  return out;
}
