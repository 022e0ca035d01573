/*
 * garmentcmds.cpp: the garment commands (see garmentcmds.h).
 */
#include "storage/commands/garmentcmds.h"

#include <stdio.h>
#include <string.h>

#include "patmodel/current.h"
#include "patmodel/garment.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/sizelist.h"
#include "patmodel/sizelists.h"
#include "patmodel/windowinfo.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/resources.h"
#include "platform/toolbox/windows.h"
#include "services/menubar/cmdtrace.h"
#include "services/ui/memfail.h"
#include "services/ui/osdialogs.h"
#include "services/util/progtext.h"
#include "storage/commands/cmdhooks.h"
#include "storage/commands/cmdmessages.h"
#include "storage/commands/doccommands.h"
#include "storage/commands/filedialogs.h"
#include "storage/files/docfiles.h"
#include "storage/garfile/garfile.h"
#include "storage/patfile/garmentread.h"
#include "storage/patfile/patdocfile.h"

// Runs a garment's life from creation to closing and keeps its linked article list in step with
// the rows of its window. The commands work on gCurGarment, whose fileInfo holds the reference of
// the open file; saving and closing rely on that reference, so it is set before either can run.
// Window and list work goes through gDocCmdHooks. Other garments are read into a temporary record,
// and copies of their articles are appended to the current one. Sorting relinks the existing
// article records.
WindowPtr gGarmentWindow = nullptr;

namespace {

/* The prompts of the new garment's two file dialogs, in the prompt list. */
enum { kNewGarmentPromptList = 1005, kNewGarmentPrompt = 64, kFirstPatternPrompt = 65 };

/* The garment's name shown to the user: the file name without ".GAR", as window titles show
   file names (UTF-8 from the file system in the program's set). */
void garmentTitle(ConstStringPtr fileName, StringPtr out) {
  memcpy(out, fileName, (size_t)fileName[0] + 1);
  // The length test keeps the indexes inside the string, and | 0x20 folds capitals to small
  // letters. "COAT.GAR" has length 8: the dot is at 5, the letters at 6 to 8, and the length
  // becomes 4, leaving "COAT".
  if (out[0] >= 4 && out[out[0] - 3] == '.' && (out[out[0] - 2] | 0x20) == 'g' &&
      (out[out[0] - 1] | 0x20) == 'a' && (out[out[0]] | 0x20) == 'r')
    out[0] = (unsigned char)(out[0] - 4);
  fileNameToTitle(out, out);
}

// Makes a C string of n bytes in a new pointer block that the caller owns; null when memory ran
// short.
char *copyCString(const unsigned char *p, size_t n) {
  char *s = (char *)NewPtr((long)n + 1);
  if (allocFailed(s)) return nullptr;
  memcpy(s, p, n);
  s[n] = 0;
  return s;
}

/* The list's row of an article name already there, -1 when none. */
short rowOfName(const char *name) { return gDocCmdHooks.findGarmentListRow(name); }

/* Appends a copy of the article to dst with its row; 0 when memory ran short. */
int appendArticleCopy(ArticleRec **article, GarmentRec **dst) {
  // Copied before the list is touched, so a shortage leaves dst, its count and its rows as they
  // were.
  ArticleRec **copy = dupArticle(article);
  if (!copy) return 0;
  // link points at the pointer to be filled, so an empty list and the end of a long one are
  // handled alike.
  ArticleRec ***link = &(*dst)->articles;
  while (*link) link = &(**link)->next;
  *link = copy;
  (*dst)->articleCount++;
  // The count has been raised already, so the row number starts at 1: the first article gets row
  // number 1.
  gDocCmdHooks.addGarmentListRow((*dst)->articleCount, (*copy)->name ? (*copy)->name : "");
  return 1;
}

/* Message 79 with the article's name. */
void tellArticleExists(const char *name) {
  Str255 param;
  size_t n = strlen(name);
  // A Pascal string's length is one byte, so longer names are cut to 255 characters.
  if (n > 255) n = 255;
  param[0] = (unsigned char)n;
  memcpy(param + 1, name, n);
  showCmdMessage(kMsgArticleExists, param, 4);
}

/* ---- Sorting: a merge sort on the linked articles ---- */

int compareArticles(ArticleRec **a, ArticleRec **b) {
  // Orders by text2, then by name, with a null text counted as empty. strcmp compares bytes, so
  // "Z" comes before "a".
  const char *ta = (*a)->text2 ? (*a)->text2 : "", *tb = (*b)->text2 ? (*b)->text2 : "";
  int c = strcmp(ta, tb);
  if (c != 0) return c;
  return strcmp((*a)->name ? (*a)->name : "", (*b)->name ? (*b)->name : "");
}

// Merges two sorted lists by relinking their records; either list may be null. tail is the address
// of the link to fill next, so the first record needs no special case, and the remainder of the
// longer list is attached in one step.
ArticleRec **mergeArticles(ArticleRec **a, ArticleRec **b) {
  ArticleRec **head = nullptr;
  ArticleRec ***tail = &head;
  while (a && b) {
    /* Equal keys: the record of the second half comes first. */
    if (compareArticles(a, b) < 0) {
      *tail = a;
      tail = &(*a)->next;
      a = (*a)->next;
    } else {
      *tail = b;
      tail = &(*b)->next;
      b = (*b)->next;
    }
  }
  *tail = a ? a : b;
  return head;
}

// Splits the list into alternate records, sorts both halves recursively and merges them. Records A
// B C D E split into A C E and B D. A list of none or one record ends the recursion.
ArticleRec **sortArticleList(ArticleRec **list) {
  if (!list || !(*list)->next) return list;
  /* Every second record moves to a list of its own. */
  ArticleRec **second = nullptr;
  ArticleRec ***secondTail = &second;
  for (ArticleRec **p = list; p && (*p)->next;) {
    ArticleRec **moved = (*p)->next;
    (*p)->next = (*moved)->next;
    (*moved)->next = nullptr;
    *secondTail = moved;
    secondTail = &(*moved)->next;
    // The moved record has been unlinked by now, so this steps to the one after it: from A past B
    // to C.
    p = (*p)->next;
  }
  return mergeArticles(sortArticleList(list), sortArticleList(second));
}

} // namespace

