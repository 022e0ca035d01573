/*
 * sources.cpp: the check of a marker's source files (see sources.h).
 */
#include "marker/transfer/sources.h"
#include "marker/transfer/transferInt.h"

#include <string.h>

#include "marker/app/commands/mrksources.h"
#include "marker/app/prefs/mrkprefs.h"
#include "marker/model/fabricmatch.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "marker/transfer/carry.h"
#include "patmodel/garment.h"
#include "platform/toolbox/resources.h"
#include "services/ui/alerts.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/messages.h"
#include "services/util/progtext.h"
#include "storage/files/docfiles.h"
#include "storage/files/fileinfo.h"

namespace {

// A resolved place of a file: a length-prefixed name with its volume and folder. A folder of 0
// counts as not found.
struct FileAt {
  Str255 name;
  short vol = 0;
  long dir = 0;
};

// Names must agree byte for byte, so a difference in case alone makes two files. The lengths are
// compared first, which keeps memcmp within both names.
bool sameFile(const FileAt &a, const FileAt &b) {
  return a.vol == b.vol && a.dir == b.dir && a.name[0] == b.name[0] &&
         memcmp(a.name + 1, b.name + 1, a.name[0]) == 0;
}

/* The garment file's date; when it is not where its record says, the file of that name in the
   marker's own folder, which then counts as the garment's folder. */
bool garmentFileDate(MrkDoc **doc, GarmentRec **rec, FileAt *at, uint32_t *date) {
  resolveFileInfoDir((*rec)->fileInfo, at->name, &at->vol, &at->dir);
  if (at->dir != 0 && getFileModDate(at->name, at->vol, at->dir, date) == noErr) return true;
  Str255 markerName;
  short vol = 0;
  long dir = 0;
  resolveFileInfoDir((*(*doc)->patDoc)->fileInfo, markerName, &vol, &dir);
  if (dir == 0 || fileExists(at->name, vol, dir) != noErr) return false;
  if (getFileModDate(at->name, vol, dir, date) != noErr) return false;
  // The place is replaced only once the date has been read, since the caller resolves the article
  // files against this folder.
  at->vol = vol;
  at->dir = dir;
  return true;
}

}  // namespace

const unsigned char kTransferEmpty[1] = {0};

void showTransferAlert(short entry, ConstStringPtr second) {
  Str255 text;
  GetIndString(text, 1001, entry);
  // When this returns true the second text is blanked, for the log entry as well as for ParamText.
  if (placeAlertParam(text, second)) second = kTransferEmpty;
  alertLogRecordOwn(entry, text, second);
  // The log, the count and the last message are updated before the test below, so a suppressed
  // alert still leaves its trace.
  gMessageCount++;
  gLastMessage = entry;
  if (!alertsCanShow()) return;
  ParamText(text, second, kTransferEmpty, kTransferEmpty);
  positionDialogRes(FOUR_CC('A', 'L', 'R', 'T'), kTransferAlertId);
  showAlertKind(kTransferAlertId, 4);
}

// Returns 1 at the first file newer than its garment's stored date. The walk ends at the first
// undated garment or missing file too, so at most one of the two flags is set, and only with a
// result of 0.
int sourcesChanged(MrkDoc **doc, int *noDate, int *missing) {
  *noDate = *missing = 0;
  const char *fabric = (*(*doc)->params)->fabricName;
  for (MGarmentRec **g = (*doc)->garments; g; g = (*g)->next) {
    if ((*g)->flags & kGarmentSetAside) continue;
    GarmentRec **rec = (*g)->garmentRec;
    const uint32_t stored = (uint32_t)(*g)->filesWord;
    if (stored == 0 || !rec) {
      *noDate = 1;
      return 0;
    }
    /* A garment that never came from a file (made in memory, imported) has no source. */
    if ((*rec)->fileInfo.name[0] == 0) continue;
    FileAt garmentAt;
    uint32_t date = 0;
    if (!garmentFileDate(doc, rec, &garmentAt, &date)) {
      *missing = 1;
      return 0;
    }
    // Equal dates count as unchanged: with 5000 stored, 5000 passes and 5001 is a change.
    if (date > stored) return 1;
    // Starting from the garment's own file spares a second look at it. Only neighbours are
    // compared: articles in files A, A, B, A read A, B and A again.
    FileAt last = garmentAt;
    for (ArticleRec **a = (*rec)->articles; a; a = (*a)->next) {
      if ((*a)->quantity <= 0 || !isFabricMatch(fabric, (*a)->text2 ? (*a)->text2 : "")) continue;
      FileInfo info = (*a)->fileInfo;
      FileAt at;
      Boolean moved = 0;
      if (resolveFileInfoFolder(&info, at.name, &at.vol, &at.dir, garmentAt.vol, garmentAt.dir,
                                &moved) != noErr) {
        *missing = 1;
        return 0;
      }
      if (sameFile(at, last)) continue;
      last = at;
      if (getFileModDate(at.name, at.vol, at.dir, &date) != noErr) {
        *missing = 1;
        return 0;
      }
      if (date > stored) return 1;
    }
  }
  return 0;
}

// The pending flag is cleared before the check, whatever its outcome, but stays set when a guard
// returns early. At most one alert appears.
void warnSourcesChanged(MrkDoc **doc) {
  if (!doc || !(*doc)->options || !gGeneralFlagB || gQuietAlerts) return;
  (*(*doc)->options)->flags &= ~kMrkOptSourcesPending;
  Str255 name;
  getFileInfoName((*(*doc)->patDoc)->fileInfo, name);
  fileNameToTitle(name, name);
  int noDate = 0, missing = 0;
  if (sourcesChanged(doc, &noDate, &missing)) showTransferAlert(kMsgSourceChanged, name);
  else if (noDate) showTransferAlert(kMsgSourceUndated, name);
  else if (missing) showTransferAlert(kMsgSourceMissing, name);
}
