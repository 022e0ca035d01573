/*
 * filedialogs.cpp: the file dialogs and the save question's key filter (see filedialogs.h).
 */
#include "storage/commands/filedialogs.h"

#include <string.h>

#include "services/ui/dialogitems.h"
#include "services/ui/osdialogs.h"
#include "storage/files/fileinfo.h"

// Asks the user for files and folders and turns the answer into a name, volume and directory id
// for the caller. The open and save requests both go through one helper, which calls the dialog
// through gFileDialogProc and records the default folder. Folder requests call their dialogs
// directly and leave that default alone. The key filter is independent of these and maps key
// presses to the save question's buttons.
uint8_t gDefFolderSet = 0;
int16_t gDefFolderVol = 0;
int32_t gDefFolderDirID = 0;
uint8_t gSaveQuestionKeys[3] = {0, 0, 0};
FileDialogProcPtr gFileDialogProc = runFileDialog;

namespace {

constexpr uint8_t kReturnKeyCode = 36, kEnterKeyCode = 76, kEscapeKeyCode = 53;

/* Runs the dialog; on a choice, stores the folder (but for text files) and hands it out. */
int askFile(short kind, ConstStringPtr proposed, StringPtr nameOut, short *volOut, long *dirIDOut,
            Boolean open) {
  FileReplyRec reply;
  memset(&reply, 0, sizeof reply);
  int r = gFileDialogProc(kind, proposed, &reply, open);
  // Both tests must pass before anything is stored, so a cancelled dialog leaves the default
  // folder and the caller's outputs untouched.
  if (r != 1 || !reply.good) return 0;
  if (kind != 6) {
    gDefFolderSet = 1;
    gDefFolderVol = reply.vol;
    gDefFolderDirID = reply.dirID;
  }
  // Pascal string: byte 0 is the length, so length + 1 bytes are copied and the caller's buffer
  // must have room for them.
  if (nameOut) memcpy(nameOut, reply.name, (size_t)reply.name[0] + 1);
  if (volOut) *volOut = reply.vol;
  if (dirIDOut) *dirIDOut = reply.dirID;
  return 1;
}

} // namespace

int askSaveFileName(short kind, StringPtr name, short *volOut, long *dirIDOut) {
  Str255 proposed;
  // name is both the proposal and the output, so the proposal is copied first and the dialog never
  // reads a buffer that is being overwritten.
  memcpy(proposed, name, (size_t)name[0] + 1);
  return askFile(kind, proposed, name, volOut, dirIDOut, 0);
}

int askOpenFileName(short kind, StringPtr nameOut, short *volOut, long *dirIDOut) {
  static const unsigned char kEmpty[] = {0};
  return askFile(kind, kEmpty, nameOut, volOut, dirIDOut, 1);
}

int askFileOrFolder(StringPtr pathOut, short *volOut, long *dirIDOut, Boolean folder) {
  FileReplyRec reply;
  memset(&reply, 0, sizeof reply);
  if (folder) {
    // Only the volume and directory id of the browsed folder are used; its name is dropped.
    Str255 name;
    int16_t vol = 0;
    int32_t dirID = 0;
    if (!browseForFolder(name, &vol, &dirID)) return 0;
    reply.vol = vol;
    reply.dirID = dirID;
  } else if (askAnyFile(&reply) != 1 || !reply.good) {
    return 0;
  }
  if (volOut) *volOut = reply.vol;
  if (dirIDOut) *dirIDOut = reply.dirID;
  if (pathOut) pathFromDirID(reply.dirID, reply.vol, pathOut);
  return 1;
}

Boolean saveQuestionFilter(DialogPtr dialog, EventRecord *event, short *itemHit) {
  // Auto-repeat events are not keyDown, so a key held down does not answer the question by
  // repeating.
  if (!event || event->what != keyDown) return 0;
  // The event message holds the character in its low byte and the key code in the byte above it.
  uint8_t code = (uint8_t)((event->message & keyCodeMask) >> 8);
  uint8_t ch = (uint8_t)(event->message & charCodeMask);
  short item = 0;
  auto extra = [code](int i) { return gSaveQuestionKeys[i] != 0 && code == gSaveQuestionKeys[i]; };
  // The order decides conflicts: an extra key for Save wins over the others, and Escape set as the
  // second extra key means Don't Save, because it is tested before the fixed Cancel keys.
  if (code == kReturnKeyCode || code == kEnterKeyCode || extra(0)) item = kSaveQSave;
  else if (extra(1)) item = kSaveQDontSave;
  else if (extra(2) || code == kEscapeKeyCode || (ch == '.' && (event->modifiers & cmdKey)))
    item = kSaveQCancel;
  if (!item) return 0;
  flashButton(dialog, item);
  if (itemHit) *itemHit = item;
  return 1;
}
