/*
 * pgsimport.cpp: the PGS and EXP import entry (see pgsimport.h).
 */
#include "design/exchange/pgsimport.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "design/exchange/dxffinish.h"
#include "design/exchange/gerberimport.h"
#include "design/exchange/pgsreader.h"
#include "design/exchange/pgstranslate.h"
#include "design/tools/selection.h"
#include "design/tools/selsummary.h"
#include "patmodel/current.h"
#include "patmodel/patdoc.h"
#include "patmodel/windowinfo.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/pstrings.h"
#include "services/menubar/cmdtrace.h"
#include "services/ui/osdialogs.h"
#include "services/util/filenames.h"
#include "shell/views/zoom.h"
#include "shell/windows/docwindows.h"
#include "storage/commands/filedialogs.h"
#include "storage/commands/garmentcmds.h"
#include "storage/files/docfiles.h"

// Runs an import from the file dialog to the finished pattern window. importPgsExp asks for the
// file and tidies the window afterwards; readPgsExpFile does the work between, passing its state
// through the global gPgsRun. The choosers mark streams there as selected, and the reader later
// takes those streams. For a model the order is fixed: choose it, read it, close the open garment,
// make the new one, select its pieces, translate, then fill the garment.
static long newPgsGarment(ConstStringPtr fileName) { return saveGarmentCmd(fileName, 0); }
long (*gPgsNewGarmentHook)(ConstStringPtr) = newPgsGarment;
uint8_t gPgsGarmentMade = 0;

namespace {

const char kWrongKind[] = "Wrong file type -- not an export or PGS file.";

/* The chooser over the streams of a group: the user's choice marked as selected streams.
   0 when the group is empty (after " No items found!") or the user cancelled. */
int chooseFromGroup(int group, bool several) {
  PgsDirectory &dir = gPgsRun.dir;
  std::vector<size_t> members;
  for (size_t i = 0; i < dir.streams.size(); i++)
    if (dir.streams[i].group == group && dir.streams[i].used) members.push_back(i);
  if (members.empty()) {
    pgsMessage(" No items found!", false);
    return 0;
  }
  // Sorting the indices and not the streams keeps the directory order, while row k of the chooser
  // still stands for stream members[k].
  std::stable_sort(members.begin(), members.end(),
                   [&](size_t a, size_t b) { return dir.streams[a].name < dir.streams[b].name; });
  GerberCatalog cat = {};
  cat.entries = (GerberCatalogEntry *)NewPtrClear((Size)(sizeof(GerberCatalogEntry) * members.size()));
  if (!cat.entries) return 0;
  cat.count = cat.capacity = (int32_t)members.size();
  for (size_t k = 0; k < members.size(); k++)
    snprintf(cat.entries[k].name, sizeof cat.entries[k].name, "%.20s", dir.streams[members[k]].name.c_str());
  // A row is traced back by its index and not by its text, so two names alike in their first 20
  // characters remain separate choices.
  PickList *picks = chooseCatalogItems(&cat, several ? 1 : 0, several ? kGerberPiece : kGerberModel, 0);
  int chosen = 0;
  for (int32_t i = 0; picks && i < picks->count; i++) {
    const PickItem &row = picks->items[i];
    if (!row.chosen || row.index < 0 || row.index >= cat.count) continue;
    dir.streams[members[(size_t)row.index]].selected = true;
    chosen++;
  }
  disposePickList(picks);
  DisposePtr((Ptr)cat.entries);
  return chosen > 0;
}

/* The model's pieces among the group-0 streams, selected: 0 when none is there. */
int selectModelPieces(const PgsModel &model) {
  // Counts lines of the model, not streams: with 5 lines of which 3 have a stream, found is 3 and
  // missing 2, which warns and goes on. Only a count of none found ends the import. Streams
  // sharing a name are all selected.
  PgsDirectory &dir = gPgsRun.dir;
  long found = 0, missing = 0;
  for (const std::vector<std::string> &line : model.lines) {
    const std::string name = pgsPieceLineName(line);
    bool here = false;
    for (PgsStream &s : dir.streams)
      if (s.group == kPgsGroupPieces && s.used && s.name == name) {
        s.selected = true;
        here = true;
      }
    if (here) found++;
    else missing++;
  }
  if (!found) {
    pgsMessage("No patterns of this model were in export file", false);
    return 0;
  }
  if (missing) pgsMessage("Some patterns of this model were not in export file", false);
  return 1;
}

}  // namespace

