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

/* The characters of a length-prefixed string, without its length byte, written to an open
   file in the files' character set; 1, or 0 on a write error. */
int writePStrText(const unsigned char *s, FILE *f) {
  if (!f || s[0] == 0) return 1;
  unsigned char text[256];
  memcpy(text, s + 1, s[0]);
  translateChars((long)s[0], text, kToFileChars);
  return fwrite(text, 1, s[0], f) == s[0] ? 1 : 0;
}

void logBytes(const char *text, size_t n) {
  while (n > 0) {
    unsigned char s[256];
    const size_t k = n < 255 ? n : 255;
    s[0] = (unsigned char)k;
    memcpy(s + 1, text, k);
    writePStrText(s, gRun.log);
    text += k;
    n -= k;
  }
}
void logText(const char *text) { logBytes(text, strlen(text)); }
void logString(int32_t n) {
  Str255 s;
  GetIndString(s, kPenLogList, (short)n);
  writePStrText(s, gRun.log);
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

/* A tab and "made" or "abandoned" at the end of a pattern. */
void logPenPatEnd(bool abandoned) { logTabString(abandoned ? kPenStrPatAbandoned : kPenStrPatMade); }

/* What became of a file: some line of it was performed, or none. */
void logPenFileResult(bool acted) {
  logString(acted ? kPenStrFileActed : kPenStrFileIdle);
  logEnd();
}

void logPenNewPat(void) {
  unsigned char name[256] = {0};
  /* the default name of the document's next pattern */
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

/* The current document tidied and a new untitled pattern window made current; 0 when none
   could be made. */
static int newPenDocument(void) {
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
      if (!newPenDocument()) {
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
          if (now != counter || code == kDigitCodeAbandon) logPenPatEnd(code == kDigitCodeAbandon);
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

/* The pen as the active model (model 15, ten counts a millimetre) and a digitizing context
   for the current pattern window; 0 when no context could be made. */
static int startPenReplay(void) {
  gDigitModel = kDigitModelPen;
  gDigitResolution = 10;
  gDigitResolutionMetric = 1;
  return newDigitContext();
}

/* A pattern still being digitized at the end of a file closed, and logged when that was tried. */
static void closePenPat(void) {
  Boolean tried = 0;
  const int closed = closePendingDigitPat(&tried);
  if (!tried) return;
  if (closed) logPenPatEnd(false);
  else logPenMessage(kPenMsgNotClosed);
}

int readPenData(const char *zName, const uint8_t *data, size_t size) {
  logPenFileHeader(zName);
  gRun.logNewPat = true;
  if (!startPenReplay()) return 0;
  uint32_t button = kDigitCodeCorner;
  size_t pos = 0;
  int result = 1;
  while (readPenLine(data, size, &pos, &button, &result)) {
  }
  closePenPat();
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
    logPenFileResult(false);
    return;
  }
  std::vector<uint8_t> data((size_t)st.st_size);
  const size_t got = data.empty() ? 0 : fread(data.data(), 1, data.size(), f);
  fclose(f);
  data.resize(got);
  readPenData(name.c_str(), data.data(), data.size());
  logPenFileResult(gRun.acted);
}

/* Moves the file name of folder into target, never replacing a file of that name there
   (renameat2 with RENAME_NOREPLACE where the file system has it, else a look first); 0, or the
   error number. */
static int movePatFileToFolder(const std::string &name, const std::string &folder,
                               const std::string &target) {
  const std::string from = folder + "/" + name, to = target + "/" + name;
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno == EEXIST) return EEXIST;
  if (access(to.c_str(), F_OK) == 0) return EEXIST;
  return rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

static void movePenFilesToProcessed(void) {
  const std::string processed = gRun.folder + "/" + kProcessed;
  for (const std::string &name : gRun.moved) movePatFileToFolder(name, gRun.folder, processed);
  gRun.moved.clear();
}

/* The folder path of the settings without trailing separators into folder; 0 when it names a
   folder, else the platform's result code for a missing folder (-120). */
static int resolveFolderPath(const unsigned char *path, std::string *folder) {
  folder->assign((const char *)path + 1, path[0]);
  while (folder->size() > 1 && folder->back() == '/') folder->pop_back();
  struct stat st;
  if (folder->empty() || stat(folder->c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return -120;
  return 0;
}

/* The subfolder name of folder made, or an existing one taken; 0, or the negated error number. */
static int makeSubFolder(const std::string &folder, const char *name) {
  const std::string sub = folder + "/" + name;
  struct stat st;
  if (mkdir(sub.c_str(), 0755) == 0) return 0;
  if (errno == EEXIST && stat(sub.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return 0;
  return -errno;
}

/* Every pen file of the folder (a name ending in ".dat", in any case; folders passed over)
   replayed in name order, the run header written before the first; the number of files. */
static size_t importPenFiles(void) {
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
  return names.size();
}

static void showPenError(short n, int code) {
  unsigned char text[256];
  cStrToPStr(code ? std::to_string(code).c_str() : "", text);
  errorMessage(n, text);
}

int importPenFolder(void) {
  traceCmd("importPenFolder", 0, 0, 0, 0);
  gRun = PenRun();
  if (const int err = resolveFolderPath(gDigitSettings.penFolder, &gRun.folder)) {
    showPenError(kPenErrNoFolder, err);
    return 0;
  }
  if (const int err = makeSubFolder(gRun.folder, kProcessed)) {
    showPenError(kPenErrNoProcessed, err);
    return 0;
  }
  openPenLog();
  if (importPenFiles() == 0) {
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
