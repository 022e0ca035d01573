/*
 * autosave.cpp: automatic saving and recovery (see autosave.h).
 */
#include "storage/commands/autosave.h"

#include <string.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "patmodel/current.h"
#include "patmodel/patdoc.h"
#include "platform/toolbox/cursors.h"
#include "platform/toolbox/dialogs.h"
#include "platform/toolbox/events.h"
#include "platform/toolbox/files.h"
#include "platform/toolbox/menus.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/tbtime.h"
#include "services/menubar/cmdtrace.h"
#include "services/menubar/menubar.h"
#include "services/ui/alerts.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/questions.h"
#include "storage/commands/cmdmessages.h"
#include "storage/files/docfiles.h"
#include "storage/garfile/garfile.h"
#include "storage/patfile/patdocfile.h"

long gAutosaveCount = 0;

namespace {

DocStateRec *stateOf(PatDoc **doc) { return doc && (*doc)->state ? *(*doc)->state : nullptr; }

/* The writer of an autosave, passed through the temporary file's context. */
struct AutosaveWriter {
  DocWriterProc writer;
};

int runAutosaveWriter(short ref, void *ctx) { return static_cast<AutosaveWriter *>(ctx)->writer(ref); }

/* The folder of the untitled documents kept at a termination request, made when make is set
   (readable by this user alone: it holds unsaved work). 1 with its volume and id. */
int keptFolder(Boolean make, short *vol, long *dirID) {
  char zPrefs[1024];
  int16_t prefsVol = 0;
  int32_t prefsDir = 0;
  const OSErr err = FindPrefsFolder(zPrefs, sizeof zPrefs, &prefsVol, &prefsDir);
  if (err != noErr && (err != fnfErr || !make || zPrefs[0] != '/')) return 0;
  const std::string folder = std::string(zPrefs) + "/Autosave";
  if (make) {
    mkdir(zPrefs, 0700);
    mkdir(folder.c_str(), 0700);
  }
  int16_t v = 0;
  int32_t d = 0;
  if (PathToDirID(folder.c_str(), &v, &d) != noErr) return 0;
  *vol = v;
  *dirID = d;
  return 1;
}

/* title and zExt as one name of at most 255 characters; n > 1 adds " n" before the
   extension. A '/' (which no file name holds) becomes '-'. */
void keptName(ConstStringPtr title, const char *zExt, int n, StringPtr out) {
  std::string base((const char *)title + 1, title[0]);
  for (char &c : base)
    if (c == '/') c = '-';
  std::string tail;
  if (n > 1) {
    tail += ' ';
    tail += std::to_string(n);
  }
  tail += zExt;
  if (base.size() + tail.size() > 255) base.resize(255 - tail.size());
  CopyCStringToPascal((base + tail).c_str(), out);
}

} // namespace

Boolean needsAutosave(PatDoc **doc) {
  DocStateRec *state = stateOf(doc);
  return state ? state->autosaveDirty != 0 : 0;
}

void setNeedsAutosave(PatDoc **doc, Boolean on) {
  DocStateRec *state = stateOf(doc);
  if (state) state->autosaveDirty = on ? 1 : 0;
}

uint32_t lastAutosaveTime(PatDoc **doc) {
  DocStateRec *state = stateOf(doc);
  return state ? (uint32_t)state->autosaveTime : 0;
}

void stampAutosaveTime(PatDoc **doc) {
  DocStateRec *state = stateOf(doc);
  if (!state) return;
  uint32_t now = 0;
  GetDateTime(&now);
  state->autosaveTime = (int32_t)now;
}

int getAutosaveLocation(FileInfo info, StringPtr nameOut, short *volOut, long *dirIDOut) {
  Str255 name;
  short vol = 0;
  long dirID = 0;
  resolveFileInfoDir(info, name, &vol, &dirID);
  if (dirID == 0) return 0;
  const unsigned char *p = name + 1;
  int n = name[0];
  if (n > 0 && p[0] == ':') {
    p++;
    n--;
  }
  unsigned char out[256];
  out[0] = '~';
  int len = 1;
  if (n + 1 <= 255) {
    memcpy(out + 1, p, (size_t)n);
    len = n + 1;
  } else {
    /* A cut name keeps its extension, and the cut falls between letters so that a UTF-8 name
       stays UTF-8: it moves back over the continuation bytes (10xxxxxx) at the cut, at most
       three, as many as one letter has. */
    const bool keepExt = n >= 4 && p[n - 4] == '.';
    int keep = keepExt ? 250 : 254;
    for (int i = 0; i < 3 && keep > 0 && (p[keep] & 0xC0) == 0x80; i++) keep--;
    memcpy(out + 1, p, (size_t)keep);
    len = 1 + keep;
    if (keepExt) {
      memcpy(out + len, p + n - 4, 4);
      len += 4;
    }
  }
  nameOut[0] = (unsigned char)len;
  memcpy(nameOut + 1, out, (size_t)len);
  *volOut = vol;
  *dirIDOut = dirID;
  return 1;
}

