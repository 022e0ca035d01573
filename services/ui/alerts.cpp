/*
 * alerts.cpp: internal messages, error messages, the number alert and the fatal alert (see
 * alerts.h), with the message log of the last kAlertLogKeep messages.
 */
#include "services/ui/alerts.h"
#include "services/ui/alertdetail.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>

#include "platform/toolbox/cursors.h"
#include "platform/toolbox/dialogs.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/regions.h"
#include "platform/toolbox/resources.h"
#include "services/util/hooktrace.h"
#include "services/util/program.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/memfail.h"

long gQuietAlerts = 0;
uint8_t gQuietNumberAlerts = 0;
uint8_t gAlertNoYield = 0;

namespace {

int quitAtOnce(void) { exit(EXIT_FAILURE); }
void keepArrow(void) { traceHookDefault("gRestoreToolCursor"); }

/* Enough for any single test to see every message it provoked; older ones are overwritten. */
constexpr long kAlertLogKeep = 64;

AlertLogRec gAlertLog[kAlertLogKeep];  /* ring of the most recent messages */
long gAlertLogTotal = 0;               /* messages recorded since the last clear */

/* The text errorMessage, errorMessageNote and fatalErrorAlert pass as ^0. */
Str255 gAlertText;

const unsigned char kEmpty[] = {0};
const unsigned char kInternalTitle[] = "\x11Internal Message:";

/* The file VESTAMO_ALERT_TRACE names, opened for appending at the first message: every message
   recorded is also written there, one line each, so that a whole-program run can tell which
   message a user saw. Nil without the setting or when the file cannot be opened. */
FILE *alertTraceFile(void) {
  static bool bTried = false;
  static FILE *pFile = nullptr;
  return settingTraceFile("VESTAMO_ALERT_TRACE", &bTried, &pFile);
}

void recordAlert(short kind, short entry, ConstStringPtr text, ConstStringPtr text2) {
  AlertLogRec *pRec = &gAlertLog[gAlertLogTotal % kAlertLogKeep];
  pRec->kind = kind;
  pRec->entry = entry;
  pRec->text[0] = 0;
  if (text != nullptr) memcpy(pRec->text, text, (size_t)text[0] + 1);
  if (text2 != nullptr && text2[0] > 0) {
    size_t nMore = text2[0];
    if (pRec->text[0] + nMore > 255) nMore = 255 - pRec->text[0];
    memcpy(pRec->text + 1 + pRec->text[0], text2 + 1, nMore);
    pRec->text[0] = (unsigned char)(pRec->text[0] + nMore);
  }
  gAlertLogTotal++;
  static const char *const kaWhat[] = {"", "Internal Message:", "Error", "Error", "Error number",
                                       "Fatal error", "Alert"};
  const char *zWhat = kind >= 0 && kind < 7 ? kaWhat[kind] : "";
  if (!alertsCanShow())
    fprintf(stderr, "%s %d: %.*s\n", zWhat, (int)entry, (int)pRec->text[0],
            (const char *)pRec->text + 1);
  if (FILE *pTrace = alertTraceFile()) {
    /* An entry of the error list is traced with its text, then its parameter. */
    Str255 entryText;
    entryText[0] = 0;
    if ((kind == kAlertLogError || kind == kAlertLogNote) && entry > 0 && alertsCanShow())
      GetIndString(entryText, kErrorStrList, entry);
    /* As the alert shows it: the parameter inside the entry where the entry has its place. */
    const int nParam = placeAlertParam(entryText, pRec->text) ? 0 : pRec->text[0];
    fprintf(pTrace, "%s %d: %.*s%s%.*s\n", zWhat, (int)entry, (int)entryText[0],
            (const char *)entryText + 1, entryText[0] && nParam ? " " : "", nParam,
            (const char *)pRec->text + 1);
    fflush(pTrace);
  }
}

/* The internal message alert for one or two texts. */
void showInternal(ConstStringPtr text1, ConstStringPtr text2) {
  recordAlert(kAlertLogInternal, 0, text1, text2);
  if (!alertsCanShow()) return;
  AlertPortState state;
  keepPortForAlert(&state);
  ParamText(kInternalTitle, text1 ? text1 : kEmpty, text2 ? text2 : kEmpty, kEmpty);
  styledAlert(kErrorAlertId, 3, alertFilter);
  restorePortAfterAlert(&state);
}

/* Entry n of the error list as ^0 and the parameter as ^1 in an alert (or inside the entry,
   where the entry has its own place for it). */
void showError(short kind, short n, ConstStringPtr param, short alertId, short style,
               ModalFilterProcPtr filter) {
  recordAlert(kind, n, param, nullptr);
  if (!alertsCanShow()) return;
  GetIndString(gAlertText, kErrorStrList, n);
  bool bPlaced = placeAlertParam(gAlertText, param);
  ParamText(gAlertText, bPlaced || !param ? kEmpty : param, kEmpty, kEmpty);
  InitCursor();
  styledAlert(alertId, style, filter);
  gRestoreToolCursor();
}

void numberText(long number, StringPtr out) {
  char aNumber[24];
  snprintf(aNumber, sizeof aNumber, "%ld", number);
  CopyCStringToPascal(aNumber, out);
}

}  // namespace

