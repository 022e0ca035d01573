/*
 * dbpatterndata.cpp: the garment's transfer files and hand-over (see dbpatterndata.h).
 */
#include "storage/database/dbpatterndata.h"

#include <stdio.h>
#include <string.h>

#include <string>

#include "patmodel/garment.h"
#include "platform/toolbox/pstrings.h"
#include "services/menubar/cmdtrace.h"
#include "services/ui/alerts.h"
#include "services/util/chartables.h"
#include "services/util/ospaths.h"
#include "services/util/pstrconcat.h"
#include "storage/database/dbexporthooks.h"
#include "storage/database/dbhandover.h"
#include "storage/database/dbprefs.h"
#include "storage/database/dbtransferfile.h"
#include "storage/files/docfiles.h"
#include "storage/files/fileinfo.h"
#include "storage/files/filenames.h"

static const unsigned char kPatternDataName[] = "\x0FPatternData.txt";
static const unsigned char kSearchName[] = "\x0BpSearch.txt";

enum { kErrDbFolderMissing = 2555 };   /* error list entry: ^0 the DB folder's path */

// Goes out as the seventh field of a PatternData line, as a signed decimal number.
int32_t articleFlipValue(const ArticleRec *article) { return article->value1; }
// Only bit 0 is read in this code, and it goes out inverted: a set bit gives 0 in the last field,
// a clear bit gives 1.
int32_t articleFlagWord(const ArticleRec *article) { return article->value3; }

// Works in place on out: the path is fetched first, then its separators and its characters are
// converted, so out must be a full Str255 buffer.
void fileInfoHostPath(const FileInfo &info, StringPtr out) {
  getFileInfoPathName(info, out);
  macPathToWinPath(out[0], out + 1);
  translateChars(out[0], out + 1, kToFileChars);
}

void garmentHostPath(GarmentRec **garment, StringPtr out) { fileInfoHostPath((*garment)->fileInfo, out); }

void garmentStyleName(GarmentRec **garment, StringPtr out) {
  copyPStr((*garment)->fileInfo.name, out);
  // Lowering the length byte drops the extension without moving any characters: "SHIRT.GAR" with
  // length 9 becomes "SHIRT" with length 5.
  if (hasFileExtension(out, ".GAR")) out[0] -= 4;
  translateChars(out[0], out + 1, kToFileChars);
}

static std::string pToString(ConstStringPtr p) { return std::string((const char *)p + 1, p[0]); }

/* Shows that the article's texts (or, with a nil article, the garment's name) cannot be
   carried by a transfer file. */
static void dbRefuseField(ArticleRec **article, GarmentRec **garment) {
  Str255 quoted;
  if (article) {
    makeQuotedNameMsg((*article)->name, quoted);
  } else {
    std::string zName = "The garment '" + pToString((*garment)->fileInfo.name) + "'";
    CopyCStringToPascal(zName.c_str(), quoted);
  }
  errorMessage(kErrTransferFieldUnsafe, quoted);
}

/* Every text field of the garment can be carried: 1, or 0 after the message. */
static int dbGarmentFieldsClean(GarmentRec **garment) {
  Str255 path;
  getFileInfoPathName((*garment)->fileInfo, path);
  std::string zPath = pToString(path);
  if (!transferFieldIsClean(zPath.c_str())) {
    dbRefuseField(nullptr, garment);
    return 0;
  }
  for (ArticleRec **a = (*garment)->articles; a; a = (*a)->next) {
    if (!transferFieldIsClean((*a)->name) || !transferFieldIsClean((*a)->text2)) {
      dbRefuseField(a, garment);
      return 0;
    }
  }
  return 1;
}

