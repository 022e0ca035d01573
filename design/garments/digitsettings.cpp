/*
 * digitsettings.cpp: the digitizer settings record, its file and dialog 430 (see
 * digitsettings.h).
 */
#include "design/garments/digitsettings.h"

#include <stdio.h>
#include <string.h>

#include <initializer_list>

#include "design/garments/digitmode.h"
#include "output/draw/drawcolors.h"
#include "platform/toolbox/dialogs.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/files.h"
#include "platform/toolbox/menus.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/resources.h"
#include "services/menubar/cmdtrace.h"
#include "services/ui/alerts.h"
#include "services/ui/dialogitems.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/popupitems.h"
#include "services/ui/strutils.h"
#include "services/util/chartables.h"
#include "services/util/ospaths.h"
#include "shell/app/apphooks.h"
#include "shell/help/help.h"
#include "shell/prefsfile/prefsstore.h"
#include "shell/windows/docwindows.h"
#include "shell/windows/furniture.h"
#include "storage/commands/filedialogs.h"
#include "storage/files/docfiles.h"

// Keeps the digitizer settings in one global record and moves them between that record, a fixed
// little-endian file image and a modal dialog. Reading finds the file, or an older one under
// another name, lays its bytes over the record's own and replaces values out of range; writing
// encodes the whole record and swaps the file's contents in one go. The dialog works on popup
// choices and a pending input kind, which reach the record only on OK, so Cancel leaves it as it
// was read. Two choice routines translate between stored values and popup positions and must stay
// exact counterparts.
DigitSettingsRec gDigitSettings = {0, kDigitKindNone, 0, 0, {0}, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, {0}};
const int32_t kDigitBaudRates[9] = {300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 56000};

namespace {

enum { kFileNameList = 1003, kSettingsName = 11, kOlderName = 14 };

/* Offsets of the file's fields. */
enum {
  // The fields follow each other without padding, so some four-byte values start at addresses that
  // are not multiples of four, such as 270 and 282. They have to be read and written byte by byte.
  // Each string field takes 256 bytes: the first runs from 8 to 263.
  kOffVersion = 0, kOffKind = 2, kOffModel = 4, kOffEmulation = 6, kOffInit = 8,
  kOffResolution = 264, kOffReserved1 = 268, kOffPort = 269, kOffXonXoff = 270,
  kOffReserved2 = 274, kOffDataBits = 278, kOffFlow = 279, kOffParity = 280, kOffStopBits = 281,
  kOffBaud = 282, kOffPenFolder = 286
};

int16_t get16(const uint8_t *b, size_t at) { return (int16_t)(b[at] | (b[at + 1] << 8)); }
int32_t get32(const uint8_t *b, size_t at) {
  // Each byte is widened to unsigned before its shift; a top byte of 0x80 or more would otherwise
  // be shifted into the sign bit of an int.
  return (int32_t)((uint32_t)b[at] | ((uint32_t)b[at + 1] << 8) | ((uint32_t)b[at + 2] << 16) |
                   ((uint32_t)b[at + 3] << 24));
}
void put16(uint8_t *b, size_t at, int16_t v) {
  b[at] = (uint8_t)(v & 0xFF);
  b[at + 1] = (uint8_t)((uint16_t)v >> 8);
}
void put32(uint8_t *b, size_t at, int32_t v) {
  const uint32_t u = (uint32_t)v;
  for (int i = 0; i < 4; i++) b[at + (size_t)i] = (uint8_t)(u >> (8 * i));
}
// The length byte is at most 255, so with itself included at most 256 bytes are copied, which is
// what a Str255 holds.
void getStr(const uint8_t *b, size_t at, Str255 out) {
  memset(out, 0, 256);
  memcpy(out, b + at, (size_t)b[at] + 1);
}
/* The length and the characters; the rest of the field stays zero whatever the buffer held. */
void putStr(uint8_t *b, size_t at, const Str255 s) { memcpy(b + at, s, (size_t)s[0] + 1); }

bool isBaud(int32_t r) {
  for (int32_t v : kDigitBaudRates)
    if (v == r) return true;
  return false;
}
bool oneOf(int v, std::initializer_list<int> values) {
  for (int x : values)
    if (v == x) return true;
  return false;
}

}  // namespace

