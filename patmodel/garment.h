/*
 * garment.h: garments, the patterns of one style listed as articles over one size range.
 *
 * A GarmentRec and each ArticleRec are zero-filled relocatable blocks. A garment owns its
 * texts, its article list, its kMaxSizes size names and its two alternate size lists; an
 * article owns its two texts. One garment is current (gCurGarment), and its size range is
 * installed as the program-wide current size list (sizelists.h).
 *
 * Invariants:
 *   1. Every one of a garment's kMaxSizes sizeNames entries holds an owned name (possibly
 *      empty) or nil after a failed allocation; no entry ever refers to a freed block.
 *   2. Names hold at most kSizeNameMax characters (sizename.h), so installing them never
 *      shortens them and the installed list compares equal to the garment's.
 *   3. articleCount is the length of the article list; the callers that add and remove
 *      articles keep it.
 *
 * Owns GarmentRec and ArticleRec (gCurGarment is declared with the other current documents). The garment file format is the file layer's;
 * the garment window, dialog and size-table editor belong to the garment subsystem.
 */
#ifndef VESTAMO_PATMODEL_GARMENT_H
#define VESTAMO_PATMODEL_GARMENT_H

#include <stdint.h>

#include "patmodel/current.h"  /* gCurGarment */
#include "patmodel/docfileinfo.h"
#include "patmodel/sizename.h"

struct PatDoc;
struct PatRec;
struct SizeListRec;

struct ArticleRec {
  char *name;             /* owned: the pattern's name; empty in a new article */
  int32_t patId;          /* id of the pattern */
  int32_t quantity;       /* pieces of this pattern in the garment; 1 in a new article */
  FileInfo fileInfo;      /* the pattern document that holds the pattern */
  char *text2;            /* owned: second text; a new article copies gDefArticleText */
  int32_t value1;         /* kept and copied with the article */
  int32_t quantity2;      /* second piece count, kept with quantity */
  int32_t value3;         /* kept and copied with the article */
  ArticleRec **next;      /* following article, nil at the end */
};

struct GarmentRec {
  FileInfo fileInfo;               /* the garment file */
  char *styleName;                 /* owned: the style name */
  char *text2;                     /* owned: two further texts of the garment dialog */
  char *text3;
  ArticleRec **articles;           /* first article, in order of adding */
  int32_t articleCount;            /* length of the article list */
  int32_t reserved;                /* not used */
  int32_t sizeCount;               /* sizes of the garment, at most kMaxSizes */
  int32_t baseSize;                /* index of the base size */
  char *sizeNames[kMaxSizes];      /* owned names, see invariant 1 */
  uint8_t sizeFlags[kMaxSizes];    /* 1 = the size is used */
  SizeListRec *altSizes1;          /* owned alternate size lists, or nil */
  SizeListRec *altSizes2;
  uint8_t altSizesOn;              /* the garment dialog's switch for the alternate lists */
  uint8_t shortNamesTold;          /* in memory only: the user was told that names of this
                                      garment were shortened */
};

/* ---- Articles ---- */
ArticleRec **newArticle(void);                        /* nil when memory is short */
void disposeArticle(ArticleRec **article);            /* nil does nothing */
void disposeArticleList(ArticleRec **first);
ArticleRec **dupArticle(ArticleRec **article);        /* unlinked copy; nil when short */
/* The article's material (its second text) becomes a copy of the text; when memory is short it
   keeps the one it had. */
void setArticleMaterial(ArticleRec **article, const char *material);
/* Appends an article for pat of doc (its name, id and doc's file, marked kLocResolved) at
   position articleCount; 1, or 0 when memory is short or pat has no name. The caller counts
   the article. */
