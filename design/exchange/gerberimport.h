/*
 * gerberimport.h: the Gerber AccuMark import as the user meets it: the storage folder, the
 * catalog or the export data of the kind, the pick list the chooser marks, the location of
 * each chosen object and what it becomes (pieces into patterns of a new document, a model into
 * a new garment with its articles, materials and quantities, an alteration into alternate
 * grading, an order read and dropped), the ".pce" file command and the warnings shown at the
 * end of each entry.
 *
 * One rule picks the preferred version of a name, for the chooser and for a lookup by name
 * alike: the last entry with version key 0, else the last entry of that name. Names taken from
 * the files name a garment file only after the shared file-name sanitiser.
 *
 * Owns these routines, the import state below and the pick lists. The dialog of the chooser is
 * gerberchooser.h's; the readers gerberfile.h's and gerberrecords.h's; pieces gerberpiece.h's;
 * alterations gerberalter.h's.
 */
#ifndef VESTAMO_DESIGN_EXCHANGE_GERBERIMPORT_H
#define VESTAMO_DESIGN_EXCHANGE_GERBERIMPORT_H

#include <stdint.h>

#include "design/exchange/gerberfile.h"
#include "design/exchange/gerberrecords.h"
#include "platform/toolbox/types.h"

struct ArticleRec;
struct PatDoc;

/* One row of the chooser */
struct PickItem {
  uint8_t chosen;            /* 1 = chosen */
  int32_t index;             /* catalog entry of the row's preferred version */
  char name[21];
};

struct PickList {
  int32_t count;
  PickItem *items;           /* count of them (a pointer block) */
};

/* State of the running import and what later entries reuse. */
struct GerberImportState {
  uint8_t haveFolder;        /* a folder was chosen since the program started */
  short vol;                 /* the folder of the last import */
  long dirID;
  uint8_t fromExport;        /* the running entry reads export data, not a catalog */
  GerberSizeCodeRec *sizeCodes;  /* the size codes read for the running alteration */
  int32_t failed;            /* objects not located or refused by their reader (counted only) */
};
extern GerberImportState gGerberImport;

/* The chooser: the pick list with its chosen rows marked, or nil when the user cancelled.
   several: more than one row may be chosen; boxes: the two check boxes are shown. The default
   runs dialog 441 (gerberchooser.h); the command line answers it from its options. */
extern PickList *(*gChooseCatalogItemsHook)(const GerberCatalog *cat, int several, int32_t kind,
                                            int boxes);
PickList *chooseCatalogItems(const GerberCatalog *cat, int several, int32_t kind, int boxes);

/* The folder of an import (the file-or-folder dialog by default): 1 chosen, 0 cancelled. */
extern int (*gGerberAskFolderHook)(short *vol, long *dirID);
/* The new garment of a model (saveGarmentCmd by default, which asks where to save it and opens
   its window): 1 made, 0 refused. */
extern long (*gGerberNewGarmentHook)(ConstStringPtr fileName);

/* The pick list of a catalog: one row per distinct name in catalog order, each with the index
   findCatalogEntry gives for its name, none chosen. nil when memory is short or cat is empty. */
PickList *buildPickList(const GerberCatalog *cat);
void disposePickList(PickList *list);  /* nil does nothing */

/* The preferred entry of name: the last with version key 0, else the last; -1 for none. */
int32_t findCatalogEntry(const char *name, const GerberCatalog *cat);

/* 1 when the four quantities of a model piece fit an accepted form (then set on the article). */
int setArticleQuantities(ArticleRec **article, int32_t q1, int32_t q2, int32_t q3, int32_t q4);
/* setArticleQuantities with the piece's quantities; a refusal sets the bad-quantity warning. */
void applyModelQuantities(ArticleRec **article, const GerberModelPiece *piece);

/* Locates the object (entry index, or by name when index is -1) through its data file or the
   export data, and hands it to the reader of its kind; 1 when it was located. */
int importGerberObject(const char *name, short vol, long dirID, const GerberCatalog *cat,
                       int32_t kind, long index, int fromExport);
/* The model object: a new pattern document of its pieces, then the current garment's articles.
   1 when the document was made. */
int importGerberModel(long start, const uint8_t *buf, long end);
void setGarmentFromModel(const GerberModelRec *model);
/* The current garment takes the sizes of the current document's first pattern with sizes. */
void setGarmentSizesFromPats(void);
int importGerberOrder(long start, const uint8_t *buf, long end);  /* read and dropped */

/* The Import menu's entries: kind 12 models, 20 pieces, 1 alterations (24 size codes from the
   alteration, in the remembered folder). 1 when the import ran to its end. */
long importGerberCmd(int32_t kind);
long importGerberPieceFileCmd(void);
/* Every piece of one data file's bytes into the current document; 1 when all were imported. */
int importGerberPieceFile(const uint8_t *buf, long size);

/* With the preference that shows the cut lines of opened documents, the patterns the import
   gave seam widths get their cut lines built and shown. */
void showImportedCutLines(PatDoc **doc);
/* The cut lines as the preference asks, then lay out, mark changed, redraw and zoom the
   current pattern window. */
void finishGerberImport(void);
/* The warnings raised since they were cleared, each as an internal message, in table order. */
void showGerberWarnings(void);

/* Texts of the warnings, in the order they are shown */
extern const char *const kGerberWarningTexts[7];
extern const char kGerberSetGarmentInfo[];  /* "Set garment info: can't find pattern ..." */
extern const char kGerberNotPieceFile[];    /* "Wrong file type -- not a piece file." */

#endif