std::string pgsGarmentFileName(const std::string &streamName) {
  std::string name = streamName;
  // The loop stops before the last character, so only a dot in that place stays: "A.B." becomes "A
  // B.".
  for (size_t i = 0; i + 1 < name.size(); i++)
    if (name[i] == '.') name[i] = ' ';
  char safe[64];
  sanitiseFileName(name.c_str(), safe, sizeof safe, 27);
  // A name the sanitiser leaves empty becomes "MODEL.GAR".
  if (!safe[0]) snprintf(safe, sizeof safe, "MODEL");
  return std::string(safe) + ".GAR";
}

int readPgsExpFile(ConstStringPtr name, short vol, long dirID, int32_t modelFlag) {
  const std::string fileName((const char *)name + 1, name[0]);
  // Cleared before the first return, so a failed run cannot leave the flag of an earlier one
  // standing.
  gPgsGarmentMade = 0;
  if (pgsFileKind(fileName) < 0) {
    pgsMessage(kWrongKind, false);
    return 0;
  }
  short ref = 0;
  long size = 0;
  Ptr bytes = nullptr;
  if (openDocFile(name, vol, dirID, &ref, kOpenRead, kBufNone) != 1) return 0;
  bytes = readWholeDocFile(ref, &size);
  closeDocFile(ref, vol);
  if (!bytes) return 0;
  const int opened = openPgsRun(fileName, (const uint8_t *)bytes, size);
  // The run holds its own copy of the bytes, so the buffer can go whether or not the opening
  // succeeded.
  DisposePtr(bytes);
  if (!opened) return 0;
  int ok = 1;
  const bool container = gPgsRun.mode == kPgsModeExp;
  // A PGS file or a recovered export has no directory to choose from, so both skip the chooser and
  // the garment steps even when a model was asked for.
  const bool model = modelFlag && container;
  if (container) ok = chooseFromGroup(model ? kPgsGroupModels : kPgsGroupPieces, !model);
  if (ok && model) {
    // The model is read before closeGarment is called, so a model that cannot be read stops the
    // import with that step not yet taken.
    ok = readPgsModel();
    if (ok) ok = closeGarment();
    if (ok) {
      const std::string gar = pgsGarmentFileName(gPgsRun.model->streamName);
      Str255 p;
      CopyCStringToPascal(gar.c_str(), p);
      ok = gPgsNewGarmentHook(p) != 0;
    }
    if (ok) ok = selectModelPieces(*gPgsRun.model);
  }
  if (ok) {
    // Remembered so that a run without pieces disposes only a window that appeared during
    // translation, not the one the user had in front.
    WindowPtr before = gCurPatWindow;
    const long made = translatePgsPieces(fileName, model);
    if (made < 0) {
      ok = 0;
    } else if (made == 0) {
      /* Nothing came of the file: no empty window is left behind. */
      if (gCurPatWindow && gCurPatWindow != before) disposePWindow(gCurPatWindow);
      ok = 0;
    } else if (model) {
      setupPgsGarment(*gPgsRun.model, fileName);
      gPgsGarmentMade = 1;
    }
  }
  // Frees the file copy, streams, model and size sets; pointers into the run, such as a piece's
  // size set, end here.
  gPgsRun = PgsRun{};
  return ok;
}

long importPgsExp(int32_t modelFlag) {
  traceCmd("importPgsExp", modelFlag, 0, 0, 0);
  Str255 name;
  short vol = 0;
  long dirID = 0;
  if (!askOpenFileName(modelFlag ? kFileKindExp : kFileKindExpPgs, name, &vol, &dirID)) return 0;
  if (pgsFileKind(std::string((const char *)name + 1, name[0])) < 0) {
    pgsMessage(kWrongKind, false);
    return 0;
  }
  clearPgsWarnings();
  if (!readPgsExpFile(name, vol, dirID, modelFlag)) return 0;
  if (WindowPtr w = gCurPatWindow) {
    // The pieces are arranged before zoomToFit, so that the view is fitted to their final places.
    if (gCurPatDoc) deselectAll(gCurPatDoc, 1);
    gDxfArrangePatsHook(1, 0);
    setDocModified(w);
    zoomToFit(0);
    updatePWindow(w, 0);
  }
  showPgsWarnings();
  return 1;
}
