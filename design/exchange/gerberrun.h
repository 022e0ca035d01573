/*
 * gerberrun.h: the Gerber import from the command line, without a person at the screen:
 *   design --import FOLDER --kind gerber [--choose all|NAME,...] [--models|--pieces]
 *          [--print-summary]
 *   design --import FILE.pce [--print-summary]
 * The folder, the chooser and the garment's file are answered from the options (every entry
 * and the models by default; the garment stays in memory) and the import runs by the road of
 * the Import menu (importGerberCmd, importGerberPieceFileCmd). Alerts go to standard error.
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

/* 1 when the arguments after --import ask for the Gerber import (--kind gerber, or a file
   whose name ends in ".pce"). */
int isGerberImportArgs(int argc, char **argv);
/* The run, after the headless start-up; the exit code. */
int runGerberImportArgs(int argc, char **argv);

#endif
