/*
 * cmdmessages.h: the alerts of the document commands: a message of string list 1001 in an
 * alert template, and the answer when nobody can give one.
 *
 * Where nobody can answer (no resource file, no input left to read, or a termination request's
 * close ended the alert), an alert answers the item the caller names as its unattended answer,
 * the one that loses nothing. Each message is
 * counted in the message log of services/ui/messages.h.
 *
 * Owns nothing.
 */
#ifndef VESTAMO_STORAGE_COMMANDS_CMDMESSAGES_H
#define VESTAMO_STORAGE_COMMANDS_CMDMESSAGES_H

#include "platform/toolbox/dialogs.h"
#include "platform/toolbox/types.h"

/* Entry msgN of string list 1001 as ^0 (none when msgN is 0: text0 instead), param as ^1, in
   alert alertId of the style (1 to 4) with the filter and the arrow cursor; the item chosen. */
short runCmdAlert(short alertId, short msgN, ConstStringPtr param, short style,
                  ModalFilterProcPtr filter, short unattended);
short runCmdAlertText(short alertId, ConstStringPtr text0, short style, ModalFilterProcPtr filter,
                      short unattended);
/* Entry n of string list 1001 in the error alert (502), param as ^1. */
void showCmdMessage(short n, ConstStringPtr param, short style);

#endif
