/*
 * garment.cpp: articles and garments in memory, and installing a garment's size range.
 *
 * Size names are replaced in two steps: the new names are copied first, into a scratch array,
 * and only then are the old ones freed. A caller may therefore pass the garment's own names, a
 * failed copy leaves the garment as it was, and no slot is ever left pointing at a freed name
 * (slots beyond the new count get empty names again, as a new garment has).
 *
 * Owns the records it makes and the upkeep of the alternate size lists; the size-list record
 * is the size-list code's, the texts of the garment dialog the garment subsystem's.
 */
#include "patmodel/garment.h"

#include <string.h>

#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/patsizes.h"
#include "patmodel/sizelist.h"
#include "patmodel/sizelists.h"
#include "platform/base/checks.h"
#include "platform/toolbox/memory.h"
#include "services/prefs/articleprefs.h"
#include "services/ui/alerts.h"
#include "services/ui/memfail.h"

/* An owned copy of a zero-terminated text (nil counts as empty); nil when memory is short. */
static char *dupText(const char *text) {
  if (text == nullptr) text = "";
  size_t n = strlen(text);
  char *copy = NewPtr((Size)(n + 1));
  if (allocFailed(copy)) return nullptr;
  memcpy(copy, text, n + 1);
  return copy;
}

static void disposeText(char **text) {
  DisposePtr(*text);
  *text = nullptr;
}

/* ---- Articles ---- */

void setArticleMaterial(ArticleRec **article, const char *material) {
  char *copy = dupText(material ? material : "");
  if (copy == nullptr) return;
  DisposePtr((*article)->text2);
  (*article)->text2 = copy;
}

ArticleRec **newArticle(void) {
  ArticleRec **article = (ArticleRec **)NewHandleClear((Size)sizeof(ArticleRec));
  if (allocFailed(article)) return nullptr;
  char *name = dupText("");
  char *text2 = dupText(gDefArticleText);
  (*article)->name = name;
  (*article)->text2 = text2;
  (*article)->quantity = 1;
  if (name == nullptr || text2 == nullptr) {
    disposeArticle(article);
    return nullptr;
  }
  return article;
}

void disposeArticle(ArticleRec **article) {
  if (article == nullptr) return;
  disposeText(&(*article)->name);
  disposeText(&(*article)->text2);
  DisposeHandle((Handle)article);
}

/* Iterative: a garment may list many articles, and the order of freeing is not observable. */
void disposeArticleList(ArticleRec **first) {
  while (first != nullptr) {
    ArticleRec **next = (*first)->next;
    disposeArticle(first);
    first = next;
  }
}

ArticleRec **dupArticle(ArticleRec **article) {
  if (NEVER(article == nullptr)) return nullptr;
  ArticleRec **copy = (ArticleRec **)NewHandleClear((Size)sizeof(ArticleRec));
  if (allocFailed(copy)) return nullptr;
  char *name = dupText((*article)->name);
  char *text2 = dupText((*article)->text2);
  ArticleRec *a = *article, *c = *copy;
  c->name = name;
  c->text2 = text2;
  c->patId = a->patId;
  c->quantity = a->quantity;
  copyFileInfo(a->fileInfo, &c->fileInfo);
  c->value1 = a->value1;
  c->quantity2 = a->quantity2;
  c->value3 = a->value3;
  c->next = nullptr;
  if (name == nullptr || text2 == nullptr) {
    disposeArticle(copy);
    return nullptr;
  }
  return copy;
}

static const unsigned char kNamelessArticle[] = "\x23" "addArticle: name of article  is nil";
static_assert(sizeof kNamelessArticle == 0x23 + 2, "length byte of kNamelessArticle");

int addArticle(GarmentRec **garment, PatDoc **doc, PatRec **pat) {
  return addArticleAfter(garment, doc, pat, nullptr);
}

int addArticleAfter(GarmentRec **garment, PatDoc **doc, PatRec **pat, ArticleRec **last) {
  if (NEVER(garment == nullptr || doc == nullptr || pat == nullptr)) return 0;
  /* Checked before anything is made, so that a refused pattern leaves nothing behind. */
  if ((*pat)->name == nullptr) {
    internalMessage(kNamelessArticle);
    return 0;
  }
  ArticleRec **article = newArticle();
  if (article == nullptr) return 0;
  char *name = dupText((*pat)->name);
  if (name == nullptr) {
    disposeArticle(article);
    return 0;
  }
  disposeText(&(*article)->name);
  (*article)->name = name;
  copyFileInfo((*doc)->fileInfo, &(*article)->fileInfo);
  (*article)->fileInfo.locFlags |= kLocResolved;
  (*article)->patId = (*pat)->id;
  (*article)->next = nullptr;
  if ((*garment)->articleCount == 0) {
    (*garment)->articles = article;
  } else {
    if (last == nullptr) last = getArticleFromIndex((*garment)->articleCount - 1, garment);
    if (NEVER(last == nullptr)) {
      disposeArticle(article);
      return 0;
    }
    (*last)->next = article;
  }
  return 1;
}

