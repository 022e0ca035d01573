/*
 * dxfcmds.h: the file side of the DXF exchange: importing one DXF file, or every DXF file of a
 * folder, into the current pattern document, and exporting the current garment's patterns as
 * DXF after the export options dialog (454).
 *
 * These commands choose the files, read them whole into memory, open and close the output file
 * and run the steps in order. Parsing a file into the exchange model, turning the model into
 * patterns and writing the DXF belong to the exchange formats (design/exchange), which sit
 * above this layer and install their routines in gDxfHooks at start-up; the window redraw and
 * the fit of the view are the windows' and views'. Every hook starts with a default that does
 * what the program can without its owner: the reader and the writer record the call and take
 * nothing (0), the finishing steps and the redraws do nothing.
 *
 * Owns gDxfHooks, the export choices and these commands.
 */
#ifndef VESTAMO_STORAGE_COMMANDS_DXFCMDS_H
#define VESTAMO_STORAGE_COMMANDS_DXFCMDS_H

#include <stdint.h>

#include "platform/toolbox/dialogs.h"
#include "platform/toolbox/types.h"

enum { kDxfExportDialogId = 454, kQuestionDxfCutLinesOnly = 86, kDxfSizesDialogId = 451 };

struct DxfHooks {
  /* Parses the file's text (a pointer block the reader takes over and frees) into the exchange
     model; first starts a new model. 1 when the file was taken. */
  int (*readDxfData)(Ptr text, long size, ConstStringPtr name, short vol, long dirID,
                     Boolean first);
  void (*afterDxfFile)(void);                    /* after each file of a folder taken */
  void (*finishDxfImport)(short vol, long dirID);/* the model into patterns of the document */
  void (*endDxfImport)(void);                    /* the model released */
  /* The size choice of format 1 (dialog 451): sets gDxfRulTable and gDxfGradedNest to 0 and
     gDxfPerSizeFiles when a chosen size is not the base size; 0 when cancelled or empty. */
  int (*chooseDxfSizes)(void);
  /* Writes the garment's DXF into the open file ref (or its own files), base name without
     ".DXF"; 1 when everything was written. */
  int (*writeDxfGarment)(short ref, ConstStringPtr baseName, short vol, long dirID);
  void (*redrawAndFit)(void);                    /* the window drawn again, the view fitted */
  /* Tells the user that the garment has no article to export (nothing is written). */
  void (*reportEmptyGarment)(void);
};

extern DxfHooks gDxfHooks;

extern int32_t gDxfExportMode;   /* 1, 2 or 3 (radio items 6, 7, 8); 3 at first */
extern uint8_t gDxfCutLineBoundary;        /* check box 12; on forces option B off */
extern uint8_t gDxfCutLineInternal;        /* check box 10 */
extern uint8_t gDxfRulTable;          /* the mode pair the writer reads, set from the format */
extern uint8_t gDxfGradedNest;
extern uint8_t gDxfPerSizeFiles;   /* the writer makes one file per size */

long importDxfFileCmd(void);
long importDxfBatchCmd(void);
/* The batch after its folder was chosen: every DXF file of the folder (subfolders are not
   entered), the first starting a new model; 1 when any was taken, 0 without a DXF file (no
   message) or when none was taken (a pending memory shortage reported). */
long importDxfFolder(short vol, long dirID);
/* Reads one file whole and hands it to the reader; the reader's result, 0 when the file cannot
   be opened or read. */
int importDxfFile(ConstStringPtr name, short vol, long dirID, Boolean first);
/* The end of an import that was taken: the patterns finished, the window drawn and fitted,
   the model released. */
void finishDxfImportRun(short vol, long dirID);
/* 1 when the name ends in ".dxf" in any case. */
int isDxfFileName(ConstStringPtr name);

long exportDXFCmd(void);
long exportDxfFile(void);
void dxfExportDialogProc(DialogPtr dialog);
void drawDxfExportGroup(DialogPtr dialog);
Boolean dxfExportFilter(DialogPtr dialog, struct EventRecord *event, short *itemHit);
/* The hooks back to their defaults (tests). */
void resetDxfHooks(void);

#endif
