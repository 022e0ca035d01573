/*
 * garmentcmds.h: the garment commands of design: a new garment and its file, opening, saving
 * and closing it, and its article list: adding pattern files and other garments, removing a row
 * and sorting.
 *
 * One garment is current at a time (gCurGarment) with its garment window (gGarmentWindow); its
 * file is opened when the garment is made or opened and stays open for reading and writing in
 * the garment's FileInfo until the garment closes. Pattern windows exist only while a garment is
 * open: closing it closes them first, with their save questions. The menu dispatcher saves the
 * garment after every garment-menu command that answers nonzero.
 *
 * The garment window's list shows one row per article, "%3d.  %s" (number and name); the rows
 * are written from the articles and never read back for a name. The window and its rows are
 * the garment module's, reached through gDocCmdHooks (cmdhooks.h).
 *
 * Owns gGarmentWindow.
 */
#ifndef VESTAMO_STORAGE_COMMANDS_GARMENTCMDS_H
#define VESTAMO_STORAGE_COMMANDS_GARMENTCMDS_H

#include <stdint.h>

#include "platform/toolbox/types.h"
#include "platform/toolbox/windows.h"
#include "storage/files/fileinfo.h"

struct ArticleRec;
struct GarmentRec;

enum {
  kMsgSizeMismatch = 78,     /* string list 1001: the garment's sizes differ */
  kMsgSizeListsDiffer = 77,  /* the size-list comparison's message */
  kMsgArticleExists = 79,    /* an article of that name is in the list already (^1) */
  kBeepNoPatSelected = 66
};

extern WindowPtr gGarmentWindow;   /* the garment window, nil when no garment is open */

int isGarmentOpen(void);
long saveGarmentCmd(ConstStringPtr name, int32_t withPattern);
int openGarmentCmd(void);
int openGarmentFile(ConstStringPtr name, short vol, long dirID, FileInfo *info);
int closeGarment(void);              /* 1 closed (or none open), 0 the user cancelled */
long saveGarmentFile(void);
void renameArticleFiles(FileInfo oldInfo, FileInfo newInfo);
long addPatFileToGarment(void);
long addGarmentFileCmd(void);
int appendGarmentArticles(GarmentRec **src, GarmentRec **dst);
long removeSelGarmentRow(void);
long sortGarmentArticles(void);
ArticleRec **getGarmentArticleAt(int32_t n);

/* A row of the garment window's list: "%3d.  %s" into out (cap bytes). */
void garmentRowText(int32_t number, const char *name, char *out, int cap);

#endif
