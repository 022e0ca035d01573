/*
 * mrkshellcmds.cpp: the shell's own menu commands (see mrkshellcmds.h).
 */
#include "marker/app/shell/mrkshellcmds.h"

#include <string.h>

#include "marker/app/draw/mrkpicture.h"
#include "marker/app/palette/piecepalette.h"
#include "marker/app/shell/mrkmenus.h"
#include "marker/model/guidelines.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/overlapcheck.h"
#include "marker/model/sections.h"
#include "services/menubar/cmdtrace.h"
#include "shell/app/aboutbox.h"

namespace {

long (*gRunBefore)(const char *, int32_t) = nullptr;

}  // namespace

long runMarkerShellCommand(const char *zName, int32_t arg) {
  static const struct {
    const char *name;
    bool needsMarker;
    long (*run)(int32_t arg);
  } kCmds[] = {
      {"doAboutBox", false, [](int32_t) {
         doAboutBox();
         return 0L;
       }},
      /* The sections dialog over a copy of the guide lines; nonzero when they changed. */
      {"guideLinesDialog", true, [](int32_t) { return doSectionsCommand(gCurMarker) ? 1L : 0L; }},
      {"copyMarkerPicture", true, [](int32_t) {
         copyMarkerPicture();
         return 0L;
       }},
      {"selectAllPaletteEntries", true, [](int32_t) {
         selectAllPaletteEntries();
         return 0L;
       }},
      {"setEndLine", true, [](int32_t on) { return (long)setEndLine(on); }},
      /* The check shows its result itself and selects the pieces at fault; the marker's
         pieces stay where they are. */
      {"checkMarkerPlacement", true, [](int32_t quiet) {
         checkMarkerPlacement(quiet);
         return 0L;
       }},
  };
  for (const auto &c : kCmds)
    if (strcmp(zName, c.name) == 0) {
      if (c.needsMarker && !gCurMarker) return 0;
      /* The about box records itself. */
      if (strcmp(zName, "doAboutBox") != 0) traceCmd(zName, 0, 0, 0, arg);
      return c.run(arg);
    }
  return gRunBefore ? gRunBefore(zName, arg) : 0;
}

void installMarkerShellCommands(void) {
  if (gMrkCmdHooks.run != runMarkerShellCommand) {
    gRunBefore = gMrkCmdHooks.run;
    gMrkCmdHooks.run = runMarkerShellCommand;
  }
}