// The kind is set by itself because the cleared value 0 lies outside the range 1 to 4 that
// decodeDigitSettings accepts.
void defaultDigitSettings(DigitSettingsRec *rec) {
  memset(rec, 0, sizeof *rec);
  rec->inputKind = kDigitKindNone;
}

void encodeDigitSettings(const DigitSettingsRec *r, uint8_t out[kDigitSettingsSize]) {
  memset(out, 0, kDigitSettingsSize);
  put16(out, kOffVersion, r->version);
  put16(out, kOffKind, r->inputKind);
  put16(out, kOffModel, r->model);
  put16(out, kOffEmulation, r->emulation);
  putStr(out, kOffInit, r->initString);
  put32(out, kOffResolution, r->resolutionIndex);
  out[kOffReserved1] = r->reserved1;
  out[kOffPort] = r->port;
  put32(out, kOffXonXoff, r->xonXoff);
  put32(out, kOffReserved2, r->reserved2);
  out[kOffDataBits] = r->dataBits;
  out[kOffFlow] = r->flowControl;
  out[kOffParity] = r->parity;
  out[kOffStopBits] = r->stopBits;
  put32(out, kOffBaud, r->baudRate);
  putStr(out, kOffPenFolder, r->penFolder);
}

void decodeDigitSettings(const uint8_t *bytes, size_t n, DigitSettingsRec *rec) {
  /* A shorter file fills only what it holds: its bytes go over the record's own. */
  uint8_t b[kDigitSettingsSize];
  // Encoding the current record first gives the missing tail its values. With 269 bytes in the
  // file, the port at offset 269 and all fields after it keep what the record held.
  encodeDigitSettings(rec, b);
  if (n > kDigitSettingsSize) n = kDigitSettingsSize;
  if (bytes && n) memcpy(b, bytes, n);
  DigitSettingsRec r = *rec;
  r.version = get16(b, kOffVersion);
  r.inputKind = get16(b, kOffKind);
  r.model = get16(b, kOffModel);
  r.emulation = get16(b, kOffEmulation);
  getStr(b, kOffInit, r.initString);
  r.resolutionIndex = get32(b, kOffResolution);
  r.reserved1 = b[kOffReserved1];
  r.port = b[kOffPort];
  r.xonXoff = get32(b, kOffXonXoff);
  r.reserved2 = get32(b, kOffReserved2);
  r.dataBits = b[kOffDataBits];
  r.flowControl = b[kOffFlow];
  r.parity = b[kOffParity];
  r.stopBits = b[kOffStopBits];
  r.baudRate = get32(b, kOffBaud);
  getStr(b, kOffPenFolder, r.penFolder);
  /* A field read from the file and out of its range takes its default; the rest is kept. */
  auto read = [n](size_t at) { return at < n; };
  // A field counts as read when its first byte came from the file, and only such fields are
  // checked; values kept from the record pass as they are. Model 15, used for pen replay, is above
  // the limit and becomes 1.
  if (read(kOffKind) && (r.inputKind < 1 || r.inputKind > 4)) r.inputKind = kDigitKindNone;
  if (read(kOffModel) && (r.model < 1 || r.model > 14)) r.model = 1;
  if (read(kOffEmulation) && (r.emulation < 0 || r.emulation > 5)) r.emulation = 0;
  if (read(kOffResolution) && (r.resolutionIndex < 0 || r.resolutionIndex > 11)) r.resolutionIndex = 0;
  if (read(kOffPort) && (r.port < 1 || r.port > 16)) r.port = kDigitPortNone;
  // This uses the flow control before that has been checked itself, which works because the check
  // below clears both. Flow 4 with a flag of 7 gives 1; flow 9 with a flag of 7 ends with both at
  // 0.
  if (read(kOffXonXoff) && r.xonXoff != 0 && r.xonXoff != 1) r.xonXoff = r.flowControl == 4;
  if (read(kOffDataBits) && r.dataBits != 7 && r.dataBits != 8) r.dataBits = 8;
  // The values are single bits, and combinations are refused: 3 becomes 0.
  if (read(kOffFlow) && !oneOf(r.flowControl, {0, 1, 2, 4})) {
    r.flowControl = 0;
    r.xonXoff = 0;
  }
  if (read(kOffParity) && !oneOf(r.parity, {0, 1, 2})) r.parity = 0;
  if (read(kOffStopBits) && !oneOf(r.stopBits, {0, 2})) r.stopBits = 0;
  if (read(kOffBaud) && !isBaud(r.baudRate)) r.baudRate = 9600;
  *rec = r;
}

