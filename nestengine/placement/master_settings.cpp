/*
 * master_settings.cpp: the master settings queue and its export (see master_settings.h).
 */
#include "nestengine/placement/master_settings.h"

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "nestengine/foundation/engine_strings.h"
#include "nestengine/foundation/error_details.h"
#include "nestengine/placement/named_params.h"
#include "nestengine/placement/nesting_api.h"
#include "nestengine/placement/nesting_request.h"
#include "nestengine/foundation/pass_number.h"

#define MASTER_ID_COUNT 9

/* Per id (1 to 9) a pending flag and value: a double for id 6, an int32 for the others. */
static int32_t aPending[MASTER_ID_COUNT + 1];
static int32_t aIntValue[MASTER_ID_COUNT + 1];
static double rArfExp;

/* Reports a master-settings problem as error 1, level 5, with a free text. */
static void report_master_problem(const char *zText) {
  error_details_begin(1, 5);
  error_details_add_string(zText);
  report_error_details("textile_nesting_master", dl, -1, error_details_get());
}

int32_t queue_master_setting(int32_t id, double value) {
  if (id < 1 || id > MASTER_ID_COUNT) return 0;
  if (id == 6) {
    rArfExp = value;
  } else {
    /* Truncated toward zero; values outside int32 are clamped rather than undefined. */
    if (value >= 2147483647.0) aIntValue[id] = 2147483647;
    else if (value <= -2147483648.0) aIntValue[id] = (-2147483647 - 1);
    else if (value == value) aIntValue[id] = (int32_t)value;
    else aIntValue[id] = 0;
  }
  aPending[id] = 1;
  return 0;
}

int32_t master_setting_pending(int32_t id) {
  if (id < 1 || id > MASTER_ID_COUNT) return 0;
  return aPending[id];
}

int32_t textile_nesting_master(int32_t action, const NestMasterSetting *pSetting) {
  char zText[128];
  if (action != 1) {
    snprintf(zText, sizeof zText, "action_id '%d' unknown.", action);
    report_master_problem(zText);
    return 0;
  }
  if (!pSetting) {
    report_master_problem("The master setting is missing.");
    return 0;
  }
  if (pSetting->id < 1 || pSetting->id > MASTER_ID_COUNT) {
    snprintf(zText, sizeof zText, "id '%d' for action_id '%d' unknown.", pSetting->id, action);
    report_master_problem(zText);
    return 0;
  }
  return queue_master_setting(pSetting->id, pSetting->value);
}

/* The folder that holds the master file; empty: the folder of the engine library itself. */
static std::string sMasterFolder;

void set_master_file_folder(const char *zFolder) { sMasterFolder = zFolder ? zFolder : ""; }

/* The folder of the shared object (or program) that holds this code, with a trailing '/';
   empty when it cannot be told. */
static std::string engine_folder(void) {
  Dl_info info;
  if (dladdr((const void *)&read_master_file, &info) == 0 || !info.dli_fname) return "";
  std::string sPath = info.dli_fname;
  /* A relative name (a program started as ./name, a library found through a relative search
     path) is relative to the working folder, which may have changed since: not known. */
  if (sPath.empty() || sPath[0] != '/') return "";
  size_t slash = sPath.rfind('/');
  if (slash == std::string::npos) return "";  /* no folder known: never the working one */
  return sPath.substr(0, slash + 1);
}

/* The path the master file is read from; empty when the library's folder cannot be told. */
static std::string master_file_path(void) {
  std::string sFolder = sMasterFolder.empty() ? engine_folder() : sMasterFolder;
  if (sFolder.empty()) return "";
  if (sFolder.back() != '/') sFolder += '/';
  return sFolder + MASTER_FILE_NAME;
}

/* Reports a problem of the master file (error 1 at the level, the text as its argument). */
static void report_file_problem(int32_t level, const char *zText) {
  error_details_begin(1, level);
  error_details_add_string(zText);
  report_error_details("textile_nesting_api", dl, -1, error_details_get());
}

