/*
 * dxfimport.h: the DXF reader and writer that the file-side DXF commands (storage/commands/
 * dxfcmds.h) hand their files to: one file's text into the exchange model and its patterns,
 * the end of an import, the finishing of a plain folder import, the size choice of the export
 * and the export of the garment.
 *
 * importDXFText reads the file's text into the exchange model (gDxfModel, dxfreader.h) in the
 * mode the command chose (gDxfPlainImport), reads the header texts into the import state
 * (importstate.h), names the import (the STYLE NAME made fit for a file name by the shared
 * sanitiser, else the file's name, without ".DXF"), makes for the first file of a command the
 * garment under that name and a new empty pattern window (page 500 by 500), and translates the
 * model into patterns of the current document (dxftranslate.h). The model stays until the end
 * of the import (endDXFImport) disposes it. A text that cannot be read or translated is refused
 * with the reader's message, "Not enough memory!" when memory ran out, and "DXF Read Failed!".
 *
 * gDxfNewGarment (on) lets the first file make the garment and the window; the command-line
 * import, which has its document already and no one to name a garment, turns it off.
 *
 * The finishing of an import (scaling, layout, the garment's articles) is dxffinish.h's.
 *
 * The export itself is dxfexportrun.h's; the size choice is dxfexport.cpp's.
 *
 * Owns nothing of its own; installDxfExchange fills storage's gDxfHooks with these routines.
 */
#ifndef VESTAMO_DESIGN_EXCHANGE_DXFIMPORT_H
#define VESTAMO_DESIGN_EXCHANGE_DXFIMPORT_H

#include <stdint.h>

#include "platform/toolbox/types.h"

extern uint8_t gDxfNewGarment;  /* the first file makes the garment and the window (on) */

/* One file's text (taken over and freed) into the exchange model; first starts a new model.
   1 when the file was imported. */
int importDXFText(Ptr text, long size, ConstStringPtr name, short vol, long dirID, Boolean first);
/* The end of an import run: the model disposed. */
void endDXFImport(void);
/* After the last file of a command: the patterns scaled, laid out and collected. */
void finishDXFImport(short vol, long dirID);
/* After each file of a plain folder import. */
void finishPlainDXFFile(void);
/* The size choice of export format 1 (dialog 451); 0 when cancelled or nothing chosen. */
int selectExportSizes(void);

/* The routines above into gDxfHooks; once at start-up. */
void installDxfExchange(void);

#endif
