// fuzz_garment_file.cpp: a whole garment file (header, preview, texts, articles, sizes,
// alternate size lists, the garment's own file reference) read from a memory stream into a new
// current garment; an older version is converted as if the user agreed. An accepted garment
// must keep the garment's invariants (counts and base sizes in range, every name held, the
// article count the length of its list, the installed size list the garment's), write, read
// back and write the same bytes again, and keep them once its alternate lists are combined;
// nothing may stay allocated either way.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "patmodel/garment.h"
#include "patmodel/sizelist.h"
#include "patmodel/sizelists.h"
#include "platform/toolbox/memory.h"
#include "services/ui/alerts.h"
#include "services/ui/memfail.h"
#include "services/ui/messages.h"
#include "services/ui/questions.h"
#include "storage/files/docfiles.h"
#include "storage/files/docstream.h"
#include "storage/garfile/garfile.h"

namespace {

bool baseFits(int32_t base, int32_t count) { return base >= 0 && base < (count > 0 ? count : 1); }

bool listHolds(const SizeListRec *l) {
  if (l == nullptr) return true;
  if (l->count < 0 || l->count > kMaxSizes || !baseFits(l->baseSize, l->count)) return false;
  for (int32_t i = 0; i < l->count; i++)
    if (l->names[i] == nullptr || strlen(l->names[i]) > kSizeNameMax) return false;
  return true;
}

bool garmentHolds(GarmentRec **garment) {
  const GarmentRec *g = *garment;
  if (g->sizeCount < 0 || g->sizeCount > kMaxSizes || !baseFits(g->baseSize, g->sizeCount))
    return false;
  if (!g->styleName || !g->text2 || !g->text3) return false;
  for (int32_t i = 0; i < kMaxSizes; i++)
    if (g->sizeNames[i] == nullptr || strlen(g->sizeNames[i]) > kSizeNameMax) return false;
  int32_t n = 0;
  for (ArticleRec **a = g->articles; a; a = (*a)->next, n++)
    if (!(*a)->name || !(*a)->text2) return false;
  if (n != g->articleCount) return false;
  if (!listHolds(g->altSizes1) || !listHolds(g->altSizes2)) return false;
  if (gSizeCount != g->sizeCount || gBaseSize != g->baseSize) return false;
  for (int32_t i = 0; i < gSizeCount; i++)
    if (strcmp(gSizeNames[i], g->sizeNames[i]) != 0) return false;
  return true;
}

/* Reads bytes into a new current garment; nil when refused (the garment disposed). */
GarmentRec **readBytes(const uint8_t *data, size_t size) {
  GarmentRec **garment = newDefaultGarment();
  if (!garment) return nullptr;
  gCurGarment = garment;
  MemStreamRec mem;
  short ref = memStreamOpen(&mem, data, (long)size);
  int ok = 0, converted = 0;
  if (ref) {
    ok = readGarment(ref, &converted);
    closeDocFile(ref, 0);
    memStreamFree(&mem);
  }
  if (!ok) {
    disposeGarment(garment);
    gCurGarment = nullptr;
    return nullptr;
  }
  return garment;
}

std::vector<uint8_t> writeCurrent(bool *ok) {
  MemStreamRec mem;
  short ref = memStreamOpen(&mem, nullptr, 0);
  *ok = ref && writeGarment(ref);
  std::vector<uint8_t> out;
  if (ref) {
    out.assign(mem.aData, mem.aData + mem.nLen);
    closeDocFile(ref, 0);
    memStreamFree(&mem);
  }
  return out;
}

}  // namespace

int fuzz_garment_file(const uint8_t *data, size_t size) {
  static bool primed = false;
  long quiet = gQuietAlerts;
  int answer = gQuestionAnswer;
  gQuietAlerts = 1;
  gQuestionAnswer = 1;
  if (!primed) {
    /* What lasts for the program once made: the program-wide size tables and the string list
       of the first message. */
    if (!initSizeTables()) std::abort();
    GarmentRec **g = readBytes(data, 0);
    (void)g;
    primed = true;
  }
  long before = tbMemLiveBlocks();
  GarmentRec **cur = gCurGarment;
  GarmentRec **garment = readBytes(data, size);
  if (garment) {
    if (!garmentHolds(garment)) std::abort();
    bool ok1 = false, ok2 = false;
    std::vector<uint8_t> first = writeCurrent(&ok1);
    GarmentRec **again = ok1 ? readBytes(first.data(), first.size()) : nullptr;
    if (ok1 && !again) std::abort();  /* what the writer wrote must read back */
    if (again) {
      if (!garmentHolds(again)) std::abort();
      std::vector<uint8_t> second = writeCurrent(&ok2);
      if (!ok2 || second != first) std::abort();
      /* The grid of the two alternate lists, as grading in an alternate mode makes it. */
      if (!combineGarmentAltLists() || !installGarmentSizes(again) || !garmentHolds(again))
        std::abort();
      disposeGarment(again);
    }
    disposeGarment(garment);
  }
  gCurGarment = cur;
  gMemFailed = 0;
  alertLogClear();
  clearMessageLog();
  clearQuestionLog();
  gQuietAlerts = quiet;
  gQuestionAnswer = answer;
  if (tbMemLiveBlocks() != before) std::abort();
  return 0;
}
