/*
 * digitpen.cpp: the digital pen's files replayed into patterns, with a log (see digitpen.h).
 */
#include "design/garments/digitpen.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "design/garments/digitmode.h"
#include "design/garments/digitmodels.h"
#include "design/garments/digitpat.h"
#include "design/garments/digitsettings.h"
#include "design/garments/digitwork.h"
#include "patmodel/current.h"
#include "patmodel/modelhooks.h"
#include "patmodel/patdoc.h"
#include "patmodel/patlinks.h"
#include "patmodel/pattern.h"
#include "platform/toolbox/resources.h"
#include "platform/toolbox/tbtime.h"
#include "services/menubar/cmdtrace.h"
#include "services/ui/alerts.h"
#include "services/ui/strutils.h"
#include "services/util/chartables.h"
#include "shell/views/zoom.h"
#include "shell/windows/docwindows.h"
#include "storage/commands/orientation.h"
#include "storage/files/filenames.h"

void (*gDigitArrangePatsHook)(uint8_t rebase, uint8_t withTwins) = nullptr;

namespace {

const char kLogName[] = "Vestamo_digipen_log.txt";
const char kProcessed[] = "processed";

struct PenRun {
  std::string folder;
  std::vector<std::string> moved;  /* files whose replay started */
  FILE *log = nullptr;
  bool problems = false;
  bool newDocPending = false;
  bool logNewPat = false;
  bool acted = false;
};
PenRun gRun;

/* ---- the log ---- */

void logBytes(const char *text, size_t n) {
  if (!gRun.log || n == 0) return;
  std::string s(text, n);
  translateChars((long)s.size(), (unsigned char *)s.data(), kToFileChars);
  fwrite(s.data(), 1, s.size(), gRun.log);
}
void logText(const char *text) { logBytes(text, strlen(text)); }
void logString(int32_t n) {
  Str255 s;
  GetIndString(s, kPenLogList, (short)n);
  logBytes((const char *)s + 1, s[0]);
}
void logEnd(void) { logText("\r\n"); }
void logHyphens(int n) {
  logText(std::string((size_t)n, '-').c_str());
  logEnd();
}

void logPenRunHeader(void) {
  logHyphens(50);
  logHyphens(50);
  uint32_t secs = 0;
  GetDateTime(&secs);
  DateTimeRec d;
  SecondsToDate(secs, &d);
  char when[64];
  snprintf(when, sizeof when, " %02d-%02d-%d, %02d:%02d:%02d", d.day, d.month, d.year, d.hour, d.minute, d.second);
  logString(kPenStrRun);
  logText(when);
  logEnd();
  logHyphens(50);
}

void logPenFileHeader(const char *zName) {
  logHyphens(25);
  logString(kPenStrFile);
  logText(" ");
  logText(zName);
  logEnd();
  logHyphens(25);
}

void logTabString(int32_t n) {
  logText("\t");
  logString(n);
  logEnd();
}

void logPenNewPat(void) {
  unsigned char name[256] = {0};
  if (gCurPatDoc) makeDefaultPatName((*gCurPatDoc)->nextPatId, name);
  logString(kPenStrNewPat);
  logText(" ");
  logBytes((const char *)name + 1, name[0]);
  logEnd();
}

void openPenLog(void) {
  const std::string path = gRun.folder + "/" + kLogName;
  gRun.log = fopen(path.c_str(), "ab");
}

void closePenLog(void) {
  if (gRun.log) fclose(gRun.log);
  gRun.log = nullptr;
}

/* ---- one file ---- */

/* The next line at pos into line (at most 254 characters, leading CR and LF skipped); false at
   the end of the data, at an empty line or at a byte FF. */
bool getTextLine(const uint8_t *data, size_t size, size_t *pos, char *line) {
  size_t p = *pos;
  while (p < size && (data[p] == 0x0D || data[p] == 0x0A)) p++;
  size_t n = 0;
  bool ff = false;
  while (p < size && data[p] != 0 && data[p] != 0x0D && data[p] != 0x0A) {
    if (data[p] == 0xFF) ff = true;
    if (n < kPenLineChars) line[n++] = (char)data[p];
    p++;
  }
  line[n] = 0;
  *pos = p;
  return n > 0 && !ff;
}

PatRec **newestPat(void) { return gCurPatDoc ? (*gCurPatDoc)->firstPat : nullptr; }

void linkPenPatToParent(void) {
  PatRec **child = newestPat();
  PatRec **parent = child ? (*child)->next : nullptr;
  while (parent && ((*parent)->attrs & kAttrLinkedCopy)) parent = (*parent)->next;
  if (child && parent && linkChildPat(child, parent, 0, 0)) {
    logText("\t");
    logString(kPenStrLinked);
    logText(" ");
    if ((*parent)->name) logText((*parent)->name);
    logEnd();
    return;
  }
  logTabString(kPenStrLinkFailed);
  gRun.problems = true;
}

}  // namespace