/* The entry's own place for its parameter is "^0" in the error list and "^1" in the message
   list (where the alert's ^0 is the entry itself); either is filled here. */
Boolean placeAlertParam(StringPtr text, ConstStringPtr param) {
  const unsigned char *pParam = param ? param : kEmpty;
  unsigned char out[256];
  size_t nOut = 0;
  bool bPlaced = false;
  for (size_t i = 1; i <= text[0]; i++) {
    if (text[i] == '^' && i < text[0] && (text[i + 1] == '0' || text[i + 1] == '1')) {
      for (size_t k = 1; k <= pParam[0] && nOut < 255; k++) out[1 + nOut++] = pParam[k];
      bPlaced = true;
      i++;
    } else if (nOut < 255) {
      out[1 + nOut++] = text[i];
    }
  }
  if (!bPlaced) return 0;
  out[0] = (unsigned char)nOut;
  memcpy(text, out, nOut + 1);
  return 1;
}

short styledAlert(short alertId, short style, ModalFilterProcPtr filter) {
  positionDialogRes(FOUR_CC('A', 'L', 'R', 'T'), alertId);
  switch (style) {
    case 1: return Alert(alertId, filter);
    case 2: return StopAlert(alertId, filter);
    case 3: return NoteAlert(alertId, filter);
    case 4: return CautionAlert(alertId, filter);
    default: return 0;
  }
}

FatalQuitProcPtr gpFatalQuit = quitAtOnce;
void (*gRestoreToolCursor)(void) = keepArrow;

Boolean alertsCanShow(void) { return CurResFile() != -1; }

void keepPortForAlert(AlertPortState *state) {
  state->port = tbCurrentPort();
  state->clip = nullptr;
  state->h = state->v = 0;
  if (state->port != nullptr) {
    RgnHandle clip = NewRgn();
    if (clip != nullptr) GetClip(clip);
    state->clip = clip;
    Point origin;
    GetOrigin(&origin);
    state->h = origin.h;
    state->v = origin.v;
    SetOrigin(0, 0);
    Rect bounds;
    GetPortBounds(static_cast<GrafPtr>(state->port), &bounds);
    ClipRect(&bounds);
  }
  InitCursor();
}

void restorePortAfterAlert(AlertPortState *state) {
  gRestoreToolCursor();
  if (state->port == nullptr) return;
  SetPort(static_cast<GrafPtr>(state->port));
  SetOrigin(state->h, state->v);
  if (state->clip != nullptr) {
    SetClip(static_cast<RgnHandle>(state->clip));
    DisposeRgn(static_cast<RgnHandle>(state->clip));
    state->clip = nullptr;
  }
}

void internalMessage(ConstStringPtr text) { showInternal(text, nullptr); }

void internalMessageC(const char *text) {
  Str255 pascal;
  CopyCStringToPascal(text, pascal);
  internalMessage(pascal);
}