void garmentRowText(int32_t number, const char *name, char *out, int cap) {
  // The width of 3 is a minimum: 7 gives "  7.", while 1000 takes four places and shifts the name.
  // Text beyond cap is cut.
  snprintf(out, (size_t)cap, "%3d.  %s", (int)number, name ? name : "");
}

int isGarmentOpen(void) { return gGarmentWindow != nullptr; }

// Makes a new garment: asks for its file, creates and opens it, builds the window and, with
// withPattern, a first pattern. The answer is 1 once the garment exists, even when the pattern was
// not made or saved.
long saveGarmentCmd(ConstStringPtr name, int32_t withPattern) {
  traceCmd("saveGarmentCmd", withPattern, 0, 0, 0);
  Str255 fileName;
  memcpy(fileName, name, (size_t)name[0] + 1);
  short vol = 0;
  long dirID = 0;
  /* A new garment and its first pattern are named in two dialogs in a row: each says what it
     names. */
  Str255 prompt;
  GetIndString(prompt, kNewGarmentPromptList, kNewGarmentPrompt);
  // Set just before the dialog it belongs to; the pattern's dialog below gets its own prompt the
  // same way.
  setNextFileDialogPrompt(prompt);
  if (!askSaveFileName(kFileKindGarment2, fileName, &vol, &dirID)) return 0;
  if (!createDocFile(kGarFileKind, fileName, vol, dirID)) return 0;
  short ref = 0;
  if (openDocFile(fileName, vol, dirID, &ref, kOpenReadWrite, kBufNone) != 1) return 0;
  if (!gDocCmdHooks.newGarmentWindow(fileName) || !gCurGarment) {
    // Without a window there is no garment to own the file, so the newly created file is closed
    // and deleted again.
    closeDocFile(ref, vol);
    deleteDocFile(fileName, vol, dirID);
    return 0;
  }
  FileInfo *info = &(*gCurGarment)->fileInfo;
  setFileInfoFolderFlags(info, fileName, vol, dirID);
  // The file stays open; later saves and the closing take the reference from here.
  info->fileRef = ref;
  Str255 title;
  garmentTitle(fileName, title);
  char *style = copyCString(title + 1, title[0]);
  if (style) {
    // The old style name is released only once the new copy exists, so a memory shortage keeps the
    // old one.
    DisposePtr((Ptr)(*gCurGarment)->styleName);
    (*gCurGarment)->styleName = style;
  }
  installGarmentSizes(gCurGarment);
  gDocCmdHooks.addGarmentWindowMenuItem(gGarmentWindow, title);
  ShowWindow(gGarmentWindow);
  SelectWindow(gGarmentWindow);
  if (withPattern && gDocCmdHooks.newUntitledPWindow()) {
    WindowPtr window = gCurPatWindow;
    PatDoc **doc = gCurPatDoc;
    if (window && doc) {
      // The pattern's document carries the garment's title while it is being saved; if the save
      // answers 0, the name goes back to the window's title.
      setFileInfoName(&(*doc)->fileInfo, title);
      GetIndString(prompt, kNewGarmentPromptList, kFirstPatternPrompt);
      setNextFileDialogPrompt(prompt);
      if (!saveAsPatternCmd(window)) {
        Str255 winTitle;
        GetWTitle(window, winTitle);
        setFileInfoName(&(*doc)->fileInfo, winTitle);
      }
    }
  }
  return 1;
}

