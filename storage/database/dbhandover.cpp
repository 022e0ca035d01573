/*
 * dbhandover.cpp: the hand-over program of the transfer files (see dbhandover.h).
 *
 * Leaves the start itself to platform/winsvc/launcher.
 */
#include "storage/database/dbhandover.h"

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/toolbox/pstrings.h"
#include "platform/winsvc/launcher.h"
#include "platform/winsvc/profile.h"
#include "services/ui/alerts.h"

// Takes a program path from the installation settings, checks it and starts it in the DB folder.
// dbRunHandOver drives this: dbHandOverProgram does the checks and answers through its result,
// isSet and zProgram, from which the caller picks the message or goes on to launch. The first
// check that fails ends the sequence, so zProgram must already hold the name to show by then.
const char *gDbInstallSettingsPath = "/etc/vestamo/database.ini";

/* The canonical form of a path, "" when it does not exist. */
static std::string dbCanonical(const char *zPath) {
  char aBuf[PATH_MAX];
  if (!zPath || !realpath(zPath, aBuf)) return "";
  return aBuf;
}

/* Nobody but the owner may write it, and the owner is root or the user. */
static bool dbOnlyOwnerWrites(const struct stat &st) {
  // Mode 0755 passes and 0775 does not, because of its group write bit.
  return (st.st_mode & (S_IWGRP | S_IWOTH)) == 0 && (st.st_uid == 0 || st.st_uid == geteuid());
}

static void dbShowWithText(short n, const char *zText) {
  Str255 param;
  CopyCStringToPascal(zText, param);
  errorMessage(n, param);
}

int dbHandOverProgram(const char *zKey, const char *zDbFolder, char *zProgram, size_t nCap,
                      int *isSet) {
  *isSet = 0;
  if (nCap) zProgram[0] = 0;
  std::string zSetting;
  if (!gDbInstallSettingsPath || !readProfileString("Database", zKey, zSetting, gDbInstallSettingsPath))
    return 0;
  while (!zSetting.empty() && (zSetting.back() == ' ' || zSetting.back() == '\t')) zSetting.pop_back();
  if (zSetting.empty()) return 0;
  *isSet = 1;
  /* A settings file that others may change could name any program: it is not followed. */
  struct stat stSettings;
  if (stat(gDbInstallSettingsPath, &stSettings) != 0 || !dbOnlyOwnerWrites(stSettings)) {
    // Names the settings file instead of the program, so that the message shows which file was
    // refused.
    snprintf(zProgram, nCap, "%s", gDbInstallSettingsPath);
    return 0;
  }
  // Kept for the refusal message; the resolved path replaces it once every check has passed.
  snprintf(zProgram, nCap, "%s", zSetting.c_str());
  if (zSetting[0] != '/') return 0;
  // The remaining checks use the resolved path, so a link is judged by its target.
  std::string zReal = dbCanonical(zSetting.c_str());
  struct stat st;
  if (zReal.empty() || stat(zReal.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
      access(zReal.c_str(), X_OK) != 0 || !dbOnlyOwnerWrites(st))
    return 0;
  std::string zFolder = zReal.substr(0, zReal.rfind('/'));
  struct stat stFolder;
  // Whoever can write to a folder can replace a file in it, whatever that file's own mode.
  if (stat(zFolder.empty() ? "/" : zFolder.c_str(), &stFolder) != 0 || !dbOnlyOwnerWrites(stFolder))
    return 0;
  std::string zDb = dbCanonical(zDbFolder);
  // The added slash stops at a whole folder name: with /srv/db, /srv/db/run is refused but
  // /srv/db2/run is not. The root needs its own test, as "//" would match no resolved path.
  if (!zDb.empty() && (zReal.compare(0, zDb.size() + 1, zDb + "/") == 0 || zDb == "/")) return 0;
  if (zReal.size() + 1 > nCap) return 0;
  memcpy(zProgram, zReal.c_str(), zReal.size() + 1);
  return 1;
}

int dbRunHandOver(const char *zKey, const char *zDbFolder) {
  char zProgram[PATH_MAX];
  int isSet = 0;
  if (!dbHandOverProgram(zKey, zDbFolder, zProgram, sizeof zProgram, &isSet)) {
    if (!isSet) {
      dbShowWithText(kErrHandOverNotSet, zDbFolder);
      return kDbHandOverNotSet;
    }
    dbShowWithText(kErrHandOverRefused, zProgram);
    return kDbHandOverRefused;
  }
  const char *azArg[] = {zProgram, nullptr};
  int err = 0;
  LaunchResult r = launchProgram(azArg, zDbFolder, &err);
  if (r == kLaunchStarted) return kDbHandOverRan;
  char zText[64];
  // When the launcher leaves err at 0, its result code is shown instead.
  snprintf(zText, sizeof zText, "shell execute error %d", err ? err : (int)r);
  internalMessageC(zText);
  return kDbHandOverFailed;
}
