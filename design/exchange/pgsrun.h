/*
 * pgsrun.h: the PGS and EXP import from the command line, without a person at the screen:
 *   design --import FILE --kind pgs|exp [--choose all|NAME,...] [--print-summary]
 * --kind exp imports a model of an EXP file into a garment (kept in memory), --kind pgs the
 * pieces of a PGS or EXP file; without --kind the file's ending (.exp, .pgs) chooses. The file
 * dialog and the chooser are answered from the options (every piece, or the first model, by
 * default); the recovery question of a damaged export and the continue question of a damaged
 * piece take their default, yes. The import runs by the road of the Import menu
 * (importPgsExp). Alerts go to standard error.
 *
 * --print-summary prints one JSON line:
 *   {"patterns":N,"pieces":[{"name":"FRONT","sizes":3},...],
 *    "garment":{"articles":N,"sizes":N,"materials":[...],"quantities":[1,...]}}
 * (garment only after a model was read: a damaged export recovered has none). Exit codes: 0 imported, 1 refused (after its message), 2 a
 * usage error.
 *
 * Owns nothing past the run; the start-up is the command-line import's (importsummary.h).
 */
#ifndef VESTAMO_DESIGN_EXCHANGE_PGSRUN_H
#define VESTAMO_DESIGN_EXCHANGE_PGSRUN_H

/* 1 when the arguments after --import ask for the PGS or EXP import (--kind pgs or exp, or a
   file whose name ends in ".pgs" or ".exp"). */
int isPgsImportArgs(int argc, char **argv);
/* The run, after the headless start-up; the exit code. */
int runPgsImportArgs(int argc, char **argv);

#endif