void internalMessage2(ConstStringPtr text1, ConstStringPtr text2) { showInternal(text1, text2); }

void errorMessage(short n, ConstStringPtr param) {
  if (gQuietAlerts) return;
  if (n < 0) {
    internalMessage(param);
    return;
  }
  showError(kAlertLogError, n, param, kErrorAlertId, 2, alertFilter);
}

void errorMessageDetail(short n, const char *zDetail) {
  if (gQuietAlerts) return;
  std::string zText = zDetail ? zDetail : "";
  Str255 first;
  CopyCStringToPascal(zText.substr(0, 255).c_str(), first);
  recordAlert(kAlertLogError, n, first, nullptr);
  if (!alertsCanShow()) return;
  GetIndString(gAlertText, kErrorStrList, n);
  placeAlertParam(gAlertText, kEmpty);
  /* The alert's text box breaks lines at carriage returns; the detail's lines keep theirs. Each
     parameter holds 255 characters, so the detail fills three in turn. */
  for (char &c : zText)
    if (c == '\n') c = '\r';
  Str255 aPart[3];
  for (int i = 0; i < 3; i++) {
    size_t at = std::min(zText.size(), (size_t)i * 255);
    CopyCStringToPascal(zText.substr(at, 255).c_str(), aPart[i]);
  }
  ParamText(gAlertText, aPart[0], aPart[1], aPart[2]);
  InitCursor();
  styledAlert(kErrorDetailAlertId, 2, alertFilter);
  gRestoreToolCursor();
}

void errorMessageNote(short n, ConstStringPtr param) {
  if (gQuietAlerts) return;
  if (n < 0) {
    internalMessage(param);
    return;
  }
  short alertId = gProgram == kProgramMarker ? kMarkerErrorNoteAlertId : kErrorNoteAlertId;
  showError(kAlertLogNote, n, param, alertId, 1, nullptr);
}

void errorNumberAlert(long number) {
  if (gQuietNumberAlerts) return;
  Str255 aNumber;
  numberText(number, aNumber);
  recordAlert(kAlertLogNumber, kErrWithNumber, aNumber, nullptr);
  if (!alertsCanShow()) return;
  GetIndString(gAlertText, kErrorStrList, kErrWithNumber);
  bool bPlaced = placeAlertParam(gAlertText, aNumber);
  ParamText(gAlertText, bPlaced ? kEmpty : aNumber, kEmpty, kEmpty);
  InitCursor();
  styledAlert(kErrorAlertId, 4, nullptr);
  gRestoreToolCursor();
}

short showAlertKind(short alertId, short style) {
  if (style < 1 || style > 4 || !alertsCanShow()) return 0;
  Handle hTemplate = GetResource(FOUR_CC('A', 'L', 'R', 'T'), alertId);
  if (fatalIfNil(hTemplate)) return 0;
  InitCursor();
  /* While it is up the alert is the dialog being run (an event script waits for it by its
     number, as for any dialog). */
  const short outer = gCurDialogId;
  gCurDialogId = alertId;
  const short item = styledAlert(alertId, style, alertFilter);
  gCurDialogId = outer;
  return item;
}

void fatalErrorAlert(long number) {
  numberText(number, gAlertText);
  recordAlert(kAlertLogFatal, 0, gAlertText, nullptr);
  if (alertsCanShow()) {
    ParamText(gAlertText, kEmpty, kEmpty, kEmpty);
    InitCursor();
    styledAlert(kFatalAlertId, 2, nullptr);
  }
  gpFatalQuit();
}

long alertLogCount(void) { return gAlertLogTotal; }

Boolean alertLogGet(long index, AlertLogRec *out) {
  if (index < 0 || index >= gAlertLogTotal || index < gAlertLogTotal - kAlertLogKeep) return 0;
  *out = gAlertLog[index % kAlertLogKeep];
  return 1;
}

void alertLogClear(void) { gAlertLogTotal = 0; }

void alertLogRecordOwn(short entry, ConstStringPtr text1, ConstStringPtr text2) {
  recordAlert(kAlertLogOwn, entry, text1, text2);
}
