/*
 * dbhandover.h: the program that takes the transfer files out of the DB folder and hands them
 * to the database server.
 *
 * The DB folder is shared by design, so nothing in it is ever started. The hand-over program is
 * a setting of the installation: a key of section "Database" in the installation settings file
 * (gDbInstallSettingsPath), one per kind of transfer ("PatternHandOver" for the garments'
 * pattern data, others for the marker's). It is started only when all of these hold:
 *   0. the settings file can be changed by nobody but its owner (root or the user);
 *   1. the path is absolute and names an executable plain file (links followed);
 *   2. the file lies outside the DB folder;
 *   3. neither the file nor its folder can be changed by anyone but their owner (no group or
 *      other write bit), and the file belongs to the administrator (root) or to the user.
 * It runs from an argument vector (the program alone, as the transfer takes no parameters)
 * with the DB folder as its working folder, never through a shell, and the program does not
 * wait for it.
 *
 * With no program set, the files stay written and the user is told that no hand-over ran.
 *
 * Owns gDbInstallSettingsPath.
 */
#ifndef VESTAMO_STORAGE_DATABASE_DBHANDOVER_H
#define VESTAMO_STORAGE_DATABASE_DBHANDOVER_H

#include <stddef.h>

enum {
  kDbHandOverRan = 0,        /* the program was started */
  kDbHandOverNotSet = 1,     /* no program is set up; the user was told */
  kDbHandOverRefused = 2,    /* the program may not be run; the user was told why */
  kDbHandOverFailed = 3      /* it could not be started; the user was told */
};

/* Error list entries of the hand-over's messages (^0 the folder or the program) */
enum {
  kErrHandOverNotSet = 2550,
  kErrHandOverRefused = 2551
};

/* The installation settings file; tests point it elsewhere. */
extern const char *gDbInstallSettingsPath;

/* The program set under zKey (checked by the rules above) into zProgram (nCap bytes). 1 when
   it may run; 0 with *isSet telling whether one was set at all (zProgram then names what was
   refused: the program, or the settings file). */
int dbHandOverProgram(const char *zKey, const char *zDbFolder, char *zProgram, size_t nCap,
                      int *isSet);
/* Starts the program set under zKey in the DB folder zDbFolder (a host path); kDbHandOver...,
   every outcome but kDbHandOverRan after its message. */
int dbRunHandOver(const char *zKey, const char *zDbFolder);

#endif
