/*
 * dblogin.cpp: the login file and the login of this run (see dblogin.h).
 *
 * Leaves the dialog to dblogindialog.cpp and the use of the login to the two clients.
 */
#include "storage/database/dblogin.h"

#include <errno.h>
#include <fcntl.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/toolbox/pstrings.h"
#include "platform/winsvc/ossvc.h"
#include "services/ui/alerts.h"
#include "storage/database/dblogindialog.h"

DbLoginRec gDbLogin;
static bool gLoginLoaded = false;   /* gDbLogin holds the file's login (or the proposals) */
/* gDbLogin holds what the user typed into the login dialog and the server has not yet accepted:
   it serves this run and goes into the file only once a connection with it succeeded, so that a
   mistyped password is never kept. */
static bool gLoginUnconfirmed = false;

enum {
  kLoginNotPrivateMessage = 135,   /* error list entries, ^0 the file's path */
  kLoginUnreadableMessage = 136,
  kLoginNotSavedMessage = 137
};

static const char kLoginFileName[] = "dblogin.txt";

/* The file's fields: key and offset in the record. */
struct DbLoginField {
  const char *zKey;
  size_t iOffset;
};
static const DbLoginField kFields[] = {
    {"DataSource", offsetof(DbLoginRec, zDataSource)},
    {"OdbcUser", offsetof(DbLoginRec, zOdbcUser)},
    {"OdbcPassword", offsetof(DbLoginRec, zOdbcPassword)},
    {"RestUser", offsetof(DbLoginRec, zRestUser)},
    {"RestPassword", offsetof(DbLoginRec, zRestPassword)}};

void dbWipe(void *buffer, size_t size) {
  volatile unsigned char *p = static_cast<volatile unsigned char *>(buffer);
  while (size--) *p++ = 0;
}

void dbDefaultLogin(DbLoginRec *login) {
  dbWipe(login, sizeof(*login));
  strcpy(login->zDataSource, "Quiravel");
  strcpy(login->zOdbcUser, "Kavri");
  strcpy(login->zRestUser, "Kavrit");
}

bool dbLoginFilePath(char *path, size_t size) {
  char zFolder[1024];
  if (!appDataFolderPath(zFolder, sizeof(zFolder)) || !zFolder[0]) {
    if (size) path[0] = 0;
    return false;
  }
  int n = snprintf(path, size, "%s/%s", zFolder, kLoginFileName);
  if (n < 0 || (size_t)n >= size) {
    if (size) path[0] = 0;
    return false;
  }
  return true;
}

static void dbLoginMessage(short entry, const char *zPath) {
  Str255 zParam;
  CopyCStringToPascal(zPath, zParam);
  errorMessage(entry, zParam);
}

int dbLoadLogin(DbLoginRec *login) {
  dbDefaultLogin(login);
  char zPath[1100];
  if (!dbLoginFilePath(zPath, sizeof(zPath))) return kDbLoginMissing;
  int fd = open(zPath, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return kDbLoginMissing;
    /* A symbolic link in the file's place is not the user's own file either. */
    dbLoginMessage(errno == ELOOP ? kLoginNotPrivateMessage : kLoginUnreadableMessage, zPath);
    return kDbLoginRefused;
  }
  struct stat info;
  if (fstat(fd, &info) != 0) {
    close(fd);
    dbLoginMessage(kLoginUnreadableMessage, zPath);
    return kDbLoginRefused;
  }
  if (!S_ISREG(info.st_mode) || info.st_uid != geteuid() || (info.st_mode & 077) != 0) {
    close(fd);
    dbLoginMessage(kLoginNotPrivateMessage, zPath);
    return kDbLoginRefused;
  }
  std::string zText;
  char aBuffer[4096];
  for (;;) {
    ssize_t n = read(fd, aBuffer, sizeof(aBuffer));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 || zText.size() > 65536) {  /* a login file is a few lines */
      close(fd);
      dbWipe(aBuffer, sizeof(aBuffer));
      dbWipe(zText.data(), zText.size());
      dbLoginMessage(kLoginUnreadableMessage, zPath);
      return kDbLoginRefused;
    }
    if (n == 0) break;
    zText.append(aBuffer, (size_t)n);
  }
  close(fd);
  dbWipe(aBuffer, sizeof(aBuffer));
  size_t iStart = 0;
  while (iStart < zText.size()) {
    size_t iEnd = zText.find('\n', iStart);
    if (iEnd == std::string::npos) iEnd = zText.size();
    size_t iLineEnd = iEnd;
    if (iLineEnd > iStart && zText[iLineEnd - 1] == '\r') iLineEnd--;
    size_t iEq = zText.find('=', iStart);
    if (zText[iStart] != '#' && iEq != std::string::npos && iEq < iLineEnd) {
      for (const DbLoginField &f : kFields) {
        size_t nKey = strlen(f.zKey);
        if (iEq - iStart == nKey && zText.compare(iStart, nKey, f.zKey) == 0) {
          size_t nValue = iLineEnd - iEq - 1;
          if (nValue >= kDbLoginFieldSize) nValue = kDbLoginFieldSize - 1;
          char *zField = reinterpret_cast<char *>(login) + f.iOffset;
          memcpy(zField, zText.data() + iEq + 1, nValue);
          zField[nValue] = 0;
        }
      }
    }
    iStart = iEnd + 1;
  }
  dbWipe(zText.data(), zText.size());
  return kDbLoginLoaded;
}