static void report_bad_line(int32_t line, const char *zWhy) {
  char zText[200];
  snprintf(zText, sizeof zText, "Line %d of file '%s' is skipped: %.140s", line, MASTER_FILE_NAME,
           zWhy);
  report_file_problem(5, zText);
}

/* Opens the master file for reading when it may be trusted: a regular file, not a link, that
   neither group nor others can write. Returns the stream, or null (a refusal is reported; a
   missing file is not). */
static FILE *open_trusted_master_file(const std::string &sPath) {
  char zText[300];
  struct stat st;
  if (lstat(sPath.c_str(), &st) != 0) return nullptr;
  if (S_ISLNK(st.st_mode)) {
    snprintf(zText, sizeof zText, "The settings file '%s' is a link and is not read", MASTER_FILE_NAME);
    report_file_problem(0, zText);
    return nullptr;
  }
  int fd = open(sPath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ELOOP) {
      snprintf(zText, sizeof zText, "The settings file '%s' is a link and is not read",
               MASTER_FILE_NAME);
      report_file_problem(0, zText);
    }
    return nullptr;
  }
  /* The checks hold for the file that was opened, not for whatever the path names now. */
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    snprintf(zText, sizeof zText, "The settings file '%s' is not a plain file and is not read",
             MASTER_FILE_NAME);
    report_file_problem(0, zText);
    return nullptr;
  }
  if (st.st_mode & (S_IWGRP | S_IWOTH)) {
    close(fd);
    snprintf(zText, sizeof zText,
             "The settings file '%s' can be written by others and is not read",
             MASTER_FILE_NAME);
    report_file_problem(0, zText);
    return nullptr;
  }
  FILE *pFile = fdopen(fd, "rb");
  if (!pFile) close(fd);
  return pFile;
}

/* Reads one line of at most MASTER_LINE_MAX characters (its line feed kept) into zLine, which
   holds MASTER_LINE_MAX + 2 bytes. Returns 1 for a line, 0 at the end of the file, -1 for a
   longer line, which is read to its end and dropped. */
static int32_t read_bounded_line(FILE *pFile, char *zLine) {
  int32_t n = 0, c = 0, bLong = 0;
  while ((c = fgetc(pFile)) != EOF) {
    if (n < MASTER_LINE_MAX + 1) zLine[n] = (char)c;
    if (n <= MASTER_LINE_MAX + 1) n++;
    if (c == '\n') break;
  }
  if (n == 0 && c == EOF) return 0;
  /* A line of MASTER_LINE_MAX characters may still carry its line feed. */
  if (n > MASTER_LINE_MAX + 1 || (n == MASTER_LINE_MAX + 1 && zLine[MASTER_LINE_MAX] != '\n'))
    bLong = 1;
  if (bLong) {
    zLine[0] = '\0';
    return -1;
  }
  zLine[n] = '\0';
  /* A line written with a carriage return before its line feed reads the same. */
  if (n >= 2 && zLine[n - 2] == '\r' && zLine[n - 1] == '\n') {
    zLine[n - 2] = '\n';
    zLine[n - 1] = '\0';
  }
  return 1;
}

/* A field as a number. Returns 0 and the value, or 1 with the reason when the field is no
   number, not finite or outside int32. An empty field is 0. */
static int32_t field_number(const char *zField, double *pValue, const char **pzWhy) {
  *pValue = 0.0;
  if (zField[0] == '\0') return 0;
  char *zEnd = nullptr;
  double v = strtod(zField, &zEnd);
  if (zEnd == zField || *zEnd != '\0') {
    *pzWhy = "a field is no number";
    return 1;
  }
  if (!isfinite(v)) {
    *pzWhy = "a value is not a finite number";
    return 1;
  }
  if (v < -2147483648.0 || v > 2147483647.0) {
    *pzWhy = "a value lies outside the range of a 32-bit integer";
    return 1;
  }
  *pValue = v;
  return 0;
}

/* Field k of the line (empty when missing) into zOut of size n. */
static void line_field(const char *zLine, int32_t k, char *zOut, size_t n) {
  char *zWord = nullptr;
  if (get_word(zLine, ' ', k, &zWord) != 0) zWord = (char *)"";
  snprintf(zOut, n, "%s", zWord);
}

