/*
 * importcmds.cpp: the import commands (see importcmds.h): the HP-GL import's menu command.
 */
#include "design/exchange/importcmds.h"

#include <string>
#include <vector>

#include "design/tools/selsummary.h"
#include "exchange/hpgl/hpglimport.h"
#include "patmodel/windowinfo.h"
#include "platform/toolbox/files.h"
#include "services/menubar/cmdtrace.h"
#include "services/ui/memfail.h"
#include "services/ui/osdialogs.h"
#include "shell/views/zoom.h"
#include "shell/windows/docwindows.h"
#include "storage/commands/filedialogs.h"
#include "storage/files/fileerrors.h"

unsigned char gDxfPlainImport = 0;
unsigned char gDxfArrangePats = 0;

// Cancelling either dialog, or a folder that cannot be resolved, ends with 0 before any plot is
// read.
long importHpglCmd(void) {
  traceCmd("importHpglCmd", 0, 0, 0, 0);
  if (!runHpglOptionsDialog()) return 0;
  Str255 name;
  short vol = 0;
  long dirID = 0;
  if (!askOpenFileName(kFileKindHpgl, name, &vol, &dirID)) return 0;
  /* The full host path, of any length: the folder's path and the chosen name. */
  std::vector<char> folder(4096);
  OSErr err = DirIDToPath(vol, (int32_t)dirID, folder.data(), folder.size());
  // paramErr is taken as a path too long for 4096 bytes: one retry with 65536, whose own failure
  // reaches the message below.
  if (err == paramErr) {
    folder.resize(1 << 16);
    err = DirIDToPath(vol, (int32_t)dirID, folder.data(), folder.size());
  }
  if (err != noErr) {
    fileErrorMessage(kErrFolderNotFound, name);
    return 0;
  }
  std::string path = folder.data();
  // The root folder already ends in a slash, so "/" and "a.plt" give "/a.plt", not "//a.plt".
  if (path.empty() || path.back() != '/') path += '/';
  // The name is length-prefixed: name[0] counts the bytes that start at name[1].
  path.append((const char *)name + 1, name[0]);
  const long made = readHpglIntoNewDoc(path.c_str());
  if (WindowPtr w = gCurPatWindow) {
    // The window is updated even when nothing was made; only a successful read marks the document
    // modified.
    updatePWindow(w, 0);
    if (made) {
      setDocModified(w);
      zoomToFit(0);
    }
  }
  reportMemFailure(1);
  return made;
}