ArticleRec **removeArticle(ArticleRec **article) {
  if (article == nullptr) return nullptr;
  ArticleRec **next = (*article)->next;
  disposeArticle(article);
  return next;
}

ArticleRec **removeNextArticle(ArticleRec **article) {
  if (article == nullptr || (*article)->next == nullptr) return article;
  ArticleRec **gone = (*article)->next;
  (*article)->next = (*gone)->next;
  disposeArticle(gone);
  return article;
}

ArticleRec **findArticleByName(const char *name, ArticleRec **first) {
  for (ArticleRec **a = first; a != nullptr; a = (*a)->next)
    if ((*a)->name != nullptr && strcmp((*a)->name, name) == 0) return a;
  return nullptr;
}

ArticleRec **getArticleFromIndex(int32_t index, GarmentRec **garment) {
  if (index < 0 || garment == nullptr) return nullptr;
  ArticleRec **a = (*garment)->articles;
  for (; a != nullptr && index > 0; index--) a = (*a)->next;
  return a;
}

/* ---- Size names of a garment ---- */

static void disposeNames(char **names) {
  for (int i = 0; i < kMaxSizes; i++) disposeSizeName(&names[i]);
}

/* Fills out[0..kMaxSizes) with new names: the first count from names (nil names count as
   empty), the rest empty. 0 when memory is short; out then holds nothing. */
static int copyNameTable(int32_t count, char *const *names, uint8_t *told, char **out) {
  for (int i = 0; i < kMaxSizes; i++) out[i] = nullptr;
  for (int i = 0; i < kMaxSizes; i++) {
    out[i] = dupSizeName(i < count ? names[i] : "", told);
    if (out[i] == nullptr) {
      disposeNames(out);
      return 0;
    }
  }
  return 1;
}

/* Replaces the garment's names and range by those of the new table, which it takes over. */
static void takeNameTable(GarmentRec *g, int32_t count, int32_t base, char **table,
                          const uint8_t *flags) {
  disposeNames(g->sizeNames);
  memcpy(g->sizeNames, table, sizeof g->sizeNames);
  g->sizeCount = count;
  g->baseSize = base;
  for (int i = 0; i < count; i++) g->sizeFlags[i] = flags[i];
}

/* A count from outside (preferences, callers) kept within the tables. */
static int32_t boundedCount(int32_t count) {
  if (NEVER(count < 0)) return 0;
  if (NEVER(count > kMaxSizes)) return kMaxSizes;
  return count;
}

/* ---- Garments ---- */

GarmentRec **newGarment(int which) {
  int32_t count = boundedCount(which == 1 ? gDefSizeCount1 : gDefSizeCount2);
  int32_t base = which == 1 ? gDefBaseSize1 : gDefBaseSize2;
  char *const *names = which == 1 ? gDefSizeNames1 : gDefSizeNames2;
  GarmentRec **garment = (GarmentRec **)NewHandleClear((Size)sizeof(GarmentRec));
  if (allocFailed(garment)) return nullptr;
  char *table[kMaxSizes];
  uint8_t told = 0;
  uint8_t flags[kMaxSizes];
  memset(flags, 1, sizeof flags);
  char *styleName = dupText(""), *text2 = dupText(""), *text3 = dupText("");
  GarmentRec *g = *garment;
  g->styleName = styleName;
  g->text2 = text2;
  g->text3 = text3;
  if (styleName == nullptr || text2 == nullptr || text3 == nullptr ||
      !copyNameTable(count, names, &told, table)) {
    disposeGarment(garment);
    return nullptr;
  }
  takeNameTable(g, count, base, table, flags);
  memset(g->sizeFlags, 1, sizeof g->sizeFlags);  /* every size of a new garment is used */
  g->shortNamesTold = told;
  return garment;
}

GarmentRec **newDefaultGarment(void) { return newGarment(1); }