namespace {

/* Opens name in the folder quietly; the platform code. */
OSErr openQuietly(ConstStringPtr name, short vol, long dir, short *ref) {
  // Callers start with both numbers at 0, so two zeros mean that no preferences folder was found.
  // Answering "not found" lets the search go on to the next place.
  if (vol == 0 && dir == 0) return fnfErr;
  gQuietFileErrors++;
  const OSErr err = (OSErr)openDocFile(name, vol, dir, ref, kOpenRead, kBufNone);
  gQuietFileErrors--;
  return err;
}

/* The first bytes of the open file, up to the record's size. */
size_t readSettingsBytes(short ref, uint8_t *out) {
  long len = docFileLength(ref);
  if (len <= 0) return 0;
  // A longer file is cut to the part this layout knows. Any failure gives 0 bytes, and decoding 0
  // bytes leaves the record's values unchanged.
  if (len > kDigitSettingsSize) len = kDigitSettingsSize;
  long count = len;
  gQuietAlerts++;
  const int ok = setDocFilePos(ref, 0) && readDocFile(ref, &count, out);
  gQuietAlerts--;
  return ok ? (size_t)len : 0;
}

// The image is global because saveThroughTempFile passes its callback nothing but the file
// reference. It must be filled before the save starts.
uint8_t gWriteBytes[kDigitSettingsSize];
int writeSettingsBytes(short ref) {
  long count = kDigitSettingsSize;
  return writeDocFile(ref, &count, gWriteBytes) && count == kDigitSettingsSize;
}

}  // namespace

void readDigitSettings(DigitSettingsRec *rec) {
  // These two are cleared before the search, so without a settings file digitizing is off and no
  // pen folder is set. The other fields keep what the caller's record held.
  rec->inputKind = kDigitKindNone;
  memset(rec->penFolder, 0, sizeof rec->penFolder);
  Str255 name, older;
  GetIndString(name, kFileNameList, kSettingsName);
  GetIndString(older, kFileNameList, kOlderName);
  short vol = 0, ref = 0;
  long dir = 0;
  findPrefsFolder(&vol, &dir, kPrefsFolderUser);
  bool fromOlder = false;
  OSErr err = name[0] ? openQuietly(name, vol, dir, &ref) : (OSErr)fnfErr;
  // The older name is tried in the user's folder first and then in the fallback folder; the
  // current name is looked for in the user's folder alone.
  if (err != noErr && older[0]) {
    fromOlder = true;
    err = openQuietly(older, vol, dir, &ref);
    if (err != noErr) {
      short fVol = 0;
      long fDir = 0;
      findPrefsFolder(&fVol, &fDir, kPrefsFolderFallback);
      err = openQuietly(older, fVol, fDir, &ref);
    }
  }
  if (err != noErr) return;
  uint8_t bytes[kDigitSettingsSize];
  const size_t n = readSettingsBytes(ref, bytes);
  gQuietAlerts++;
  closeDocFile(ref, 0);
  gQuietAlerts--;
  decodeDigitSettings(bytes, n, rec);
  if (fromOlder) {
    // Settings taken from the older file are saved at once under the current name, so the next
    // read finds that one first. The folder is not carried over. writeDigitSettings saves the
    // global record, hence the copy when the caller passed another one.
    memset(rec->penFolder, 0, sizeof rec->penFolder);
    if (rec != &gDigitSettings) gDigitSettings = *rec;
    writeDigitSettings();
  }
}