static bool dbWriteAll(int fd, const char *p, size_t n) {
  while (n) {
    ssize_t w = write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= (size_t)w;
  }
  return true;
}

int dbSaveLogin(const DbLoginRec *login) {
  char zPath[1100];
  if (!dbLoginFilePath(zPath, sizeof(zPath))) {
    dbLoginMessage(kLoginNotSavedMessage, kLoginFileName);
    return 0;
  }
  std::string zText = "# Login to the database server. Keep this file private.\n";
  for (const DbLoginField &f : kFields) {
    const char *zField = reinterpret_cast<const char *>(login) + f.iOffset;
    if (strnlen(zField, kDbLoginFieldSize) >= kDbLoginFieldSize || strpbrk(zField, "\r\n")) {
      dbWipe(zText.data(), zText.size());
      dbLoginMessage(kLoginNotSavedMessage, zPath);
      return 0;
    }
    zText += std::string(f.zKey) + "=" + zField + "\n";
  }
  /* mkstemp makes the file for its owner alone (0600) before anything is written to it. */
  std::string zTemp = std::string(zPath) + ".XXXXXX";
  int fd = mkstemp(zTemp.data());
  bool ok = fd >= 0;
  if (ok) {
    ok = fchmod(fd, S_IRUSR | S_IWUSR) == 0 && dbWriteAll(fd, zText.data(), zText.size()) &&
         fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    ok = ok && rename(zTemp.c_str(), zPath) == 0;
    if (!ok) unlink(zTemp.c_str());
  }
  dbWipe(zText.data(), zText.size());
  if (!ok) {
    dbLoginMessage(kLoginNotSavedMessage, zPath);
    return 0;
  }
  return 1;
}

void dbForgetLogin(void) {
  dbWipe(&gDbLogin, sizeof(gDbLogin));
  gLoginLoaded = false;
  gLoginUnconfirmed = false;
}

/* The login has what side needs: a password, and for ODBC a data source and a user. */
static bool dbLoginComplete(const DbLoginRec *login, int side) {
  if (side == kDbLoginRest) return login->zRestUser[0] && login->zRestPassword[0];
  return login->zDataSource[0] && login->zOdbcUser[0] && login->zOdbcPassword[0];
}

int dbEnsureLogin(int side) {
  if (!gLoginLoaded) {
    dbLoadLogin(&gDbLogin);
    gLoginLoaded = true;
  }
  if (dbLoginComplete(&gDbLogin, side)) return 1;
  DbLoginRec answer = gDbLogin;
  int ok = dbAskLogin(&answer, side) && dbLoginComplete(&answer, side);
  if (ok) {
    gDbLogin = answer;
    gLoginUnconfirmed = true;   /* stored once the server accepts it (dbLoginAccepted) */
  }
  dbWipe(&answer, sizeof(answer));
  return ok;
}

int dbEditLogin(void) {
  if (!gLoginLoaded) {
    dbLoadLogin(&gDbLogin);
    gLoginLoaded = true;
  }
  DbLoginRec answer = gDbLogin;
  int ok = dbAskLogin(&answer, kDbLoginOdbc);
  if (ok) {
    gDbLogin = answer;
    gLoginUnconfirmed = true;
  }
  dbWipe(&answer, sizeof(answer));
  return ok;
}

void dbLoginAccepted(void) {
  if (!gLoginUnconfirmed) return;
  gLoginUnconfirmed = false;
  dbSaveLogin(&gDbLogin);   /* a login that could not be stored still serves this run */
}

void dbLoginRejected(int side) {
  char *zPassword = side == kDbLoginRest ? gDbLogin.zRestPassword : gDbLogin.zOdbcPassword;
  dbWipe(zPassword, kDbLoginFieldSize);
}
