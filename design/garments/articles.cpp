/*
 * articles.cpp: the current garment's article chain and its rows (see articles.h).
 */
#include "design/garments/articles.h"

#include <math.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "design/garments/garmentwindow.h"
#include "patmodel/garment.h"
#include "patmodel/pattern.h"
#include "platform/toolbox/memory.h"
#include "services/ui/alerts.h"
#include "services/ui/memfail.h"
#include "storage/commands/garmentcmds.h"

namespace {

// Edits the linked chain of the current garment's articles and carries the edits over to the
// garment window, where a row number is simply a position in the chain. Finders count positions
// while they walk, and the removing and renaming code uses those positions as row numbers.
// Relinking goes through a pointer to the link field, so the head of the chain needs no case of
// its own. Moving and sorting refresh the whole list afterwards, while a rename rewrites single
// rows. An article without a name compares as an empty string.
const char *nameOf(ArticleRec **a) { return (*a)->name ? (*a)->name : ""; }

ArticleRec **firstArticle(void) { return gCurGarment ? (*gCurGarment)->articles : nullptr; }

char *copyName(const char *name) {
  size_t n = strlen(name) + 1;
  char *p = (char *)NewPtr((long)n);
  if (!allocFailed(p)) memcpy(p, name, n);
  return p;
}

/* Gives every article that matches the new name and rewrites its row; saves when one did. */
template <typename Match>
int renameMatching(const FileInfo *location, const char *newName, Match matches) {
  if (!gCurGarment || !location || !newName) return 0;
  int renamed = 0;
  short row = 0;
  // The row advances in the loop header, so articles that are skipped still count and row stays
  // the chain position.
  for (ArticleRec **a = firstArticle(); a; a = (*a)->next, row++) {
    if (!matches(a) || !equalFileInfo((*a)->fileInfo, *location)) continue;
    // Each article owns its name block. The copy is made before the old name is disposed of, so a
    // failed allocation leaves the article with its old name.
    char *copy = copyName(newName);
    if (!copy) return renamed;  /* out of memory: flagged by the allocator */
    if ((*a)->name) DisposePtr((*a)->name);
    (*a)->name = copy;
    setGarmentListRow(row, newName, row + 1);
    renamed++;
  }
  if (renamed) saveGarmentFile();
  return renamed;
}

} // namespace

ArticleRec **articleAtRow(int32_t row) { return getArticleFromIndex(row, gCurGarment); }

int32_t findArticleRow(const char *name) {
  if (!name) return -1;
  int32_t row = 0;
  for (ArticleRec **a = firstArticle(); a; a = (*a)->next, row++)
    if (strcmp(nameOf(a), name) == 0) return row;
  return -1;
}

int32_t findArticleRowById(int32_t id) {
  // Articles whose pattern id is 0 or below are thus never found by id; isPatInGarment then falls
  // back on the name.
  if (id <= 0) return -1;
  int32_t row = 0;
  for (ArticleRec **a = firstArticle(); a; a = (*a)->next, row++)
    if ((*a)->patId == id) return row;
  return -1;
}

int isPatInGarment(PatRec **pat) {
  if (!pat || !gCurGarment) return 0;
  if (findArticleRowById((*pat)->id) >= 0) return 1;
  return (*pat)->name && findArticleRow((*pat)->name) >= 0;
}

int removePatFromGarment(const char *name, short row) {
  if (!gCurGarment || !name || row < 0 || row + 1 > (*gCurGarment)->articleCount) return 0;
  ArticleRec ***link = &(*gCurGarment)->articles;
  if (row > 0) {
    // The link to change sits in the article before: removing row 3 rewrites the next field of row
    // 2.
    ArticleRec **before = articleAtRow(row - 1);
    if (!before) {
      internalMessageC("removePatFromGarment: No such article ");
      return 0;
    }
    link = &(*before)->next;
  }
  // Row and name must agree, so a row that no longer matches its article removes nothing.
  if (!*link || strcmp(nameOf(*link), name) != 0) {
    internalMessageC("removePatFromGarment: Article not found");
    return 0;
  }
  *link = removeArticle(*link);
  return 1;
}

