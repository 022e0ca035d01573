/*
 * garmentcopy.cpp: copying the garment with its pattern files (see garmentcopy.h).
 */
#include "design/garments/garmentcopy.h"

#include <stdio.h>
#include <string.h>

#include <vector>

#include "design/garments/articlepat.h"
#include "patmodel/current.h"
#include "patmodel/docfileinfo.h"
#include "patmodel/garment.h"
#include "patmodel/patdoc.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/resources.h"
#include "platform/toolbox/windows.h"
#include "services/ui/alerts.h"
#include "services/ui/osdialogs.h"
#include "services/ui/questions.h"
#include "services/util/progtext.h"
#include "storage/commands/autosave.h"
#include "storage/commands/cmdhooks.h"
#include "storage/commands/doccommands.h"
#include "storage/commands/filedialogs.h"
#include "storage/commands/garmentcmds.h"
#include "storage/files/docfiles.h"
#include "storage/files/fileinfo.h"
#include "storage/garfile/garfile.h"
#include "storage/patfile/patdocfile.h"

namespace {

// Saves the garment under a new name, copies the pattern files its articles use beside it, and
// then saves the garment again. copyGarmentCmd drives this: the garment and its window move to the
// new file first, then copyArticlePats calls copyArticlePat for each article. The arrays sources
// and copies pair each original location with its copy, so articles sharing a pattern file share
// one copy. Open documents move to the copies as well, so later saves go there.
const unsigned char kEmpty[1] = {0};

// Text that does not fit is cut: appending 10 characters to a string of 250 copies 5 and ends at
// length 255.
void appendC(StringPtr s, const char *c) {
  size_t n = strlen(c);
  if (s[0] + n > 255) n = 255 - s[0];
  memcpy(s + 1 + s[0], c, n);
  s[0] = (unsigned char)(s[0] + n);
}

/* A file of that name in the folder is replaced only when the user agrees. */
int mayWriteFile(ConstStringPtr name, short vol, long dirID) {
  // Any result but noErr means no such file was found, so nothing would be replaced and no
  // question is asked.
  if (fileExists(name, vol, dirID) != noErr) return 1;
  Str255 text;
  GetIndString(text, kMessageStrList, kAskReplaceCopyFile);
  char c[256];
  CopyPascalStringToC(name, c);
  appendC(text, " ");
  appendC(text, c);
  return askText(text, 4);
}

}  // namespace

void dropGarmentExtension(StringPtr name) {
  const unsigned n = name[0];
  // Setting bit 0x20 makes the letters lower case, so ".GAR" matches too. "Coat.GAR" has length 8,
  // the dot is at 5, and the new length is 4.
  if (n >= 4 && name[n - 3] == '.' && (name[n - 2] | 0x20) == 'g' && (name[n - 1] | 0x20) == 'a' &&
      (name[n] | 0x20) == 'r')
    name[0] = (unsigned char)(n - 4);
}

void copyFileName(ConstStringPtr base, int32_t n, StringPtr out) {
  memcpy(out, base, (size_t)base[0] + 1);
  // The longest ending, a hyphen, ten digits and ".pat", takes 15 characters, and 240 + 15 is
  // exactly 255. A base "Coat" gives "Coat.pat" for n 0 and "Coat-1.pat" for n 1.
  if (out[0] > 240) out[0] = 240;  /* room for the number and the extension */
  char tail[24];
  if (n == 0) snprintf(tail, sizeof tail, ".pat");
  else snprintf(tail, sizeof tail, "-%d.pat", (int)n);
  appendC(out, tail);
}