void autosavePatDoc(PatDoc **doc) {
  if (!doc) return;
  traceCmd("autosavePatDoc", 0, 0, 0, 0);
  gMenuHooks.adjustMenus();
  MenuHandle fileMenu = GetMenuHandle(kSaveMenuId);
  if (fileMenu && !IsMenuItemEnabled(fileMenu, kSaveMenuItem)) return;
  writePatDocAutosave(doc);
}

int writePatDocAutosave(PatDoc **doc) {
  if (!doc || (*doc)->fileInfo.dirID == 0) return 0;
  Str255 name;
  short vol = 0;
  long dirID = 0;
  if (!getAutosaveLocation((*doc)->fileInfo, name, &vol, &dirID)) return 0;

  CursHandle watch = GetCursor(watchCursor);
  if (watch) SetCursor(*watch);
  gQuietFileErrors = 1;
  gQuietDeleteErrors = 1;
  gAutosaving = 1;
  const int ok = writeAutosaveFile((*doc)->fileInfo, kPatFileKind, kBufWrite4, writePatDoc);
  gQuietFileErrors = 0;
  gQuietDeleteErrors = 0;
  gAutosaving = 0;
  InitCursor();
  if (ok) {
    setNeedsAutosave(doc, 0);
    gAutosaveCount++;
  }
  stampAutosaveTime(doc);
  return ok;
}

int writeAutosaveFile(FileInfo info, int kind, int bufMode, DocWriterProc writer) {
  Str255 name;
  short vol = 0;
  long dirID = 0;
  if (!getAutosaveLocation(info, name, &vol, &dirID)) return 0;
  /* The autosave takes the document's own permissions: a private document's autosave is
     private too. */
  Str255 docName;
  short docVol = 0;
  long docDir = 0;
  resolveFileInfoDir(info, docName, &docVol, &docDir);
  FSSpec docSpec, docFile;
  const FSSpec *modeOf = nullptr;
  if (FSMakeFSSpec(docVol, (int32_t)docDir, docName, &docSpec) == noErr &&
      FSpResolveLink(&docSpec, &docFile) == noErr)
    modeOf = &docFile;
  /* Anything under the autosave name but this user's own file (a link, a file another user
     put there) is removed rather than written through or given the document's contents;
     where it cannot be removed there is no autosave. */
  FSSpec autoSpec;
  if (FSMakeFSSpec(vol, (int32_t)dirID, name, &autoSpec) == noErr) {
    uint16_t mode = 0;
    Boolean own = 0;
    if ((FSpGetPermissions(&autoSpec, &mode, &own) != noErr || !own) &&
        FSpDelete(&autoSpec) != noErr)
      return 0;
  }
  AutosaveWriter w{writer};
  OSErr err = noErr;
  const int ok = writeFileThroughTemp(name, vol, dirID, kind, bufMode, runAutosaveWriter, &w,
                                      &err, modeOf);
  if (ok) setFileInvisible(name, vol, dirID, 1);
  return ok;
}

void deleteAutosaveAt(FileInfo info) {
  Str255 name;
  short vol = 0;
  long dirID = 0;
  if (!getAutosaveLocation(info, name, &vol, &dirID)) return;
  gQuietDeleteErrors = 1;
  if (fileExists(name, vol, dirID) == noErr) deleteDocFile(name, vol, dirID);
  gQuietDeleteErrors = 0;
  FSSpec spec;
  const OSErr err = FSMakeFSSpec(vol, static_cast<int32_t>(dirID), name, &spec);
  if (err == noErr || err == fnfErr) FSpRemoveStaleTemps(&spec);
}

void deleteAutosaveFile(PatDoc **doc) {
  if (doc) deleteAutosaveAt((*doc)->fileInfo);
}

short askUseAutosave(void) {
  return runCmdAlert(kRecoveryAlertId, kMsgUseAutosave, nullptr, 2, alertFilter, kRecoveryUseSaved);
}

