/*
 * vetimport.cpp: the VET import (see vetimport.h). The piece list is outside input: every
 * entry is checked against the file's end, the table holds kVetMaxEntries, and the names that
 * come from the file pass the shared file-name sanitiser before they name a file.
 */
#include "design/exchange/vetimport.h"

#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "design/exchange/dxffinish.h"
#include "design/exchange/ibafile.h"
#include "design/exchange/ibaimport.h"
#include "design/tools/selsummary.h"
#include "patmodel/current.h"
#include "patmodel/garment.h"
#include "patmodel/garmentadd.h"
#include "patmodel/patdoc.h"
#include "patmodel/patattrs.h"
#include "patmodel/pattern.h"
#include "patmodel/windowinfo.h"
#include "patmodel/sizelist.h"
#include "platform/toolbox/events.h"
#include "platform/toolbox/files.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/pstrings.h"
#include "services/menubar/cmdtrace.h"
#include "services/ui/memfail.h"
#include "services/ui/osdialogs.h"
#include "services/util/filenames.h"
#include "shell/views/zoom.h"
#include "shell/windows/docwindows.h"
#include "storage/commands/filedialogs.h"
#include "storage/commands/garmentcmds.h"
#include "storage/files/docfiles.h"
#include "storage/files/fileinfo.h"
#include "storage/files/filenames.h"

namespace {

std::string pstr(const unsigned char *s) { return std::string((const char *)s + 1, s[0]); }

}  // namespace

int readVetEntry(const char *alertName, const uint8_t *data, int32_t d, VetEntry *entry) {
  // The last byte used below is data[19], the low half of the angle, so 24 bytes cover every read.
  if (d < 24) {
    ibaNamedAlert(alertName, "fewer bytes than expected in VET entity.");
    return 0;
  }
  // An odd length is reported but not refused; the fields sit at fixed offsets, and bytes beyond
  // them are ignored.
  if (d != 62) ibaNamedAlert(alertName, "unexpected number of bytes in VET entity.");
  memcpy(entry->rawName, data, 6);
  decodeRadixName(data, entry->name);
  entry->q1 = readBE16(data + 6);
  entry->q2 = readBE16(data + 8);
  entry->material[0] = (char)data[10];
  entry->material[1] = (char)data[11];
  entry->material[2] = 0;
  entry->angle = readBE16(data + 18);
  if (readBE16(data + 16) != 0) ibaNamedAlert(alertName, "unexpected non-zero value in VET entity");
  entry->patId = -1;
  entry->repeated = 0;
  return 1;
}

int readVetEntries(const char *alertName, const uint8_t *bytes, size_t size, VetEntry *entries,
                   int32_t *count, char garmentName[10]) {
  *count = 0;
  garmentName[0] = 0;
  // The header reads end with the word at offset 52, which needs bytes 52 and 53, hence 54.
  if (size < 54) {
    ibaNamedAlert(alertName, "No patterns in this VET.");
    return 0;
  }
  // The first word is the offset of the piece list from the start of the file. The loop checks it
  // before reading, so an offset beyond the end gives an empty list and the alert after the loop.
  const int32_t list = readBE16(bytes);
  unsigned char name[10];
  decodeRadixName(bytes + 2, name);
  // The length byte gives both the size of the copy and the place of the closing zero; ten bytes
  // hold nine characters and that zero.
  memcpy(garmentName, name + 1, name[0]);
  garmentName[name[0]] = 0;
  const int16_t h48 = readBE16(bytes + 48), h50 = readBE16(bytes + 50), h52 = readBE16(bytes + 52);
  if (!((h48 == 6 || h48 == 5) && h50 == 1 && h52 == 0))
    ibaNamedAlert(alertName, "unexpected value in VET header (1).");
  /* Entries until a word of 2 or less, or the end of the file when the end word is missing. */
  long p = list;
  while (p >= 0 && (size_t)p + 2 <= size) {
    // The length word counts its own two bytes: 64 means 62 data bytes follow, and 2 means none,
    // which ends the list.
    const int32_t d = (int16_t)(readBE16(bytes + p) - 2);
    if (d <= 0) break;
    p += 2;
    // A cut-off last entry ends the list, but the entries before it are kept and the import goes
    // on with them.
    if ((size_t)p + (size_t)d > size) {
      ibaNamedAlert(alertName, "fewer bytes than expected in VET entity.");
      break;
    }
    // Unlike a cut-off entry, an entry beyond the table refuses the whole file. The test comes
    // before the write, so entries[500] is never touched.
    if (*count >= kVetMaxEntries) {
      ibaNamedAlert(alertName, "more than 500 entries in this VET - can't handle.");
      return 0;
    }
    VetEntry *e = &entries[*count];
    memset(e, 0, sizeof *e);
    // Set before the call because readVetEntry returns early on a short entry without setting it.
    // Such an entry is still counted, and -1 keeps garmentFromVet from looking up pattern 0 for
    // it.
    e->patId = -1;
    readVetEntry(alertName, bytes + p, d, e);
    (*count)++;
    p += d;
  }
  if (*count == 0) {
    ibaNamedAlert(alertName, "No patterns in this VET.");
    return 0;
  }
  return 1;
}