int openGarmentCmd(void) {
  Str255 name;
  short vol = 0;
  long dirID = 0;
  if (!askOpenFileName(kFileKindGarment2, name, &vol, &dirID)) return 0;
  FileInfo info;
  memset(&info, 0, sizeof info);
  setFileInfoFolderFlags(&info, name, vol, dirID);
  if (!openGarmentFile(name, vol, dirID, &info)) return 0;
  ShowWindow(gGarmentWindow);
  SelectWindow(gGarmentWindow);
  return 1;
}

// Opens the file, builds the window and reads the garment into it. Each failure undoes the steps
// before it: the window is disposed if it was made, and the file is closed.
int openGarmentFile(ConstStringPtr name, short vol, long dirID, FileInfo *info) {
  short ref = 0;
  if (openDocFile(name, vol, dirID, &ref, kOpenReadWrite, kBufNone) != 1) return 0;
  info->fileRef = ref;
  info->noSaveAsk = 0;
  if (!gDocCmdHooks.newGarmentWindow(name) || !gCurGarment) {
    closeDocFile(ref, vol);
    return 0;
  }
  int converted = 0;
  if (!readGarment(ref, &converted)) {
    gDocCmdHooks.disposeGarmentWindow();
    gGarmentWindow = nullptr;
    closeDocFile(ref, vol);
    return 0;
  }
  gDocCmdHooks.fillGarmentList();
  // Must come before saveGarmentFile below, which takes the name, folder and file reference from
  // the garment's own fileInfo.
  copyFileInfo(*info, &(*gCurGarment)->fileInfo);
  installGarmentSizes(gCurGarment);
  Str255 title;
  fileNameToTitle(name, title);
  gDocCmdHooks.addGarmentWindowMenuItem(gGarmentWindow, title);
  // A garment that had to be converted while reading is written back at once.
  if (converted) saveGarmentFile();
  return 1;
}

long saveGarmentFile(void) {
  if (!gCurGarment) return 0;
  Str255 name;
  short vol = 0;
  long dirID = 0;
  resolveFileInfoDir((*gCurGarment)->fileInfo, name, &vol, &dirID);
  // Passed by address to the save and stored back whatever the result, so fileInfo follows the
  // reference if the save replaces it.
  short ref = (short)(*gCurGarment)->fileInfo.fileRef;
  /* Written through the write buffer as a document is: a garment of thousands of articles
     is otherwise a system call per field. */
  int ok = saveThroughTempFile(name, vol, dirID, &ref, 1, kBufWrite4, writeGarment);
  (*gCurGarment)->fileInfo.fileRef = ref;
  return ok;
}

int closeGarment(void) {
  if (!gGarmentWindow) return 1;
  // Comes first because the user can cancel here, and the garment is then still whole and open.
  if (!closeAllPatWindows(FrontWindow())) return 0;
  // Saving needs the file reference, so it goes before the file is closed and the reference
  // cleared.
  if (gPreviewChanged) saveGarmentFile();
  if (gCurGarment && (*gCurGarment)->fileInfo.fileRef != 0) {
    closeDocFile((short)(*gCurGarment)->fileInfo.fileRef, (short)(*gCurGarment)->fileInfo.vRefNum);
    (*gCurGarment)->fileInfo.fileRef = 0;
  }
  gDocCmdHooks.disposeGarmentWindow();
  gGarmentWindow = nullptr;
  return 1;
}

// Points every article that refers to oldInfo's file to newInfo. The file reference copied along
// is cleared in the article, and the garment is saved once after the loop, only if something
// matched.
void renameArticleFiles(FileInfo oldInfo, FileInfo newInfo) {
  if (!gCurGarment) return;
  int changed = 0;
  for (ArticleRec **a = (*gCurGarment)->articles; a; a = (*a)->next) {
    if (!equalFileInfo((*a)->fileInfo, oldInfo)) continue;
    copyFileInfo(newInfo, &(*a)->fileInfo);
    (*a)->fileInfo.fileRef = 0;
    changed = 1;
  }
  if (changed) saveGarmentFile();
}

long addPatFileToGarment(void) {
  traceCmd("addPatFileToGarment", 0, 0, 0, 0);
  int any = 0;
  for (;;) {
    Str255 name;
    short vol = 0;
    long dirID = 0;
    // The dialog comes back after each file until the user cancels; a file that could not be added
    // does not end the loop.
    if (!askOpenFileName(kFileKindPattern2, name, &vol, &dirID)) break;
    if (readFileForGarment(name, vol, dirID)) any = 1;
  }
  return any;
}

