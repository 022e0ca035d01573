// fuzz_resource_file.cpp: a resource file as the programs open it (VESTAMO_RESOURCE_FILE may
// name any file), then every resource of the types the toolbox reads: the window, dialog,
// alert (which must have a button), item list, control, cursor and menu templates through
// their readers, string lists
// entry by entry, pictures drawn. The file is written to a private temporary path first, since
// the resource manager opens files by path.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/toolbox/fuzz/fuzz_world.h"
#include "platform/toolbox/menus.h"
#include "platform/toolbox/pictures.h"
#include "platform/toolbox/resources.h"
#include "platform/toolbox/uiReadInt.h"

namespace {

const std::string &scratchPath() {
  static const std::string kPath = [] {
    const char *zDir = std::getenv("TMPDIR");
    return std::string(zDir && *zDir ? zDir : "/tmp") + "/vestamo_fuzz_resources." +
           std::to_string(getpid());
  }();
  return kPath;
}

bool writeScratch(const uint8_t *data, size_t size) {
  std::FILE *f = std::fopen(scratchPath().c_str(), "wb");
  if (!f) return false;
  bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

/* The numbers of every resource of the type in the current file. */
std::vector<short> idsOf(ResType type) {
  std::vector<short> ids;
  short n = CountResources(type);
  for (short i = 1; i <= n && i <= 64; i++) {
    Handle h = GetIndResource(type, i);
    if (!h) continue;
    short id = 0;
    ResType t = 0;
    GetResInfo(h, &id, &t, nullptr);
    ids.push_back(id);
  }
  return ids;
}

void readEverything() {
  using namespace tbui;
  for (short id : idsOf(FOUR_CC('W', 'I', 'N', 'D'))) {
    WindowTemplate w;
    readWindowTemplate(FOUR_CC('W', 'I', 'N', 'D'), id, false, &w);
  }
  for (short id : idsOf(FOUR_CC('D', 'L', 'O', 'G'))) {
    WindowTemplate w;
    if (readWindowTemplate(FOUR_CC('D', 'L', 'O', 'G'), id, true, &w)) {
      std::vector<ItemTemplate> items;
      readItemList(w.itemsID, &items);
    }
  }
  for (short id : idsOf(FOUR_CC('A', 'L', 'R', 'T'))) {
    // An alert that is read can be dismissed: its item list holds a button.
    AlertTemplate a;
    if (!readAlertTemplate(id, &a)) continue;
    std::vector<ItemTemplate> items;
    bool bButton = false;
    if (readItemList(a.itemsID, &items))
      for (const ItemTemplate &item : items) bButton = bButton || (item.kind & 0x7F) == 4;
    if (!bButton) {
      std::fprintf(stderr, "'ALRT' %d was read without a button\n", id);
      std::abort();
    }
  }
  for (short id : idsOf(FOUR_CC('D', 'I', 'T', 'L'))) {
    std::vector<ItemTemplate> items;
    readItemList(id, &items);
  }
  for (short id : idsOf(FOUR_CC('C', 'N', 'T', 'L'))) {
    ControlTemplate c;
    readControlTemplate(id, &c);
  }
  for (short id : idsOf(FOUR_CC('C', 'U', 'R', 'S'))) {
    uint16_t aData[16], aMask[16];
    Point hot;
    readCursor(id, aData, aMask, &hot);
  }
  for (short id : idsOf(FOUR_CC('M', 'E', 'N', 'U'))) {
    MenuHandle menu = GetMenu(id);
    if (menu) DisposeMenu(menu);
  }
  for (short id : idsOf(FOUR_CC('S', 'T', 'R', '#'))) {
    Str255 s;
    for (short i = 0; i <= 40; i++) GetIndString(s, id, i);
  }
  for (short id : idsOf(FOUR_CC('S', 'T', 'R', ' '))) (void)GetString(id);
  FuzzWorld world;
  for (short id : idsOf(FOUR_CC('P', 'I', 'C', 'T'))) {
    Handle h = GetResource(FOUR_CC('P', 'I', 'C', 'T'), id);
    Rect all = {0, 0, 64, 48};
    if (h && world.ok()) DrawPicture(reinterpret_cast<PicHandle>(h), &all);
  }
}

}  // namespace

int fuzz_resource_file(const uint8_t *data, size_t size) {
  long before = tbMemLiveBlocks();
  short ref = -1;
  if (writeScratch(data, size) && OpenResFilePath(scratchPath().c_str(), &ref) == noErr) {
    readEverything();
    CloseResFile(ref);
  }
  std::remove(scratchPath().c_str());
  fuzzCheckNoBlockLeak(before, "resource file");
  return 0;
}