int addArticle(GarmentRec **garment, PatDoc **doc, PatRec **pat);
/* addArticle with the article at position articleCount - 1 given (nil: looked for). */
int addArticleAfter(GarmentRec **garment, PatDoc **doc, PatRec **pat, ArticleRec **last);
ArticleRec **removeArticle(ArticleRec **article);     /* frees it, returns its follower */
ArticleRec **removeNextArticle(ArticleRec **article); /* frees the follower, returns article */
ArticleRec **findArticleByName(const char *name, ArticleRec **first);  /* exact match or nil */
ArticleRec **getArticleFromIndex(int32_t index, GarmentRec **garment); /* from 0; nil outside */

/* ---- Garments ---- */

/* A garment over a copy of a default size list (1 the first, anything else the second): every
   size flag 1, empty texts, no articles. nil when memory is short. */
GarmentRec **newGarment(int which);
GarmentRec **newDefaultGarment(void);
void disposeGarment(GarmentRec **garment);            /* nil does nothing */

/* Replaces dst's size range, alternate lists included, by a copy of src's; 1, or 0 when
   memory ran short (dst then keeps a whole but possibly partial copy). */
int copyGarmentSizes(GarmentRec **src, GarmentRec **dst);

/* Gives garment count sizes named names (each flag 1) with the given base, then installs the
   garment's sizes. names may be the garment's own array. 0 when memory is short, and then
   the garment keeps its old sizes. */
int setGarmentSizes(int32_t count, int32_t base, char *const *names, GarmentRec **garment);

/* Makes the garment's size range the program-wide current size list; 1. */
int installGarmentSizes(GarmentRec **garment);

/* ---- Alternate size lists (grading in two dimensions) ----
   A garment with alternate grading (altSizesOn) keeps the sizes of each grade set in altSizes1
   and altSizes2; its own list is then their grid, named "name1-name2". The routines without a
   garment argument work on gCurGarment and do nothing without one. A list number is 1 or,
   for anything else, 2; 0 in setSizeListFromNames names the garment's own list. Every
   routine that replaces names copies the new ones first: a shortage leaves the list as it was
   and gives 0. */

/* The count, base, names or flags of alternate list 1 (mode 1) or 2 (any other nonzero mode)
   when the garment has alternate grading, the mode is not 0 and both lists exist; else those
   of the garment's own list. 0 or nil without a current garment. */
int32_t getModeSizeCount(int32_t mode);
int32_t getModeBaseSize(int32_t mode);
char **getModeSizeNames(int32_t mode);
uint8_t *getModeSizeFlags(int32_t mode);
int saveGarmentSizesToAltList(int32_t list);   /* the garment's own sizes into the list */
int loadAltListIntoGarment(int32_t list);      /* the list into the garment's own sizes */
/* The garment's own list becomes the grid of the two lists (or list 1 when list 2 is empty,
   list 2 when list 1 is): count1 x count2 sizes up to kMaxSizes, base base1 x count2 + base2
   (at most kMaxSizes - 1), a size used when it is used in both lists. Nothing (1) when a list
   is missing. */
int combineGarmentAltLists(void);
int allocAltSizeLists(void);                   /* two empty lists; 0 with none on failure */
void disposeAltSizeLists(GarmentRec **garment);
int initAltListFromDefaults(int32_t list);     /* from the first or second default list */
/* Both lists: list 1 the garment's sizes, list 2 the second default list. */
int enableGarmentAltGrading(void);
/* List 1, 2, or (0) the garment's own list takes count sizes named names with the given base,
   every flag 1; for the own list the garment's sizes are then installed. */
int setSizeListFromNames(int32_t count, int32_t base, char *const *names, GarmentRec **garment,
                         int32_t list);
/* Makes the garment's sizes those of pat, whose sizes in the document's grading mode are
   count, base and names: without alternate sets on pat the garment loses its alternate
   grading and takes these sizes; with them, the list of the mode takes them, each alternate
   list takes the sizes of its grade set and the own list is their grid (or these sizes in
   mode 0). 1, or 0 when memory ran short. */
int installPatSizesInGarment(int32_t count, int32_t base, char *const *names,
                             GarmentRec **garment, PatRec **pat);

#endif