// Looks for the first earlier entry with the same stored name and takes over its pattern id. The
// entries must be handled in rising order, so that the earlier id is settled: for A, B, A the
// third takes the id of the first. If that file failed, its -1 is copied too and the file is not
// tried again.
int reuseRepeatedEntry(VetEntry *entries, int32_t index) {
  for (int32_t j = 0; j < index; j++) {
    if (memcmp(entries[j].rawName, entries[index].rawName, 6) == 0) {
      entries[index].patId = entries[j].patId;
      entries[index].repeated = 1;
      return 1;
    }
  }
  return 0;
}

int ibaFileMatches(const VetEntry *entry, const unsigned char *fileName, short volume,
                   long directory, int strict) {
  short ref = 0;
  // A missing file is an ordinary answer here, so error messages are held back for the open alone
  // and the caller's setting is put back at once.
  const long quiet = gQuietFileErrors;
  gQuietFileErrors = 1;
  const int opened = openDocFile(fileName, volume, directory, &ref, kOpenRead, kBufNone);
  gQuietFileErrors = quiet;
  if (opened != 0) return 0;  /* quiet: the platform's code, 0 for success */
  uint8_t head[18];
  // n goes in as the bytes wanted and comes back as the bytes read, which is how a short file is
  // noticed. Eighteen bytes reach just to the end of the name at 12 to 17.
  long n = (long)sizeof head;
  const int read = readDocFile(ref, &n, head);
  closeDocFile(ref, volume);
  /* The version word and the name bytes only from a file long enough to hold them. */
  if (!read || n < (long)sizeof head) return 0;
  const int16_t version = readBE16(head + 4);
  const int old = ibaOldVersion(version);
  // Without strict, an old file is accepted on its file name alone; newer ones must still match by
  // bytes.
  if (!strict && old) return 1;
  // Old versions are compared on the first four name bytes only, newer ones on all six.
  return memcmp(head + 12, entry->rawName, old ? 4 : 6) == 0;
}

int scanForIbaFile(const VetEntry *entry, unsigned char *fileNameOut, short volume, long directory) {
  CatInfo info;
  // Catalog positions count from 1, and the first failing call marks the end of the folder.
  for (int16_t index = 1; GetCatInfoByIndex(volume, (int32_t)directory, index, &info) == noErr; index++) {
    if (info.attributes & kioFlAttribDirMask) continue;
    if (!hasFileExtension(info.name, ".IBA")) continue;
    // Strict, because the name of a file met in a scan says nothing about the entry; even an old
    // version has to match by its bytes.
    if (ibaFileMatches(entry, info.name, volume, directory, 1)) {
      memcpy(fileNameOut, info.name, (size_t)info.name[0] + 1);
      return 1;
    }
    // Stops before index++ would go past the largest int16_t.
    if (index == 32767) break;
  }
  return 0;
}

