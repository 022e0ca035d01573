/*
 * gerberrun.h: the Gerber import from the command line, without a person at the screen:
 *   design --import FOLDER --kind gerber [--choose all|NAME,...] [--models|--pieces]
 *          [--print-summary] [--out DOC.PAT]
 *   design --import FILE.pce [--print-summary] [--out DOC.PAT]
 * The folder, the chooser and the garment's file are answered from the options (every entry
 * and the models by default; a model's garment is saved beside the --out document as DOC.GAR,
 * without --out it stays in memory) and the import runs by the road of the Import menu
 * (importGerberCmd, importGerberPieceFileCmd). Alerts go to standard error.
 *
 * --print-summary prints one JSON line:
 *   {"patterns":N,"pieces":[{"name":"FRONT","sizes":4},...],
 *    "garment":{"articles":N,"sizes":N,"materials":["1",...]}}
 * (garment only after a model). Exit codes: 0 imported, 1 refused or an object not imported
 * (after its alert), 2 a usage error.
 *
 * Owns nothing past the run; the start-up is the command-line import's (importsummary.h).
 */
#ifndef VESTAMO_DESIGN_EXCHANGE_GERBERRUN_H
#define VESTAMO_DESIGN_EXCHANGE_GERBERRUN_H

#include <string>
#include <vector>

#include "platform/toolbox/types.h"

/* 1 when the arguments after --import ask for the Gerber import (--kind gerber, or a file
   whose name ends in ".pce"). */
int isGerberImportArgs(int argc, char **argv);
/* The run, after the headless start-up; the exit code. */
int runGerberImportArgs(int argc, char **argv);

/* Shared with the other command-line imports. */
/* The names of a --choose argument ("all" gives none, meaning every entry): 0 when it names
   nothing. */
int parseChooseList(const char *arg, std::vector<std::string> *names);
/* The chooser answers from now on: the rows of the names (every row when there are none; the
   first match only when one row may be chosen). */
void setImportChooserAnswer(const std::vector<std::string> &names);
/* The file dialogs answer the file at path from now on: 0 when its folder is not there. */
int setImportFileAnswer(const char *path);
/* The new garment of a model, in memory, its style the file name without ".GAR": 1, or 0. */
long answerImportGarment(ConstStringPtr fileName);
/* The summary line of --print-summary: the patterns (originals) with their sizes, and with
   withGarment the garment's articles, sizes and materials (and quantities when asked). */
std::string importRunSummary(bool withGarment, bool withQuantities);
/* The alerts logged so far to standard error, and the log cleared. */
void flushImportAlerts(void);

#endif