int writeDigitSettings(void) {
  gDigitSettings.version = kDigitSettingsVersion;
  encodeDigitSettings(&gDigitSettings, gWriteBytes);
  Str255 name;
  GetIndString(name, kFileNameList, kSettingsName);
  short vol = 0;
  long dir = 0;
  findPrefsFolder(&vol, &dir, kPrefsFolderUser);
  // Without a name or a folder the answer is 0 with no message; the message below is for a save
  // that was tried and failed.
  if (!name[0] || (vol == 0 && dir == 0)) return 0;
  FSSpec spec;
  OSErr err = FSMakeFSSpec(vol, (int32_t)dir, name, &spec);
  // "Not found" is a normal answer here, since the specification is still filled in for a file
  // that has yet to be created.
  if (err == noErr || err == fnfErr)
    err = FSpCreate(&spec, FOUR_CC('d', 'a', 'v', 'u'), FOUR_CC('d', 's', 'e', 't'), smSystemScript);
  int ok = 0;
  gQuietAlerts++;
  // A duplicate name means that the file was there already, which is as good as having created it.
  if (err == noErr || err == dupFNErr) {
    /* The file exists now (new and empty, or with the old settings); its contents are replaced
       only once the new ones are complete. */
    short ref = 0;
    ok = saveThroughTempFile(name, vol, dir, &ref, false, kBufNone, writeSettingsBytes);
  }
  gQuietAlerts--;
  if (!ok) internalMessageC("error writing digit settings file");
  return ok;
}

void initDigitizer(void) {
  readDigitSettings(&gDigitSettings);
  // The kind decides whether digitizing is on. When it is off, gDigitizerKind keeps its former
  // value, so gDigitizingOn has to be tested first.
  gDigitizingOn = gDigitSettings.inputKind != kDigitKindNone;
  if (gDigitizingOn) gDigitizerKind = gDigitSettings.inputKind;
}

/* ---------------------------------------------------------------- the dialog */