int findIbaFile(const VetEntry *entry, unsigned char *fileNameOut, short volume, long directory) {
  char safe[64];
  sanitiseFileName(pstr(entry->name).c_str(), safe, sizeof safe, 9);
  // If nothing is left of the name after cleaning, the direct try is skipped and the scan decides
  // by the stored bytes.
  if (safe[0]) {
    char text[80];
    snprintf(text, sizeof text, "%s.IBA", safe);
    CopyCStringToPascal(text, fileNameOut);
    // A file with the right name but other name bytes fails here, and the folder is then scanned
    // for the real one.
    if (ibaFileMatches(entry, fileNameOut, volume, directory, 0)) return 1;
  }
  return scanForIbaFile(entry, fileNameOut, volume, directory);
}

int importVetPattern(short volume, long directory, VetEntry *entry) {
  Str255 file;
  if (!findIbaFile(entry, file, volume, directory)) {
    ibaNamedAlert(pstr(entry->name).c_str(), "iba file not found");
    return 0;
  }
  if (!readIbaFile(file, volume, directory)) {
    ibaNamedAlert(pstr(file).c_str(), "IBA file could not be read.");
    return 0;
  }
  // The piece just read is taken to be the first pattern in the list that is not a linked copy.
  // The id is kept rather than the handle, and garmentFromVet looks the pattern up again by it.
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
    if (!((*p)->attrs & kAttrLinkedCopy)) {
      entry->patId = (*p)->id;
      break;
    }
  }
  return 1;
}

int garmentFromVet(const VetEntry *entries, int32_t count, const char *garmentName) {
  if (!gCurPatDoc || !(*gCurPatDoc)->firstPat || !gCurGarment) return 0;
  /* The garment takes the sizes of the first pattern that has some. */
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
    const SizeListRec *l = (*p)->sizeList;
    if (l && l->count > 0) {
      setGarmentSizes(l->count, l->baseSize, l->names, gCurGarment);
      break;
    }
  }
  // New articles are expected behind the existing ones, so k starts at the old count: with two
  // articles present, the first piece is fetched at index 2.
  int32_t k = (*gCurGarment)->articleCount;
  for (int32_t i = 0; i < count; i++) {
    const VetEntry &e = entries[i];
    // An entry whose file was not read still has -1 and gets the alert instead of an article. A
    // repeated entry finds the shared pattern and gets an article of its own with its own
    // quantities.
    PatRec **pat = e.patId >= 0 ? findPatByID(e.patId, gCurPatDoc) : nullptr;
    if (!pat || !isPatVisible(pat)) {
      ibaNamedAlert("", "Set garment info: can't find pattern in pat file.");
      continue;
    }
    /* With the import preference on, a name that begins with the garment's name loses it. */
    if (gStripStylePrefix && garmentName && garmentName[0])
      updatePatName(pat, garmentName, gStripPrefixSeparator);
    if (!addPatAsArticle(pat, 0, 1)) continue;
    ArticleRec **a = getArticleFromIndex(k, gCurGarment);
    if (!a) continue;
    k++;
    const char material[3] = {e.material[0], e.material[1], 0};
    setArticleMaterial(a, material);
    (*a)->quantity = e.q1 + e.q2;
    (*a)->quantity2 = e.q2;
    /* The angle goes where the garment file keeps an article's rotation and the marker lays
       it from (value3); value1 is the article's flag word. */
    (*a)->value3 = e.angle;
  }
  return 1;
}