// Answers 1 when the article now points to a copy. On 0 the article was not pointed to one;
// missing is set only when neither pattern nor window could be reached.
int copyArticlePat(ArticleRec **article, ConstStringPtr base, short vol, long dirID,
                   int32_t *count, int32_t *nameNo, FileInfo *sources, FileInfo *copies,
                   int *missing) {
  for (int32_t k = 0; k < *count; k++)
    if (equalFileInfo((*article)->fileInfo, sources[k])) {
      copyFileInfo(copies[k], &(*article)->fileInfo);
      (*article)->fileInfo.fileRef = 0;
      return 1;
    }
  // The location is noted before the pattern is fetched, since later articles are matched against
  // sources by the location they record.
  FileInfo recorded;
  copyFileInfo((*article)->fileInfo, &recorded);
  WindowPtr window = nullptr;
  int wasOpen = 0;
  PatRec **pat = getArticlePat(article, &window, &wasOpen);
  PatDoc **doc = window ? docOfPWindow(window) : nullptr;
  if (!pat && !window) {
    *missing = 1;
    return 0;
  }
  if (!doc) return 0;
  Str255 name;
  copyFileName(base, *nameNo, name);
  /* A declined name is not offered to the next file: each name is asked for once. */
  (*nameNo)++;
  if (!mayWriteFile(name, vol, dirID)) return 0;
  if (!createDocFile(kPatFileKind, name, vol, dirID)) return 0;
  // writePatDoc is passed without a document, so gCurPatDoc names the one to write during the
  // save. It is put back before the result is tested, so a failed save restores it too.
  PatDoc **saved = gCurPatDoc;
  gCurPatDoc = doc;
  short ref = 0;
  const int ok = saveThroughTempFile(name, vol, dirID, &ref, 1, kBufWrite4, writePatDoc);
  gCurPatDoc = saved;
  if (!ok) return 0;
  clearDocModified(window);
  // The old file is let go only after the copy was saved, and before the document's file
  // information is overwritten, because closing needs the old reference and volume.
  const short oldRef = (short)(*doc)->fileInfo.fileRef;
  if (oldRef != 0) {
    deleteAutosaveFile(doc);
    closeDocFile(oldRef, (short)(*doc)->fileInfo.vRefNum);
  }
  // Both arrays are filled at the same index before the count rises. The open file reference stays
  // with the document; the stored copy and the article carry 0.
  copyFileInfo(recorded, &sources[*count]);
  setFileInfoFolderFlags(&(*doc)->fileInfo, name, vol, dirID);
  (*doc)->fileInfo.fileRef = ref;
  copyFileInfo((*doc)->fileInfo, &copies[*count]);
  copies[*count].fileRef = 0;
  (*count)++;
  Str255 title;
  patDocWindowTitle(doc, title);
  SetWTitle(window, title);
  // The menu item is taken out and added again after the title changed, so that it can show the
  // new name.
  gDocCmdHooks.removeWindowMenuItem(window);
  gDocCmdHooks.addPWindowMenuItem(window);
  ShowWindow(window);
  SelectWindow(window);
  copyFileInfo(copies[*count - 1], &(*article)->fileInfo);
  (*article)->fileInfo.fileRef = 0;
  return 1;
}

void copyArticlePats(ConstStringPtr base, short vol, long dirID) {
  if (!gCurGarment) return;
  // Each article adds at most one entry, so one slot per article is enough; at least one slot is
  // made even for an empty garment.
  const int32_t n = (*gCurGarment)->articleCount > 0 ? (*gCurGarment)->articleCount : 1;
  std::vector<FileInfo> sources((size_t)n), copies((size_t)n);
  const long quiet = gQuietFileErrors;
  gQuietFileErrors = 1;
  // A first pass fetches each pattern, with file errors kept quiet, before any article is pointed
  // to a copy.
  for (ArticleRec **a = (*gCurGarment)->articles; a; a = (*a)->next) {
    WindowPtr window = nullptr;
    int wasOpen = 0;
    getArticlePat(a, &window, &wasOpen);
  }
  gQuietFileErrors = quiet;
  int32_t count = 0, nameNo = 0;
  int missing = 0, any = 0;
  for (ArticleRec **a = (*gCurGarment)->articles; a && count < n; a = (*a)->next)
    if (copyArticlePat(a, base, vol, dirID, &count, &nameNo, sources.data(), copies.data(),
                       &missing))
      any = 1;
  if (!any) errorMessage(kErrNoPatCopied, kEmpty);
  else if (missing) errorMessage(kErrSomePatsMissing, kEmpty);
}

long copyGarmentCmd(void) {
  if (!gCurGarment || !gGarmentWindow) return 0;
  showAllArticlePats();
  Str255 name;
  CopyCStringToPascal((*gCurGarment)->styleName ? (*gCurGarment)->styleName : "", name);
  appendC(name, " Copy");
  short vol = 0;
  long dirID = 0;
  // Cancelling here leaves the garment and its file as they were.
  if (!askSaveFileName(kFileKindGarment2, name, &vol, &dirID)) return 0;
  if (!createDocFile(kGarFileKind, name, vol, dirID)) return 0;
  short ref = 0;
  if (!saveThroughTempFile(name, vol, dirID, &ref, 1, kBufNone, writeGarment)) return 0;
  FileInfo *info = &(*gCurGarment)->fileInfo;
  // The old garment file is closed only once the new one is written, so a failed save keeps the
  // garment on its old file.
  if (info->fileRef != 0) closeDocFile((short)info->fileRef, (short)info->vRefNum);
  setFileInfoFolderFlags(info, name, vol, dirID);
  info->fileRef = ref;
  Str255 title;
  memcpy(title, name, (size_t)name[0] + 1);
  dropGarmentExtension(title);
  fileNameToTitle(title, title);
  SetWTitle(gGarmentWindow, title);
  gDocCmdHooks.removeWindowMenuItem(gGarmentWindow);
  gDocCmdHooks.addGarmentWindowMenuItem(gGarmentWindow, title);
  Str255 base;
  memcpy(base, name, (size_t)name[0] + 1);
  dropGarmentExtension(base);
  char *style = (char *)NewPtr((long)base[0] + 1);
  // The old style name is freed only when its replacement exists; without memory it stays.
  if (style) {
    memcpy(style, base + 1, base[0]);
    style[base[0]] = 0;
    if ((*gCurGarment)->styleName) DisposePtr((*gCurGarment)->styleName);
    (*gCurGarment)->styleName = style;
  }
  copyArticlePats(base, vol, dirID);
  // The first save came before the style name and the articles' file locations changed, so the
  // garment must be written again to record them.
  return saveGarmentFile();
}