void disposeGarment(GarmentRec **garment) {
  if (garment == nullptr) return;
  GarmentRec *g = *garment;
  disposeText(&g->styleName);
  disposeText(&g->text2);
  disposeText(&g->text3);
  disposeArticleList(g->articles);
  g->articles = nullptr;
  disposeNames(g->sizeNames);
  disposeSizeList(g->altSizes1);
  disposeSizeList(g->altSizes2);
  if (gCurGarment == garment) gCurGarment = nullptr;
  DisposeHandle((Handle)garment);
}

/* A deep copy of an alternate size list into *dst (nil stays nil); 0 when memory is short. */
static int copyAltSizeList(const SizeListRec *src, SizeListRec **dst) {
  if (src == nullptr) return 1;
  SizeListRec *copy = newSizeList();
  if (copy == nullptr) return 0;
  if (!copySizeList(src, copy)) {
    disposeSizeList(copy);
    return 0;
  }
  *dst = copy;
  return 1;
}

int copyGarmentSizes(GarmentRec **src, GarmentRec **dst) {
  if (NEVER(src == nullptr || dst == nullptr)) return 0;
  if (src == dst) return 1;
  char *table[kMaxSizes];
  int32_t count = boundedCount((*src)->sizeCount);
  if (!copyNameTable(count, (*src)->sizeNames, &(*dst)->shortNamesTold, table)) return 0;
  takeNameTable(*dst, count, (*src)->baseSize, table, (*src)->sizeFlags);
  (*dst)->altSizesOn = (*src)->altSizesOn;
  disposeSizeList((*dst)->altSizes1);
  disposeSizeList((*dst)->altSizes2);
  (*dst)->altSizes1 = (*dst)->altSizes2 = nullptr;
  int ok = copyAltSizeList((*src)->altSizes1, &(*dst)->altSizes1);
  return copyAltSizeList((*src)->altSizes2, &(*dst)->altSizes2) && ok;
}

int setGarmentSizes(int32_t count, int32_t base, char *const *names, GarmentRec **garment) {
  if (NEVER(garment == nullptr)) return 0;
  count = boundedCount(count);
  char *table[kMaxSizes];
  if (!copyNameTable(count, names, &(*garment)->shortNamesTold, table)) return 0;
  uint8_t flags[kMaxSizes];
  memset(flags, 1, sizeof flags);
  takeNameTable(*garment, count, base, table, flags);
  return installGarmentSizes(garment);
}

int installGarmentSizes(GarmentRec **garment) {
  if (NEVER(garment == nullptr)) return 0;
  GarmentRec *g = *garment;
  gSizeCount = boundedCount(g->sizeCount);
  gBaseSize = g->baseSize;
  for (int32_t i = 0; i < gSizeCount; i++) {
    /* The garment's names already fit; the bound protects the fixed buffers whatever a
       reader left in the record. */
    if (NEVER(gSizeNames[i] == nullptr)) continue;
    fitSizeName(gSizeNames[i], g->sizeNames[i], &g->shortNamesTold);
    gSizeFlags[i] = g->sizeFlags[i];
  }
  return 1;
}

/* ---- Alternate size lists ---- */

static SizeListRec **altListSlot(GarmentRec *g, int32_t list) {
  return list == 1 ? &g->altSizes1 : &g->altSizes2;
}

/* The list getModeSize... read: an alternate one only when the mode asks for it and both
   exist. */
static SizeListRec *modeList(GarmentRec *g, int32_t mode) {
  if (!g->altSizesOn || mode == 0 || !g->altSizes1 || !g->altSizes2) return nullptr;
  return *altListSlot(g, mode);
}

int32_t getModeSizeCount(int32_t mode) {
  if (!gCurGarment) return 0;
  SizeListRec *l = modeList(*gCurGarment, mode);
  return l ? l->count : (*gCurGarment)->sizeCount;
}

int32_t getModeBaseSize(int32_t mode) {
  if (!gCurGarment) return 0;
  SizeListRec *l = modeList(*gCurGarment, mode);
  return l ? l->baseSize : (*gCurGarment)->baseSize;
}

char **getModeSizeNames(int32_t mode) {
  if (!gCurGarment) return nullptr;
  SizeListRec *l = modeList(*gCurGarment, mode);
  return l ? l->names : (*gCurGarment)->sizeNames;
}

uint8_t *getModeSizeFlags(int32_t mode) {
  if (!gCurGarment) return nullptr;
  SizeListRec *l = modeList(*gCurGarment, mode);
  return l ? l->sizeFlags : (*gCurGarment)->sizeFlags;
}