// Appends copies of src's articles to dst and leaves src's own list to the caller. An empty dst
// takes over src's sizes; otherwise the size lists must agree. Names already listed are reported
// and skipped, so 1 can also mean that nothing new was appended.
int appendGarmentArticles(GarmentRec **src, GarmentRec **dst) {
  if (!src || !dst || !(*src)->articles) return 0;
  if (!(*dst)->articles) {
    if (!copyGarmentSizes(src, dst)) return 0;
  } else {
    int32_t reason = 0;
    if (!sameSizeLists((*src)->sizeCount, (*src)->baseSize, (*src)->sizeNames, (*dst)->sizeCount,
                       (*dst)->baseSize, (*dst)->sizeNames, 1, &reason)) {
      showCmdMessage(kMsgSizeMismatch, nullptr, 2);
      gDocCmdHooks.showSizeMismatch(reason, src, kMsgSizeListsDiffer);
      return 0;
    }
  }
  for (ArticleRec **a = (*src)->articles; a; a = (*a)->next) {
    const char *name = (*a)->name ? (*a)->name : "";
    if (rowOfName(name) >= 0) {
      tellArticleExists(name);
      continue;
    }
    if (!appendArticleCopy(a, dst)) return 0;
  }
  return 1;
}

long addGarmentFileCmd(void) {
  traceCmd("addGarmentFileCmd", 0, 0, 0, 0);
  GarmentRec **kept = gCurGarment;
  if (!kept) return 0;
  int added = 0;
  for (;;) {
    Str255 name;
    short vol = 0;
    long dirID = 0;
    if (!askOpenFileName(kFileKindGarment, name, &vol, &dirID)) break;
    short ref = 0;
    if (openDocFile(name, vol, dirID, &ref, kOpenReadWrite3, kBufNone) != 1) break;
    GarmentRec **read = newDefaultGarment();
    if (!read) {
      closeDocFile(ref, vol);
      break;
    }
    // readGarment is given only the file and works on the current garment, so the temporary record
    // stands in during the read. kept is put back straight afterwards, before articles are
    // appended and rows drawn.
    gCurGarment = read;
    int converted = 0;
    int ok = readGarment(ref, &converted);
    closeDocFile(ref, vol);
    gCurGarment = kept;
    if (ok && appendGarmentArticles(read, kept)) {
      added = 1;
      gDocCmdHooks.redrawGarmentList();
    }
    // Can be released even after a successful append, since kept received copies.
    disposeGarment(read);
    // An unreadable file ends the command, while a size mismatch only leads to the next dialog.
    if (!ok) break;
  }
  gCurGarment = kept;
  if (added) installGarmentSizes(kept);
  return added;
}

long removeSelGarmentRow(void) {
  traceCmd("removeSelGarmentRow", 0, 0, 0, 0);
  if (!gCurGarment) return 0;
  short row = gDocCmdHooks.getSelGarmentRow();
  if (row < 0) return 0;
  /* Names come from the articles, never from the row texts, whose number may be wider than
     its column. */
  ArticleRec **article = getGarmentArticleAt(row);
  if (!article) return 0;
  // Copied out first, so the name passed on does not lie in the article that is being removed.
  char name[256];
  snprintf(name, sizeof name, "%s", (*article)->name ? (*article)->name : "");
  int result = gDocCmdHooks.removePatFromGarment(name, row);
  if (!result) return 0;
  gDocCmdHooks.deleteGarmentListRow(row);
  (*gCurGarment)->articleCount--;
  gDocCmdHooks.selectGarmentRow(row);
  // The rows after the removed one move up and need new numbers. Removing row 2 of five leaves a
  // count of 4, and rows 2 and 3 are rewritten with numbers 3 and 4. After removing the last row
  // this is null and nothing is rewritten.
  ArticleRec **a = getGarmentArticleAt(row);
  for (short r = row; r < (*gCurGarment)->articleCount && a; r++, a = (*a)->next) {
    gDocCmdHooks.clearGarmentListRow(r);
    gDocCmdHooks.insertGarmentListRow(r, r + 1, (*a)->name ? (*a)->name : "");
  }
  return result;
}

long sortGarmentArticles(void) {
  traceCmd("sortGarmentArticles", 0, 0, 0, 0);
  // Answers 1 even without a garment; there is nothing to sort then.
  if (!gCurGarment) return 1;
  (*gCurGarment)->articles = sortArticleList((*gCurGarment)->articles);
  gDocCmdHooks.refreshGarmentList();
  return 1;
}

// n counts from 0, unlike the numbers shown in the rows. Null when n is out of range or the chain
// ends before it.
ArticleRec **getGarmentArticleAt(int32_t n) {
  if (!gCurGarment || n < 0 || n >= (*gCurGarment)->articleCount) return nullptr;
  ArticleRec **a = (*gCurGarment)->articles;
  for (int32_t i = 0; a && i < n; i++) a = (*a)->next;
  return a;
}