/* The current document tidied: its patterns turned back, laid out, zoomed to fit and redrawn. */
static void arrangeDigitDoc(void) {
  if (!gCurPatDoc || !(*gCurPatDoc)->firstPat) return;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next)
    if (!((*p)->attrs & kAttrLinkedCopy)) rotatePatBackAboutCenter(p);
  if (gDigitArrangePatsHook) gDigitArrangePatsHook(1, 0);
  else traceCmd("arrangeDigitDoc", 0, 0, 0, 0);
  if (gDocChangedHook) gDocChangedHook();
  zoomToFit(0);
  if (gCurPatWindow) updatePWindow(gCurPatWindow, 0);
}

static int openNewPenDocument(void) {
  arrangeDigitDoc();
  return newUntitledPWindow() ? 1 : 0;
}

int32_t lookupPenArea(int32_t row, int32_t column) {
  static const int32_t kAreas[16] = {1, 8, 2, 4, 32, 16, 128, 16384, 32768, 64, 131072, 0, 65536, 0, 0, 4096};
  if (row < 1 || row > 2 || column < 1 || column > 8) return -1;
  return kAreas[(row - 1) * 8 + column - 1];
}

/* The next line performed; false at the end of the file (result 0 for an unusable line). */
static bool readPenLine(const uint8_t *data, size_t size, size_t *pos, uint32_t *button, int *result) {
  if (*pos >= size) return false;
  char line[kPenLineChars + 1];
  if (!getTextLine(data, size, pos, line)) return false;
  long x = 0, y = 0;
  char name[64];
  int row = 0, column = 0;
  char tail = 0;
  if (sscanf(line, "X:%9ld Y:%9ld%c", &x, &y, &tail) == 2) {
    if (gRun.newDocPending) {
      gRun.newDocPending = false;
      if (!openNewPenDocument()) {
        *result = 0;
        return false;
      }
    }
    if (gRun.logNewPat) {
      gRun.logNewPat = false;
      logPenNewPat();
    }
    handleDigitButton(*button, (int32_t)x, (int32_t)y);
    gRun.acted = true;
    return true;
  }
  if (sscanf(line, "AREA %63s %9d - %9d", name, &row, &column) == 3) {
    const uint32_t previous = *button;
    const int32_t code = lookupPenArea(row, column);
    if (code >= 0) {
      switch (code) {
        case kDigitCodeFinishOpen:
        case kDigitCodeAbandon:
        case kDigitCodeFinishClosed: {
          const int32_t counter = gCurPatDoc ? (*gCurPatDoc)->nextPatId : 0;
          handleDigitButton((uint32_t)code, 0, 0);
          const int32_t now = gCurPatDoc ? (*gCurPatDoc)->nextPatId : 0;
          if (now != counter || code == kDigitCodeAbandon)
            logTabString(code == kDigitCodeAbandon ? kPenStrPatAbandoned : kPenStrPatMade);
          *button = kDigitCodeCorner;
          gRun.logNewPat = true;
          break;
        }
        case kDigitCodeUndo:
          handleDigitButton(kDigitCodeUndo, 0, 0);
          *button = previous;
          break;
        case 65536:
          gRun.newDocPending = true;
          *button = kDigitCodeCorner;
          break;
        case 131072:
          linkPenPatToParent();
          *button = kDigitCodeCorner;
          break;
        default: *button = (uint32_t)code; break;
      }
    }
    gRun.acted = true;
    return true;
  }
  *result = 0;
  return false;
}

int readPenData(const char *zName, const uint8_t *data, size_t size) {
  logPenFileHeader(zName);
  gRun.logNewPat = true;
  gDigitModel = kDigitModelPen;
  gDigitResolution = 10;
  gDigitResolutionMetric = 1;
  if (!newDigitContext()) return 0;
  uint32_t button = kDigitCodeCorner;
  size_t pos = 0;
  int result = 1;
  while (readPenLine(data, size, &pos, &button, &result)) {
  }
  Boolean tried = 0;
  const int closed = closePendingDigitPat(&tried);
  if (tried) {
    if (closed) logTabString(kPenStrPatMade);
    else logPenMessage(kPenMsgNotClosed);
  }
  disposeDigitContext();
  return result;
}