// Decodes the list before opening a window, so a refused file leaves no empty window behind. Every
// way out frees the entry table, and bytes is freed on all of them too.
int parseVetData(const unsigned char *fileName, short volume, long directory, uint8_t *bytes,
                 size_t size) {
  const std::string alert = pstr(fileName);
  VetEntry *entries = (VetEntry *)NewPtrClear((Size)kVetMaxEntries * (Size)sizeof(VetEntry));
  if (allocFailed(entries)) {
    DisposePtr((Ptr)bytes);
    return 0;
  }
  int32_t count = 0;
  char garmentName[10];
  const int ok = readVetEntries(alert.c_str(), bytes, size, entries, &count, garmentName);
  // The entries hold copies of all they need, so the file's block can go before the long part of
  // the import.
  DisposePtr((Ptr)bytes);
  // The order of the tests matters: a window is only asked for once the list has been read.
  if (!ok || !newUntitledPWindow() || !gCurPatDoc) {
    DisposePtr((Ptr)entries);
    return 0;
  }
  (*gCurPatDoc)->grainDir = 1;
  /* The window and the document are named after the garment, with ".PAT". */
  if (gCurPatWindow && gCurGarment) {
    char base[256];
    snprintf(base, sizeof base, "%s", (*gCurGarment)->styleName ? (*gCurGarment)->styleName : "");
    char text[300];
    // 251 characters and the four of ".PAT" make 255, the most a Str255 can hold.
    snprintf(text, sizeof text, "%.251s.PAT", base);
    Str255 title;
    CopyCStringToPascal(text, title);
    // The menu item is taken out under the old title and added again after the change, so that it
    // shows the new one.
    removeWindowMenuItem(gCurPatWindow);
    SetWTitle(gCurPatWindow, title);
    addPWindowMenuItem(gCurPatWindow);
    setFileInfoFolderFlags(&(*gCurPatDoc)->fileInfo, title, 0, 0);
  }
  setImportPageSize();
  IbaPlacement place;
  // One placement record serves the whole loop, so each piece is placed with regard to those
  // before it.
  startIbaPlacement(&place);
  for (int32_t i = 0; i < count; i++) {
    /* A termination request ends the import between two patterns; nothing of it is kept. */
    if (tbTerminationRequested()) {
      // Closing the window drops the patterns read so far; the 0 returned makes importVetCmd close
      // the garment as well.
      if (gCurPatWindow) disposePWindow(gCurPatWindow);
      DisposePtr((Ptr)entries);
      return 0;
    }
    // The pattern is already in the document, so it is neither read nor placed a second time.
    if (reuseRepeatedEntry(entries, i)) continue;
    if (importVetPattern(volume, directory, &entries[i]))
      placeImportedPat((*gCurPatDoc)->firstPat, &place);
  }
  // A failure here is only reported: the patterns are in the window by now, and the import still
  // counts as done.
  if (!garmentFromVet(entries, count, garmentName))
    ibaNamedAlert(alert.c_str(), "Problem in creating garment.");
  if (gCurPatWindow) {
    setDocModified(gCurPatWindow);
    updatePWindow(gCurPatWindow, 0);
    zoomToFit(0);
  }
  DisposePtr((Ptr)entries);
  return 1;
}

int readVetFile(const unsigned char *fileName, short volume, long directory) {
  size_t size = 0;
  uint8_t *bytes = readIbaFileBytes(fileName, volume, directory, &size);
  if (!bytes) return 0;
  return parseVetData(fileName, volume, directory, bytes, size);
}

long importVetCmd(void) {
  traceCmd("importVetCmd", 0, 0, 0, 0);
  Str255 name;
  short vol = 0;
  long dirID = 0;
  if (!askOpenFileName(kFileKindVet, name, &vol, &dirID)) return 0;
  /* The garment file: the VET file's name without its last four characters, and ".GAR". */
  std::string base = pstr(name);
  // "SHIRT.VET" gives "SHIRT" and so "SHIRT.GAR"; the last four characters are cut without looking
  // at them.
  base = base.size() > 4 ? base.substr(0, base.size() - 4) : std::string();
  Str255 garment;
  CopyCStringToPascal((base + ".GAR").c_str(), garment);
  // The old garment has to be closed and the new one made before the file is read, since
  // garmentFromVet gives up without a current garment. Either step returning 0 ends the command
  // before the VET file is opened.
  if (!closeGarment()) return 0;
  if (!saveGarmentCmd(garment, 0)) return 0;
  // The garment was saved before it had articles, so it is saved again once they are in.
  if (readVetFile(name, vol, dirID))
    saveGarmentFile();
  else
    closeGarment();
  reportMemFailure(1);
  return 1;
}
