/*
 * dblogindialog.cpp: the login dialog (see dblogindialog.h).
 *
 * Leaves the file to dblogin.cpp.
 */
#include "storage/database/dblogindialog.h"

#include <string.h>

#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/resources.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/passworditem.h"
#include "storage/database/dblogin.h"

namespace {

enum {
  kItemOK = 1,
  kItemCancel = 2,
  kItemDataSource = 10,
  kItemOdbcUser = 11,
  kItemOdbcPassword = 12,
  kItemRestUser = 13,
  kItemRestPassword = 14
};

DbLoginRec *gAnswer;         /* the login the dialog edits */
int gSide;                   /* the side whose password has the focus */
int gConfirmed;

void setItemC(DialogPtr dialog, short item, const char *zText) {
  Str255 zP;
  CopyCStringToPascal(zText, zP);
  SetDialogItemText(dialog, item, zP);
}

void getItemC(DialogPtr dialog, short item, char *zText) {
  Str255 zP;
  GetDialogItemText(dialog, item, zP);
  CopyPascalStringToC(zP, zText);
}

void loginItemProc(DialogPtr dialog) {
  setItemC(dialog, kItemDataSource, gAnswer->zDataSource);
  setItemC(dialog, kItemOdbcUser, gAnswer->zOdbcUser);
  setItemC(dialog, kItemRestUser, gAnswer->zRestUser);
  passwordItemAttach(dialog, kItemOdbcPassword, gAnswer->zOdbcPassword, kDbLoginFieldSize);
  passwordItemAttach(dialog, kItemRestPassword, gAnswer->zRestPassword, kDbLoginFieldSize);
  short focus = gSide == kDbLoginRest ? kItemRestPassword : kItemOdbcPassword;
  SelectDialogItemText(dialog, focus, 0, 32767);
  showDialogWindow(dialog);
  outlineDefaultButton(dialog);
  short item = 0;
  do {
    ModalDialog(passwordItemFilter, &item);
  } while (item != kItemOK && item != kItemCancel && item != 0);
  if (item == kItemOK) {
    getItemC(dialog, kItemDataSource, gAnswer->zDataSource);
    getItemC(dialog, kItemOdbcUser, gAnswer->zOdbcUser);
    getItemC(dialog, kItemRestUser, gAnswer->zRestUser);
    gConfirmed = 1;
  }
  passwordItemDetachAll(dialog);
}

}  // namespace

int dbAskLogin(DbLoginRec *login, int side) {
  /* Without its template (a library run without the program's resources) there is nobody to
     ask: no login, rather than the fatal stop of a missing dialog. */
  if (!GetResource(FOUR_CC('D', 'L', 'O', 'G'), kDbLoginDialogId)) return 0;
  DbLoginRec answer = *login;
  gAnswer = &answer;
  gSide = side;
  gConfirmed = 0;
  runModalDialog(kDbLoginDialogId, loginItemProc);
  gAnswer = nullptr;
  if (gConfirmed) *login = answer;
  dbWipe(&answer, sizeof(answer));
  return gConfirmed;
}
