// fuzz_gerber_import.cpp: a storage area of catalogs and data files built from the input, then
// every row of the chosen kind's catalog through importGerberObject into a document of its own
// (models, pieces, alterations with their size codes, size codes alone).
//
// Input: one byte choosing the kind (models, pieces, alterations, size codes), then sections
// of one byte naming the file (an index into kFiles), a 32-bit little-endian length and that
// many bytes; the files not given are absent.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "design/exchange/gerberalerts.h"
#include "design/exchange/gerberfile.h"
#include "design/exchange/gerberimport.h"
#include "patmodel/current.h"
#include "patmodel/patdoc.h"
#include "patmodel/sizelists.h"
#include "patmodel/windowinfo.h"
#include "platform/toolbox/files.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/regions.h"
#include "services/ui/alerts.h"
#include "shell/windows/docwindows.h"

namespace {

const char *const kFiles[] = {"piece.ctl", "piece001.pce", "model.ctl", "model001.mod",
                              "alter.ctl", "alter001.alt", "sizpt.ctl", "sizpt001.siz"};
const int32_t kKinds[] = {kGerberModel, kGerberPiece, kGerberAlteration, kGerberSizeCode};

/* Every row chosen, as the chooser's All would. */
PickList *chooseAll(const GerberCatalog *cat, int, int32_t, int) {
  PickList *list = buildPickList(cat);
  if (list)
    for (int32_t i = 0; i < list->count; i++) list->items[i].chosen = 1;
  return list;
}

std::filesystem::path areaFolder(void) {
  static std::filesystem::path dir;
  if (dir.empty()) {
    dir = std::filesystem::temp_directory_path() / ("vestamo_fuzz_gerber_" + std::to_string(getpid()));
    RgnHandle r = NewRgn();  // the toolbox's default port, made on first use of a region
    DisposeRgn(r);
    initSizeTables();
  }
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace

int fuzz_gerber_import(const uint8_t *data, size_t size) {
  if (size < 1) return 0;
  const int32_t kind = kKinds[data[0] % 4];
  const std::filesystem::path dir = areaFolder();
  size_t at = 1;
  while (at + 5 <= size) {
    const uint8_t file = data[at];
    const uint32_t n = (uint32_t)data[at + 1] | (uint32_t)data[at + 2] << 8 |
                       (uint32_t)data[at + 3] << 16 | (uint32_t)data[at + 4] << 24;
    at += 5;
    const size_t take = n < size - at ? n : size - at;
    std::ofstream out(dir / kFiles[file % 8], std::ios::binary | std::ios::app);
    out.write((const char *)data + at, (std::streamsize)take);
    at += take;
  }
  int16_t vol = 0;
  int32_t dirID = 0;
  if (PathToDirID(dir.c_str(), &vol, &dirID) != noErr) abort();
  alertLogClear();
  gChooseCatalogItemsHook = chooseAll;
  gGerberImport = GerberImportState{};
  gGerberImport.vol = vol;
  gGerberImport.dirID = dirID;
  gGerberImport.haveFolder = 1;
  clearGerberWarnings();
  PatDoc **doc = gCurPatDoc = newPatDoc();
  if (!doc) abort();
  long err = 0;
  GerberCatalog *cat = readGerberCatalog(gerberCatalogName(kind), vol, dirID, &err);
  if (cat) {
    PickList *rows = buildPickList(cat);
    for (int32_t i = 0; rows && i < rows->count; i++)
      importGerberObject(rows->items[i].name, vol, dirID, cat, kind, rows->items[i].index, 0);
    disposePickList(rows);
    disposeGerberCatalog(cat);
  }
  /* Size codes read on their own are the caller's; an alteration frees its own on every path. */
  if (gGerberImport.sizeCodes) {
    if (kind != kGerberSizeCode) abort();
    disposeSizeCodeRec(gGerberImport.sizeCodes);
    DisposePtr((Ptr)gGerberImport.sizeCodes);
    gGerberImport.sizeCodes = nullptr;
  }
  /* A model opens a pattern window of its own. */
  if (gCurPatDoc != doc && gCurPatWindow) disposePWindow(gCurPatWindow);
  gCurPatDoc = doc;
  disposePatDoc(doc);
  gCurPatDoc = nullptr;
  std::filesystem::remove_all(dir);
  return 0;
}