// Answers 0 for success and 1 for failure, the reverse of the write functions below. On success
// the text stays in the transfer buffer, and the caller must write and free it. A garment without
// articles succeeds with an empty text.
int buildPatternDataText(void) {
  GarmentRec **garment = gCurGarment;
  if (!garment || !dbGarmentFieldsClean(garment) || !newTransferText()) return 1;
  Str255 name, path;
  garmentStyleName(garment, name);
  getFileInfoPathName((*garment)->fileInfo, path);
  macPathToWinPath(path[0], path + 1);
  // The root folder is taken off while the path is in Windows form but before its characters are
  // translated. A nonzero result becomes "1" in the third field.
  const int notStripped = stripDbRootFolder(path);
  translateChars(path[0], path + 1, kToFileChars);
  // These three fields are the same for every article, so they are built once and repeated at the
  // start of each line.
  const std::string zHead = pToString(name) + "\t" + pToString(path) + "\t" + (notStripped ? "1" : "0");
  long nLine = 0;
  for (ArticleRec **a = (*garment)->articles; a; a = (*a)->next) {
    const ArticleRec *p = *a;
    char zNumbers[80];
    snprintf(zNumbers, sizeof zNumbers, "%ld", ++nLine);
    std::string zLine = zHead + "\t" + zNumbers + "\t" + (p->name ? p->name : "");
    // Two 32-bit numbers of at most 11 characters, three tabs and the closing zero need 26 bytes,
    // well within the 80.
    snprintf(zNumbers, sizeof zNumbers, "\t%d\t%d\t", (int)p->quantity, (int)articleFlipValue(p));
    zLine += zNumbers;
    zLine += p->text2 ? p->text2 : "";
    // Completes nine tab-separated fields: style, path, strip result, line number, article name,
    // quantity, flip value, second text and flag. The second article of "SHIRT" thus has 2 in its
    // fourth field.
    zLine += (articleFlagWord(p) & 1) ? "\t0\n" : "\t1\n";
    if (!appendTransferText(zLine.data(), (long)zLine.size())) {
      freeTransferText();
      return 1;
    }
  }
  return 0;
}

// Writes only the style name, yet runs the same check on the whole garment, so an article text
// that cannot be carried stops this file too.
int buildSearchText(void) {
  GarmentRec **garment = gCurGarment;
  if (!garment || !dbGarmentFieldsClean(garment) || !newTransferText()) return 1;
  Str255 name;
  garmentStyleName(garment, name);
  const std::string zLine = pToString(name) + "\n";
  if (!appendTransferText(zLine.data(), (long)zLine.size())) {
    freeTransferText();
    return 1;
  }
  return 0;
}

// Takes a builder's result, where 0 means the text is ready; a failed build skips the write. The
// buffer is released on either path, and the answer turns to 1 for success.
static int dbWriteBuilt(int built, ConstStringPtr name) {
  int ok = built == 0 && writeDbTransferFile(kTextFileKind, name, gTransferVol, gTransferDir);
  freeTransferText();
  return ok;
}

int writePatternDataTransfer(void) { return dbWriteBuilt(buildPatternDataText(), kPatternDataName); }
int writeSearchTransfer(void) { return dbWriteBuilt(buildSearchText(), kSearchName); }

// Answers 0 only when the hand-over ran; every earlier exit gives 1. Having no current garment
// ends the export without a message.
long exportPatternDataFile(void) {
  traceCmd("exportPatternDataFile", 0, 0, 0, 0);
  if (!gDbFolderPath[0]) {
    internalMessageC("DB Folder location is not set; See Preferences.");
    return 1;
  }
  char zFolder[1024];
  if (!findDbFolder(zFolder, sizeof zFolder)) {
    errorMessage(kErrDbFolderMissing, gDbFolderPath);
    return 1;
  }
  if (!gCurGarment) return 1;
  /* The fields are checked before the wait, so that a refused garment never waits. */
  if (!dbGarmentFieldsClean(gCurGarment)) return 1;
  if (!waitForTransferFileGone(kPatternDataName, gTransferVol, gTransferDir)) {
    internalMessageC("Transfer file exists. It must be deleted.");
    return 1;
  }
  /* "pSearch.txt" follows only a written "PatternData.txt", and the hand-over only both. */
  if (!writePatternDataTransfer() || !writeSearchTransfer()) return 1;
  // Runs only once both files are written, so a failed write leaves the scrap untouched by this
  // export.
  gDbExportHooks.copyGarmentPatsToScrap(gCurGarment);
  dbUpdateOpenedWindows();
  return dbRunHandOver(kPatternHandOverKey, zFolder) == kDbHandOverRan ? 0 : 1;
}