namespace {

enum {
  // The popup items from kItemPort to kItemEmulation must stay consecutive, 3 to 11, because an
  // item's place in gaPopups and in the choices arrays is its number less 3.
  kItemOK = 1, kItemCancel = 2, kItemPort = 3, kItemBaud = 4, kItemDataBits = 5,
  kItemParity = 6, kItemStopBits = 7, kItemFlow = 8, kItemModel = 9, kItemResolution = 10,
  kItemEmulation = 11, kItemInitString = 12, kItemSeparator = 14, kItemKindNone = 25,
  kItemKindTablet = 26, kItemKindPen = 27, kItemKindReserved = 28, kItemGeneric = 29,
  kItemSerial = 30, kItemChooseFolder = 32, kItemPenFolder = 33, kItemFrame1 = 34,
  kItemFrame2 = 35, kItemPenGroup = 36
};
enum { kPortsMenu = 200 };

const short kKindRadios[4] = {kItemKindNone, kItemKindTablet, kItemKindReserved, kItemKindPen};
const int kDataBits[2] = {7, 8};
// These tables are in the order of the popup entries, not of the stored values: the second parity
// entry stores 2 (even) and the third stores 1 (odd). Flow entries 1, 2 and 3 store 0, 4 and 1.
const int kParities[3] = {0, 2, 1};
const int kStopBits[2] = {0, 2};
const int kFlows[3] = {0, 4, 1};

PopupItemRec gaPopups[10];
// The kind picked with the radio buttons waits here until OK, and the greying follows it rather
// than the record.
int16_t gDialogKind = kDigitKindNone;
short gLastModelChoice = 0;

// Positions count from 1 as menu items do, and a value missing from the table gives 1. valueAt is
// the way back and takes the first value for a choice out of range.
short positionIn(int v, const int *values, int count) {
  for (int i = 0; i < count; i++)
    if (values[i] == v) return (short)(i + 1);
  return 1;
}
short &choiceOf(short item) { return gaPopups[item - kItemPort].choice; }
int valueAt(const int *values, int count, short choice) {
  return values[choice >= 1 && choice <= count ? choice - 1 : 0];
}

short kindItem(int16_t kind) {
  switch (kind) {
    case kDigitKindTablet: return kItemKindTablet;
    case kDigitKindReserved: return kItemKindReserved;
    case kDigitKindPen: return kItemKindPen;
    default: return kItemKindNone;
  }
}

bool serialGreyed(void) { return gDialogKind != kDigitKindTablet; }
// This is false for the other kinds as well, so a caller that wants to know whether the generic
// group is usable must also ask serialGreyed, as showInitString does.
bool genericGreyed(void) { return gDialogKind == kDigitKindTablet && choiceOf(kItemModel) != 13; }
bool penGreyed(void) { return gDialogKind != kDigitKindPen; }

/* The boxes of the drawn-only user items (separator, frames, groups): kept here, the items
   themselves given empty boxes so that they never take a click meant for what they frame. */
const short kDrawnItems[6] = {kItemSeparator, kItemGeneric, kItemSerial, kItemFrame1, kItemFrame2, kItemPenGroup};
Rect gaDrawnBoxes[6];

// Code that needs an item's place has to ask here: for the six drawn items the dialog itself would
// answer with an empty box.
void itemBox(DialogPtr dialog, short item, Rect *box) {
  for (int i = 0; i < 6; i++)
    if (kDrawnItems[i] == item) {
      *box = gaDrawnBoxes[i];
      return;
    }
  short kind;
  Handle h;
  GetDialogItem(dialog, item, &kind, &h, box);
}

void setDrawnItem(DialogPtr dialog, short item, UserItemProcPtr proc) {
  for (int i = 0; i < 6; i++)
    if (kDrawnItems[i] == item) {
      short kind;
      Handle h;
      // The real box is saved before the empty one replaces it. A second call for the same item in
      // the same dialog would save the empty box and lose the place.
      GetDialogItem(dialog, item, &kind, &h, &gaDrawnBoxes[i]);
      const Rect empty = {gaDrawnBoxes[i].top, gaDrawnBoxes[i].left, gaDrawnBoxes[i].top, gaDrawnBoxes[i].left};
      SetDialogItemBox(dialog, item, &empty);
    }
  SetDialogItemProc(dialog, item, proc);
}

/* The whole group is drawn again: the dialog erases the box and draws its items. */
void invalDrawn(DialogPtr dialog, short item) {
  Rect box;
  itemBox(dialog, item, &box);
  InvalWindowRect(dialog, &box);
}

void greyBox(DialogPtr dialog, short item) {
  Rect box;
  itemBox(dialog, item, &box);
  PenState pen;
  GetPenState(&pen);
  PenPat(&gPatGray);
  // patBic clears the pixels where the pattern is black and leaves the others, so the items
  // beneath stay readable. It works on what is already drawn and therefore needs them drawn first.
  PenMode(patBic);
  PaintRect(&box);
  SetPenState(&pen);
}

void drawSeparator(DialogPtr dialog, short item) {
  Rect box;
  itemBox(dialog, item, &box);
  PenState pen;
  GetPenState(&pen);
  PenPat(&gPatGray);
  MoveTo(box.left, box.top);
  // The pen hangs to the right of and below its coordinates, so the last column and row inside the
  // box are at right - 1 and bottom - 1.
  LineTo((short)(box.right - 1), box.top);
  MoveTo(box.left, (short)(box.bottom - 1));
  LineTo((short)(box.right - 1), (short)(box.bottom - 1));
  SetPenState(&pen);
}
void drawFrame(DialogPtr dialog, short item) {
  Rect box;
  itemBox(dialog, item, &box);
  FrameRect(&box);
}
void drawGroup(DialogPtr dialog, short item) {
  // A group in use draws nothing. Grey is never painted away here; it goes when invalDrawn has the
  // box erased and its items drawn again.
  const bool grey = item == kItemSerial ? serialGreyed() : item == kItemGeneric ? genericGreyed() : penGreyed();
  if (grey) greyBox(dialog, item);
}

/* The custom string shows only for the generic tablet with its group in use. */
void showInitString(DialogPtr dialog) {
  if (choiceOf(kItemModel) == 13 && !genericGreyed() && !serialGreyed()) ShowDialogItem(dialog, kItemInitString);
  else HideDialogItem(dialog, kItemInitString);
}

void refreshGroups(DialogPtr dialog) {
  enableCtlItem(dialog, kItemChooseFolder, !penGreyed());
  showInitString(dialog);
  invalDrawn(dialog, kItemSerial);
  invalDrawn(dialog, kItemGeneric);
  invalDrawn(dialog, kItemPenGroup);
}

void showPenFolder(DialogPtr dialog, ConstStringPtr folder) {
  Str255 shown;
  copyPStr(folder, shown);
  // storeChoices takes the folder back from this item's text, so the converted form shown is also
  // the form that is saved.
  macPathToWinPath(shown[0], shown + 1);
  translateChars(shown[0], shown + 1, 2);
  setItemText(dialog, kItemPenFolder, shown);
}

void fillDialog(DialogPtr dialog) {
  const DigitSettingsRec &r = gDigitSettings;
  static const short kMenus[9] = {200, 201, 202, 203, 204, 205, 206, 207, 208};
  for (int i = 0; i < 9; i++) gaPopups[i] = PopupItemRec{(short)(kItemPort + i), kMenus[i], GetMenu(kMenus[i]), 1};
  // setupPopupItems is given no count, so this empty tenth entry closes the list.
  gaPopups[9] = PopupItemRec{0, 0, nullptr, 0};
  if (MenuHandle ports = gaPopups[0].menu) {
    // The ports come after the menu's own first entry: COM1 is choice 2 and COM16 is choice 17,
    // which matches the port + 1 of digitChoicesFromSettings.
    for (int n = 1; n <= 16; n++) {
      char text[8];
      snprintf(text, sizeof text, "COM%d", n);
      Str255 item;
      CopyCStringToPascal(text, item);
      AppendMenu(ports, item);
    }
  }
  short choices[9];
  // The choices must be in gaPopups before setupPopupItems runs, and the model's is remembered so
  // that the filter can tell when the user changes it.
  digitChoicesFromSettings(&r, choices);
  for (int i = 0; i < 9; i++) gaPopups[i].choice = choices[i];
  gLastModelChoice = choiceOf(kItemModel);
  setupPopupItems(dialog, gaPopups);
  if (r.model == 13) setItemText(dialog, kItemInitString, r.initString);
  else setItemText(dialog, kItemInitString, (ConstStringPtr) "\0");
  HideDialogItem(dialog, kItemKindReserved);
  gDialogKind = r.inputKind;
  setRadioGroup(dialog, kindItem(gDialogKind), 4, kKindRadios);
  showPenFolder(dialog, r.penFolder);
  setDrawnItem(dialog, kItemSeparator, drawSeparator);
  setDrawnItem(dialog, kItemFrame1, drawFrame);
  setDrawnItem(dialog, kItemFrame2, drawFrame);
  setDrawnItem(dialog, kItemSerial, drawGroup);
  setDrawnItem(dialog, kItemGeneric, drawGroup);
  setDrawnItem(dialog, kItemPenGroup, drawGroup);
  // This comes last because it needs the pending kind, the model choice and the saved boxes of the
  // three groups.
  refreshGroups(dialog);
}

void storeChoices(DialogPtr dialog) {
  DigitSettingsRec &r = gDigitSettings;
  // The record's kind is compared before it is replaced, so the palettes are redrawn only when the
  // kind really changed.
  if (gDialogKind != r.inputKind) {
    gDigitizingOn = gDialogKind != kDigitKindNone;
    r.inputKind = gDialogKind;
    /* The digitizer tool's button shows whether digitizing is on, in every pattern window. */
    for (WindowPtr w = nextPWindow(GetWindowList()); w; w = nextPWindow(GetNextWindow(w))) invalPalette(w);
  }
  Str255 text;
  getItemText(dialog, kItemPenFolder, text);
  copyPStr(text, r.penFolder);
  short choices[9];
  for (int i = 0; i < 9; i++) choices[i] = gaPopups[i].choice;
  digitSettingsFromChoices(choices, &r);
  getItemText(dialog, kItemInitString, text);
  copyPStr(text, r.initString);
  // The record already holds the new values, so they apply for this session even when the write
  // fails; that routine reports the failure itself.
  writeDigitSettings();
}

Boolean digitSettingsFilter(DialogPtr dialog, EventRecord *event, short *itemHit) {
  if (event->what == mouseDown) {
    Point local = event->where;
    GrafPtr saved;
    GetPort(&saved);
    // GlobalToLocal works in the current port, so the dialog is made current for the conversion
    // and the former port put back.
    SetPortWindowPort(dialog);
    GlobalToLocal(&local);
    SetPort(saved);
    Rect generic;
    itemBox(dialog, kItemGeneric, &generic);
    const bool inGeneric = PtInRect(local, &generic);
    // With a model other than 13, a click in the generic group never reaches the popups and goes
    // to the standard filter instead. Popups outside that box respond whatever the model.
    if (!(inGeneric && choiceOf(kItemModel) != 13) && popupItemClick(dialog, event, itemHit)) {
      // A new model affects more than its own popup: resolution and emulation are redrawn, the
      // generic group is greyed or cleared, and the custom string is shown or hidden.
      if (choiceOf(kItemModel) != gLastModelChoice) {
        gLastModelChoice = choiceOf(kItemModel);
        redrawPopupItem(dialog, kItemResolution);
        redrawPopupItem(dialog, kItemEmulation);
        invalDrawn(dialog, kItemGeneric);
        Rect box;
        itemBox(dialog, kItemEmulation, &box);
        InsetRect(&box, -2, -2);
        InvalWindowRect(dialog, &box);
        showInitString(dialog);
      }
      return 1;
    }
  }
  return dialogFilter(dialog, event, itemHit);
}

void digitSettingsProc(DialogPtr dialog) {
  fillDialog(dialog);
  showDialogWindow(dialog);
  outlineDefaultButton(dialog);
  for (;;) {
    short item = 0;
    ModalDialog(digitSettingsFilter, &item);
    if (item == kItemOK) {
      storeChoices(dialog);
      break;
    }
    // An item of 0, the value set before the call, ends the dialog like Cancel, so the loop cannot
    // spin when ModalDialog returns without a choice.
    if (item == kItemCancel || item == 0) break;
    if (item == kItemKindNone || item == kItemKindTablet || item == kItemKindPen || item == kItemKindReserved) {
      gDialogKind = item == kItemKindNone ? kDigitKindNone
                  : item == kItemKindTablet ? kDigitKindTablet
                  : item == kItemKindPen ? kDigitKindPen : kDigitKindReserved;
      setRadioGroup(dialog, item, 4, kKindRadios);
      refreshGroups(dialog);
    } else if (item == kItemChooseFolder) {
      Str255 path;
      short vol = 0;
      long dir = 0;
      if (askFileOrFolder(path, &vol, &dir, 1)) showPenFolder(dialog, path);
    }
  }
  // Both ways out pass here, and on OK storeChoices has already read the choices from the popups.
  disposePopupItems();
}

}  // namespace