int checkAutosaveRecovery(const FileInfo *info) {
  Str255 autoName;
  short autoVol = 0;
  long autoDir = 0;
  if (!getAutosaveLocation(*info, autoName, &autoVol, &autoDir)) return 1;
  if (fileExists(autoName, autoVol, autoDir) != noErr) return 1;
  /* Only an autosave this user made is offered: a link, or a file another user put under the
     name, could hold anything. */
  FSSpec planted;
  uint16_t autoMode = 0;
  Boolean own = 0;
  if (FSMakeFSSpec(autoVol, (int32_t)autoDir, autoName, &planted) != noErr ||
      FSpGetPermissions(&planted, &autoMode, &own) != noErr || !own)
    return 1;
  Str255 name;
  short vol = 0;
  long dirID = 0;
  resolveFileInfoDir(*info, name, &vol, &dirID);
  uint32_t docDate = 0, autoDate = 0;
  if (getFileModDate(name, vol, dirID, &docDate) != noErr ||
      getFileModDate(autoName, autoVol, autoDir, &autoDate) != noErr)
    return 1;
  if (autoDate <= docDate) return 1;
  short item = askUseAutosave();
  if (item == kRecoveryCancel) return 0;
  if (item != kRecoveryUseAutosave) return 1;
  FSSpec docSpec, autoSpec;
  if (FSMakeFSSpec(vol, (int32_t)dirID, name, &docSpec) != noErr ||
      FSMakeFSSpec(autoVol, (int32_t)autoDir, autoName, &autoSpec) != noErr)
    return 1;
  if (FSpExchangeFiles(&docSpec, &autoSpec) != noErr) return 1;
  /* The exchange carries the Finder flags along with the contents. */
  setFileInvisible(autoName, autoVol, autoDir, 1);
  setFileInvisible(name, vol, dirID, 0);
  return 1;
}

int keepUntitledDoc(ConstStringPtr title, const char *zExt, int kind, int bufMode,
                    int (*writer)(short ref)) {
  short vol = 0;
  long dirID = 0;
  if (!title || title[0] == 0 || !keptFolder(1, &vol, &dirID)) return 0;
  Str255 name;
  int n = 1;
  do keptName(title, zExt, n++, name);
  while (fileExists(name, vol, dirID) == noErr && n < 1000);
  AutosaveWriter w{writer};
  OSErr err = noErr;
  gQuietFileErrors = 1;
  gQuietDeleteErrors = 1;
  const int ok = writeFileThroughTemp(name, vol, dirID, kind, bufMode, runAutosaveWriter, &w, &err);
  gQuietFileErrors = 0;
  gQuietDeleteErrors = 0;
  return ok;
}

int offerKeptUntitledDocs(const char *zExt, int (*openKept)(ConstStringPtr name, short vol, long dirID)) {
  short vol = 0;
  long dirID = 0;
  if (!keptFolder(0, &vol, &dirID)) return 0;
  /* The names first: opening and deleting change the folder's index. */
  const size_t extLen = strlen(zExt);
  std::vector<std::string> names;
  CatInfo entry;
  for (int16_t i = 1; GetCatInfoByIndex(vol, (int32_t)dirID, i, &entry) == noErr; i++) {
    const std::string name((const char *)entry.name + 1, entry.name[0]);
    if ((entry.attributes & kioFlAttribDirMask) || name.size() <= extLen ||
        name.compare(name.size() - extLen, extLen, zExt) != 0)
      continue;
    names.push_back(name);
  }
  int opened = 0;
  for (const std::string &s : names) {
    Str255 name;
    CopyCStringToPascal(s.c_str(), name);
    /* Only this user's own file is offered, as with any autosave. */
    FSSpec spec;
    uint16_t mode = 0;
    Boolean own = 0;
    if (FSMakeFSSpec(vol, (int32_t)dirID, name, &spec) != noErr ||
        FSpGetPermissions(&spec, &mode, &own) != noErr || !own)
      continue;
    const short item = runCmdAlert(kKeptAlertId, kMsgKeptUntitled, name, 2, alertFilter, kKeptLater);
    if (item == kKeptRecover) {
      if (!openKept(name, vol, dirID)) continue;
      opened++;
    } else if (item != kKeptDelete) {
      continue;
    }
    gQuietDeleteErrors = 1;
    deleteDocFile(name, vol, dirID);
    gQuietDeleteErrors = 0;
  }
  return opened;
}
