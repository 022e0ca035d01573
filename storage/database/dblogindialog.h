/*
 * dblogindialog.h: the dialog that asks for the login to the database server (dialog 458).
 *
 * It shows the data source and the two user names of the login it is given, and two password
 * fields that show bullets (passworditem.h); the password of the side that is needed has the
 * focus. Nothing typed in a password field is drawn, logged or copied.
 *
 * Owns nothing; the login is dblogin's.
 */
#ifndef VESTAMO_STORAGE_DATABASE_DBLOGINDIALOG_H
#define VESTAMO_STORAGE_DATABASE_DBLOGINDIALOG_H

struct DbLoginRec;

enum { kDbLoginDialogId = 458 };

/* Runs the dialog on login; side (kDbLoginOdbc or kDbLoginRest) chooses the focused password.
   1 with login changed to what the user confirmed, 0 when cancelled (login unchanged) or when
   the program's resources have no such dialog. */
int dbAskLogin(DbLoginRec *login, int side);

#endif