/* list takes count names (nil counts as empty) with their flags (nil: every flag 1) and the
   base. The names are copied before the old ones go, so names may be the list's own; 0 when
   memory is short, the list unchanged. Slots from count on hold no name. */
static int fillSizeList(SizeListRec *list, int32_t count, int32_t base, char *const *names,
                        const uint8_t *flags, uint8_t *told) {
  count = boundedCount(count);
  char *table[kMaxSizes] = {};
  for (int32_t i = 0; i < count; i++) {
    table[i] = dupSizeName(names ? names[i] : "", told);
    if (table[i] == nullptr) {
      for (int32_t j = 0; j < i; j++) disposeSizeName(&table[j]);
      return 0;
    }
  }
  uint8_t newFlags[kMaxSizes];
  for (int32_t i = 0; i < count; i++) newFlags[i] = flags ? flags[i] : 1;
  for (int32_t i = 0; i < list->count && i < kMaxSizes; i++) disposeSizeName(&list->names[i]);
  memcpy(list->names, table, sizeof list->names);
  memcpy(list->sizeFlags, newFlags, (size_t)count);
  list->count = count;
  list->baseSize = base;
  return 1;
}

/* The garment's own list takes the sizes (flags nil: every flag 1); 0 when memory is short. */
static int fillGarmentList(GarmentRec **garment, int32_t count, int32_t base,
                           char *const *names, const uint8_t *flags) {
  count = boundedCount(count);
  char *table[kMaxSizes];
  if (!copyNameTable(count, names, &(*garment)->shortNamesTold, table)) return 0;
  uint8_t newFlags[kMaxSizes];
  for (int32_t i = 0; i < count; i++) newFlags[i] = flags ? flags[i] : 1;
  takeNameTable(*garment, count, base, table, newFlags);
  return 1;
}

static int saveSizesToAltList(GarmentRec **garment, int32_t list) {
  SizeListRec *l = *altListSlot(*garment, list);
  if (!l) return 0;
  GarmentRec *g = *garment;
  return fillSizeList(l, g->sizeCount, g->baseSize, g->sizeNames, g->sizeFlags,
                      &g->shortNamesTold);
}

int saveGarmentSizesToAltList(int32_t list) {
  return gCurGarment ? saveSizesToAltList(gCurGarment, list) : 0;
}

static int loadAltList(GarmentRec **garment, int32_t list) {
  SizeListRec *l = *altListSlot(*garment, list);
  if (!l) return 0;
  return fillGarmentList(garment, l->count, l->baseSize, l->names, l->sizeFlags);
}

int loadAltListIntoGarment(int32_t list) { return gCurGarment ? loadAltList(gCurGarment, list) : 0; }

static int combineAltLists(GarmentRec **garment) {
  const SizeListRec *l1 = (*garment)->altSizes1, *l2 = (*garment)->altSizes2;
  if (!l1 || !l2) return 1;
  if (l2->count == 0) return loadAltList(garment, 1);
  if (l1->count == 0) return loadAltList(garment, 2);
  int32_t count = l1->count * l2->count;
  if (count > kMaxSizes) count = kMaxSizes;
  int32_t base = l1->baseSize * l2->count + l2->baseSize;
  if (base > kMaxSizes - 1) base = kMaxSizes - 1;
  char *table[kMaxSizes] = {};
  uint8_t flags[kMaxSizes] = {};
  int ok = 1;
  for (int32_t i = 0; i < l1->count && ok; i++)
    for (int32_t j = 0; j < l2->count && ok; j++) {
      int32_t k = i * l2->count + j;
      if (k >= kMaxSizes) break;
      table[k] = joinSizeNames(l1->names[i], l2->names[j], &(*garment)->shortNamesTold);
      ok = table[k] != nullptr;
      flags[k] = l1->sizeFlags[i] && l2->sizeFlags[j];
    }
  ok = ok && fillGarmentList(garment, count, base, table, flags);
  for (char *&name : table) disposeSizeName(&name);
  return ok;
}

int combineGarmentAltLists(void) { return gCurGarment ? combineAltLists(gCurGarment) : 1; }

static int allocAltLists(GarmentRec **garment) {
  SizeListRec *l1 = newSizeList();
  SizeListRec *l2 = l1 ? newSizeList() : nullptr;
  if (!l2) {
    disposeSizeList(l1);
    return 0;
  }
  disposeAltSizeLists(garment);
  (*garment)->altSizes1 = l1;
  (*garment)->altSizes2 = l2;
  return 1;
}