int32_t read_master_file(void) {
  std::string sPath = master_file_path();
  if (sPath.empty()) return 0;
  FILE *pFile = open_trusted_master_file(sPath);
  if (!pFile) return 0;
  char zLine[MASTER_LINE_MAX + 2];
  static const char zHeader[] = "# NESTING MASTER FORMAT 1.0";
  if (read_bounded_line(pFile, zLine) != 1 || strncmp(zLine, zHeader, sizeof zHeader - 1) != 0) {
    fclose(pFile);
    return 0;
  }
  report_file_problem(0, "Changing nesting behaviour according to file 'nestmast.dat'");
  int32_t line = 1;
  char zText[200];
  for (;;) {
    int32_t rc = read_bounded_line(pFile, zLine);
    if (rc == 0) break;
    line++;
    if (line > MASTER_LINES_MAX) {
      snprintf(zText, sizeof zText,
               "File '%s' has more than %d lines; the rest is not read", MASTER_FILE_NAME,
               MASTER_LINES_MAX);
      report_file_problem(5, zText);
      break;
    }
    if (rc < 0) {
      snprintf(zText, sizeof zText, "the line is longer than %d characters", MASTER_LINE_MAX);
      report_bad_line(line, zText);
      continue;
    }
    char *zWord = nullptr;
    if (get_word(zLine, ' ', 1, &zWord) != 0) break;  /* no first field: the end */
    char azFields[3][MASTER_LINE_MAX + 2];
    for (int32_t k = 0; k < 3; k++) line_field(zLine, k + 1, azFields[k], sizeof azFields[k]);
    double aValue[3];
    const char *zWhy = nullptr;
    int32_t bBad = 0;
    for (int32_t k = 0; k < 3 && !bBad; k++) bBad = field_number(azFields[k], &aValue[k], &zWhy);
    if (bBad) {
      report_bad_line(line, zWhy);
      continue;
    }
    int32_t action = (int32_t)aValue[0];
    if (action != 1) {
      snprintf(zText, sizeof zText, "Action '%d' in file 'nestmast.dat' is not a legal value",
               action);
      report_file_problem(5, zText);
      continue;
    }
    NestMasterSetting setting{(int32_t)aValue[1], aValue[2]};
    textile_nesting_master(1, &setting);
    if (setting.id >= 1 && setting.id <= MASTER_ID_COUNT) {
      snprintf(zText, sizeof zText, "Line %d of file '%s': master setting %d = %.17g queued",
               line, MASTER_FILE_NAME, setting.id, setting.value);
      append_error_entry("read_master_file", dl, line, zText);
    }
  }
  fclose(pFile);
  return 0;
}

/* Takes the pending value of id when its flag is set, clearing the flag. */
static int32_t take_pending(int32_t id, int32_t *pValue) {
  if (!aPending[id]) return 0;
  aPending[id] = 0;
  *pValue = aIntValue[id];
  return 1;
}

int32_t apply_pending_master_settings(void) {
  int32_t v;
  char zText[64];
  if (take_pending(1, &v)) master_switch_1 = v;
  if (take_pending(8, &v)) master_switch_8 = v;
  if (take_pending(2, &v)) master_switch_2 = v;
  static NamedParam *const apIntParams[] = {&g_hglr, &g_fixts, &g_hgas};  /* ids 3, 4, 5 */
  static const char *const azIntParams[] = {"hglr", "fixts", "hgas"};
  for (int32_t id = 3; id <= 5; id++) {
    if (!take_pending(id, &v)) continue;
    snprintf(zText, sizeof zText, "%d", v);
    define_named_param(apIntParams[id - 3], azIntParams[id - 3], zText, NAMED_PARAM_INT);
  }
  if (aPending[6]) {
    aPending[6] = 0;
    snprintf(zText, sizeof zText, "%f", rArfExp);
    define_named_param(&g_arf_exp, "arf_exp", zText, NAMED_PARAM_DOUBLE);
  }
  if (take_pending(7, &v)) {
    compaction = v;
    compaction_requested = v != 0;
  }
  if (take_pending(9, &v)) hodo_option_mask = v;
  return 0;
}
