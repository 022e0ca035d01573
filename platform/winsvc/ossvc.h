/*
 * ossvc.h: the user's application-data folder and the registered owner.
 *
 * The application-data folder is $XDG_DATA_HOME/vestamo (else ~/.local/share/vestamo), made for
 * the user alone when it is missing. The registered owner is a setting of the program (key
 * "RegisteredOwner" of section "Owner" in the owner file beside the profile, owner.ini in the
 * user's configuration folder); where none is set, the account's full name stands in, else the
 * login name.
 *
 * Nothing here keeps state.
 */
#ifndef VESTAMO_WINSVC_OSSVC_H
#define VESTAMO_WINSVC_OSSVC_H

#include <stddef.h>
#include <stdint.h>

#include "platform/toolbox/types.h"

/* The folder as volume and directory; both 0 when it cannot be found or made. */
void getAppDataFolder(int16_t *vol, int32_t *dirID);
/* The same folder's path, "" when it cannot be found or made. */
bool appDataFolderPath(char *path, size_t size);

enum { kOwnerFound = 0, kOwnerNotFound = 2, kOwnerNoKey = -1 };
/* Reads one source of the owner's name into buffer (256 bytes): key 0 the program's setting,
   key 1 the account (full name, else login name). 0 when found, 2 when that source has none,
   -1 for an unknown key. */
int regQueryLocalMachine(int key, const char *valueName, char *buffer);
/* The owner (cut to 255 characters) from the setting, else from the account; 1, or 0 with an
   empty string when neither gives one. */
int getRegisteredOwner(StringPtr dst);

/* Where the owner setting is read; tests point it elsewhere. nil: the configuration folder. */
extern const char *gOwnerFilePath;

#endif