void digitChoicesFromSettings(const DigitSettingsRec *r, short choices[9]) {
  // Port 5 becomes choice 6; a port outside 1 to 16 becomes 0, no choice, which the way back turns
  // into 255.
  choices[0] = (short)(r->port >= 1 && r->port <= 16 ? r->port + 1 : 0);
  // Entry 1 (300 baud) stands unless the rate is in the table; 9600 is at index 5 and gives choice
  // 6.
  choices[1] = 1;
  for (short i = 0; i < 9; i++)
    if (kDigitBaudRates[i] == r->baudRate) choices[1] = (short)(i + 1);
  choices[2] = positionIn(r->dataBits, kDataBits, 2);
  choices[3] = positionIn(r->parity, kParities, 3);
  choices[4] = positionIn(r->stopBits, kStopBits, 2);
  choices[5] = positionIn(r->flowControl, kFlows, 3);
  choices[6] = r->model;
  choices[7] = (short)(r->resolutionIndex + 1);
  choices[8] = (short)(r->emulation + 1);
}

void digitSettingsFromChoices(const short choices[9], DigitSettingsRec *r) {
  r->port = (uint8_t)(choices[0] - 1);  /* no choice: 255, no port */
  r->baudRate = kDigitBaudRates[choices[1] >= 1 && choices[1] <= 9 ? choices[1] - 1 : 0];
  r->dataBits = (uint8_t)valueAt(kDataBits, 2, choices[2]);
  r->parity = (uint8_t)valueAt(kParities, 3, choices[3]);
  r->stopBits = (uint8_t)valueAt(kStopBits, 2, choices[4]);
  r->flowControl = (uint8_t)valueAt(kFlows, 3, choices[5]);
  // The flag is derived from the flow control, so after OK the two always agree.
  r->xonXoff = r->flowControl == 4;
  // Model, resolution and emulation are taken without a range check, so the caller must pass
  // choices of at least 1. Resolution choice 1 is index 0.
  r->model = choices[6];
  r->resolutionIndex = choices[7] - 1;
  r->emulation = (int16_t)(choices[8] - 1);
}

void doDigitSettingsDialog(void) {
  traceCmd("doDigitSettingsDialog", 0, 0, 0, 0);
  // The file is read again first, so the dialog starts from what was saved and drops changes made
  // only in memory.
  readDigitSettings(&gDigitSettings);
  if (!GetResource(FOUR_CC('D', 'L', 'O', 'G'), kDigitSettingsDialogId)) return;
  runModalDialog(kDigitSettingsDialogId, digitSettingsProc);
}