static void importPenFile(const std::string &name) {
  const std::string path = gRun.folder + "/" + name;
  gRun.moved.push_back(name);
  gRun.acted = false;
  struct stat st;
  FILE *f = stat(path.c_str(), &st) == 0 ? fopen(path.c_str(), "rb") : nullptr;
  if (!f || st.st_size > kPenMaxFileBytes) {
    if (f) fclose(f);
    logPenFileHeader(name.c_str());
    logPenMessage(kPenMsgTooLarge);
    logString(kPenStrFileIdle);
    logEnd();
    return;
  }
  std::vector<uint8_t> data((size_t)st.st_size);
  const size_t got = data.empty() ? 0 : fread(data.data(), 1, data.size(), f);
  fclose(f);
  data.resize(got);
  readPenData(name.c_str(), data.data(), data.size());
  logString(gRun.acted ? kPenStrFileActed : kPenStrFileIdle);
  logEnd();
}

static void movePenFilesToProcessed(void) {
  for (const std::string &name : gRun.moved) {
    const std::string from = gRun.folder + "/" + name;
    const std::string to = gRun.folder + "/" + kProcessed + "/" + name;
    /* A file of that name already in "processed" is never replaced (renameat2 with
       RENAME_NOREPLACE where the file system has it, else a look first). */
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) continue;
    if (errno == EEXIST) continue;
    if (access(to.c_str(), F_OK) != 0) rename(from.c_str(), to.c_str());
  }
  gRun.moved.clear();
}

static void showPenError(short n, int code) {
  unsigned char text[256];
  cStrToPStr(code ? std::to_string(code).c_str() : "", text);
  errorMessage(n, text);
}

int importPenFolder(void) {
  traceCmd("importPenFolder", 0, 0, 0, 0);
  gRun = PenRun();
  const unsigned char *pf = gDigitSettings.penFolder;
  gRun.folder.assign((const char *)pf + 1, pf[0]);
  while (gRun.folder.size() > 1 && gRun.folder.back() == '/') gRun.folder.pop_back();
  struct stat st;
  if (gRun.folder.empty() || stat(gRun.folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    showPenError(kPenErrNoFolder, -120);  /* the folder is not there */
    return 0;
  }
  const std::string processed = gRun.folder + "/" + kProcessed;
  if (mkdir(processed.c_str(), 0755) != 0 &&
      !(errno == EEXIST && stat(processed.c_str(), &st) == 0 && S_ISDIR(st.st_mode))) {
    showPenError(kPenErrNoProcessed, -errno);
    return 0;
  }
  openPenLog();
  std::vector<std::string> names;
  if (DIR *dir = opendir(gRun.folder.c_str())) {
    while (struct dirent *e = readdir(dir)) {
      const std::string name = e->d_name;
      if (name == "." || name == ".." || name.size() > 255) continue;
      struct stat fs;
      if (stat((gRun.folder + "/" + name).c_str(), &fs) != 0 || S_ISDIR(fs.st_mode)) continue;
      unsigned char pname[256];
      cStrToPStr(name.c_str(), pname);
      if (hasFileExtension(pname, ".DAT")) names.push_back(name);
    }
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  for (size_t i = 0; i < names.size(); i++) {
    if (i == 0) logPenRunHeader();
    importPenFile(names[i]);
  }
  if (names.empty()) {
    showPenError(kPenErrNoFiles, 0);
  } else {
    arrangeDigitDoc();
    movePenFilesToProcessed();
  }
  closePenLog();
  gDigitModel = 0;
  gDigitModel32 = 0;
  if (gRun.problems) showPenError(kPenErrProblems, 0);
  return 0;
}

void logPenMessage(int32_t n) {
  logTabString(n);
  gRun.problems = true;
}

void logPenWarning(int32_t n) {
  static const int32_t kLogged[] = {4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 17};
  for (int32_t i = 0; i < (int32_t)(sizeof kLogged / sizeof kLogged[0]); i++)
    if (kLogged[i] == n) {
      logPenMessage(i + 1);
      return;
    }
}

int checkGradeCount(int32_t flaggedPoints, int32_t gradePoints, int32_t gradedSizes) {
  const int ok = gradePoints == flaggedPoints * gradedSizes;
  if (!ok && gDigitModel32 == kDigitModelPen) logPenMessage(kPenMsgGradeCount);
  return ok;
}