int allocAltSizeLists(void) { return gCurGarment ? allocAltLists(gCurGarment) : 0; }

void disposeAltSizeLists(GarmentRec **garment) {
  disposeSizeList((*garment)->altSizes1);
  disposeSizeList((*garment)->altSizes2);
  (*garment)->altSizes1 = (*garment)->altSizes2 = nullptr;
}

static int initAltListFrom(GarmentRec **garment, int32_t list, int32_t which) {
  SizeListRec *l = *altListSlot(*garment, list);
  if (!l) return 0;
  if (which == 1)
    return fillSizeList(l, gDefSizeCount1, gDefBaseSize1, gDefSizeNames1, gDefSizeFlags1,
                        &(*garment)->shortNamesTold);
  return fillSizeList(l, gDefSizeCount2, gDefBaseSize2, gDefSizeNames2, gDefSizeFlags2,
                      &(*garment)->shortNamesTold);
}

int initAltListFromDefaults(int32_t list) {
  return gCurGarment ? initAltListFrom(gCurGarment, list, list == 1 ? 1 : 2) : 0;
}

int enableGarmentAltGrading(void) {
  if (!gCurGarment || !allocAltLists(gCurGarment)) return 0;
  if (!saveSizesToAltList(gCurGarment, 1) || !initAltListFrom(gCurGarment, 2, 2)) {
    disposeAltSizeLists(gCurGarment);
    return 0;
  }
  return 1;
}

int setSizeListFromNames(int32_t count, int32_t base, char *const *names, GarmentRec **garment,
                         int32_t list) {
  if (NEVER(garment == nullptr)) return 0;
  if (list == 0) return setGarmentSizes(count, base, names, garment);
  SizeListRec *l = *altListSlot(*garment, list);
  return l ? fillSizeList(l, count, base, names, nullptr, &(*garment)->shortNamesTold) : 0;
}

/* A new list holding the sizes of pat's grade set `set`; nil when memory is short. */
static SizeListRec *readSetSizes(PatRec **pat, int32_t set, uint8_t *told) {
  int32_t count, base;
  char **names;
  getPatSizesForMode(pat, &count, &base, &names, set);
  SizeListRec *list = newSizeList();
  if (list && !fillSizeList(list, count, base, names, nullptr, told)) {
    disposeSizeList(list);
    list = nullptr;
  }
  return list;
}

/* The grading mode decides which list receives the given sizes; the other alternate lists are
   read from the pattern's grade sets first, since a set without rules of its own falls back on
   the current garment's list. The own list outside mode 0 is the grid of the two alternate
   lists: the pattern's current rules in modes 1 and 2 are those of one set, not the grid. */
int installPatSizesInGarment(int32_t count, int32_t base, char *const *names,
                             GarmentRec **garment, PatRec **pat) {
  if (NEVER(garment == nullptr || pat == nullptr)) return 0;
  if (!((*pat)->upkeep & kUpkeepAltSets)) {
    if ((*garment)->altSizesOn) {
      (*garment)->altSizesOn = 0;
      disposeAltSizeLists(garment);
    }
    return setGarmentSizes(count, base, names, garment);
  }
  int32_t mode = gCurPatDoc ? (*(*gCurPatDoc)->state)->gradeMode : 0;
  if (mode != 1 && mode != 2) mode = 0;
  SizeListRec *read[2] = {nullptr, nullptr};
  int ok = 1;
  for (int32_t set = 1; set <= 2 && ok; set++)
    if (set != mode) ok = (read[set - 1] = readSetSizes(pat, set, &(*garment)->shortNamesTold)) != nullptr;
  if (ok && (!(*garment)->altSizesOn || !(*garment)->altSizes1 || !(*garment)->altSizes2)) {
    ok = allocAltLists(garment);
    if (ok) (*garment)->altSizesOn = 1;
  }
  ok = ok && setSizeListFromNames(count, base, names, garment, mode);
  for (int32_t set = 1; set <= 2 && ok; set++) {
    if (!read[set - 1]) continue;
    SizeListRec **slot = altListSlot(*garment, set);
    disposeSizeList(*slot);
    *slot = read[set - 1];
    read[set - 1] = nullptr;
  }
  if (ok && mode != 0) {
    ok = combineAltLists(garment);
    if (ok) installGarmentSizes(garment);
  }
  disposeSizeList(read[0]);
  disposeSizeList(read[1]);
  return ok;
}