int removeGarmentPat(PatRec **pat) {
  if (!pat || !(*pat)->name || !gCurGarment) return 0;
  int32_t row = findArticleRow((*pat)->name);
  if (row < 0) return 0;
  // The count must still be the old one here, since the row is checked against it: with 5
  // articles, lowering it first would refuse row 4.
  if (!removePatFromGarment((*pat)->name, (short)row)) return 0;
  deleteGarmentListRow((short)row);
  (*gCurGarment)->articleCount--;
  // The article that followed now stands at this row, so renumbering starts with it.
  renumberGarmentRowsFrom((short)row);
  return 1;
}

int renameArticleByFile(const char *oldName, const FileInfo *location, const char *newName) {
  if (!oldName) return 0;
  return renameMatching(location, newName,
                        [&](ArticleRec **a) { return strcmp(nameOf(a), oldName) == 0; });
}

int renameArticleById(int32_t id, const FileInfo *location, const char *newName) {
  return renameMatching(location, newName, [&](ArticleRec **a) { return (*a)->patId == id; });
}

int moveArticle(short from, short to) {
  if (!gCurGarment || from == to || from < 0 || to < 0) return 0;
  int32_t count = (*gCurGarment)->articleCount;
  if (from >= count || to >= count) return 0;
  /* Take the article out, then link it in where it stands at row to afterwards. */
  ArticleRec ***link = &(*gCurGarment)->articles;
  for (short i = 0; i < from && *link; i++) link = &(**link)->next;
  ArticleRec **moved = *link;
  if (!moved) return 0;
  *link = (*moved)->next;
  link = &(*gCurGarment)->articles;
  // Counted in the chain without the moved article: A B C D with from 0 and to 2 leaves B C D,
  // passes B and C, and gives B C A D.
  for (short i = 0; i < to && *link; i++) link = &(**link)->next;
  (*moved)->next = *link;
  *link = moved;
  refreshGarmentList();
  selectGarmentRow(to);
  return 1;
}

int sortArticlesByAreaOf(double (*areaOf)(ArticleRec **article)) {
  if (!gCurGarment || (*gCurGarment)->articleCount <= 1 || !(*gCurGarment)->articles) return 0;
  struct Entry {
    double area;
    ArticleRec **article;
  };
  std::vector<Entry> aEntry;
  try {
    // Room is reserved before a link is touched, so short memory leaves the order as it was.
    aEntry.reserve((size_t)(*gCurGarment)->articleCount);
  } catch (const std::bad_alloc &) {
    allocFailed(nullptr);
    return 0;
  }
  for (ArticleRec **a = firstArticle(); a; a = (*a)->next) {
    double area = areaOf ? areaOf(a) : 0;
    // An infinite or NaN area counts as 0; a NaN would break the ordering that the sort relies on.
    aEntry.push_back(Entry{isfinite(area) ? fabs(area) : 0, a});
  }
  /* Largest first; equal areas come out in the reverse of their earlier order, as the list has
     always sorted them. */
  std::reverse(aEntry.begin(), aEntry.end());
  // Areas A 5, B 9, C 5 are reversed to C B A, and the stable sort then gives B C A.
  std::stable_sort(aEntry.begin(), aEntry.end(),
                   [](const Entry &x, const Entry &y) { return x.area > y.area; });
  // Every next field is rewritten and the last one set to nil; the article now last may still
  // point to one placed earlier, which would close the chain into a loop.
  ArticleRec ***link = &(*gCurGarment)->articles;
  for (const Entry &e : aEntry) {
    *link = e.article;
    link = &(*e.article)->next;
  }
  *link = nullptr;
  refreshGarmentList();
  return 1;
}
