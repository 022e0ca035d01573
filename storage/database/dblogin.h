/*
 * dblogin.h: the login to the database server: the ODBC data source, the two user names and
 * their passwords, kept in a file of the user's own.
 *
 * The file is "dblogin.txt" in the user's application-data folder (ossvc.h). It holds one
 * "Key=value" line per setting, in the program's character set:
 *
 *   DataSource=...     the ODBC data source (proposed: "Quiravel")
 *   OdbcUser=...       the ODBC user (proposed: "Kavri")
 *   OdbcPassword=...   no default
 *   RestUser=...       the REST user (proposed: "Kavrit")
 *   RestPassword=...   no default
 *
 * Lines of other keys and lines beginning with '#' are ignored. The file is written for its
 * owner alone (mode 0600) through a temporary file in the same folder and a rename, so an
 * interrupted save leaves the former login whole. A file that others may read or write, that
 * belongs to another user, or that is not a plain file is refused with a message that names it,
 * and then counts as missing: no password is taken from it.
 *
 * The first connection that finds no password asks for the login in the login dialog
 * (dblogindialog.h). What the user confirmed serves this run at once but is stored only after
 * the server accepted it; a password the server rejects is forgotten (the user names stay), so
 * the next connection asks again. Passwords are never shown, logged or put into a message.
 *
 * Owns gDbLogin and the file.
 */
#ifndef VESTAMO_STORAGE_DATABASE_DBLOGIN_H
#define VESTAMO_STORAGE_DATABASE_DBLOGIN_H

#include <stddef.h>

enum { kDbLoginFieldSize = 256 };   /* each field: at most 255 bytes and a NUL */

struct DbLoginRec {
  char zDataSource[kDbLoginFieldSize];   /* ODBC data source name */
  char zOdbcUser[kDbLoginFieldSize];     /* ODBC user */
  char zOdbcPassword[kDbLoginFieldSize]; /* ODBC password, "" when not known */
  char zRestUser[kDbLoginFieldSize];     /* REST user */
  char zRestPassword[kDbLoginFieldSize]; /* REST password, "" when not known */
};

/* The login of this run: loaded on first use, kept while the program runs. */
extern DbLoginRec gDbLogin;

/* Which side of the server a connection needs */
enum { kDbLoginOdbc = 1, kDbLoginRest = 2 };

/* Results of dbLoadLogin */
enum { kDbLoginLoaded = 1, kDbLoginMissing = 0, kDbLoginRefused = -1 };

/* The proposals for a login without a file: the data source and user names, no passwords. */
void dbDefaultLogin(DbLoginRec *login);
/* The file's path, "" when the application-data folder cannot be had. */
bool dbLoginFilePath(char *path, size_t size);
/* Reads the file into login (starting from the proposals). kDbLoginMissing when there is none,
   kDbLoginRefused after the message when it may not be used or cannot be read. */
int dbLoadLogin(DbLoginRec *login);
/* Writes the login; 1, or 0 after a message naming the file, with the former file unchanged.
   A field holding a line break cannot be stored and fails the same way. */
int dbSaveLogin(const DbLoginRec *login);
/* Makes sure gDbLogin has the password of side (kDbLoginOdbc or kDbLoginRest): loads the file
   once, and when the password is still missing asks with the login dialog. 1 when it is there,
   0 when the user cancelled or it could not be had. */
int dbEnsureLogin(int side);
/* The login dialog on this run's login (the file's, read once), from the database settings:
   1 when the user confirmed it, which then serves this run until the server accepts it. */
int dbEditLogin(void);
/* The server accepted this run's login: a login the user typed is stored now. */
void dbLoginAccepted(void);
/* The server rejected the password of side: it is forgotten for this run, and never stored. */
void dbLoginRejected(int side);
/* Forgets the login of this run (the file stays), so that the next use reads the file again. */
void dbForgetLogin(void);
/* Overwrites the bytes of a password buffer, in a way the compiler keeps. */
void dbWipe(void *buffer, size_t size);

#endif
