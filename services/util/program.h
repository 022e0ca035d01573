/*
 * program.h: which of the two programs is running.
 *
 * design and marker are built from the same shared code. Where a shared routine behaves
 * differently in marker, it asks gProgram instead of being compiled twice: the variable is set
 * once, first thing in the program's main, and never changes afterwards. It starts as design,
 * so libraries and tests that never set it see the design behaviour.
 *
 * Owns gProgram; the per-program behaviour stays with the routines that read it.
 */
#ifndef VESTAMO_SERVICES_UTIL_PROGRAM_H
#define VESTAMO_SERVICES_UTIL_PROGRAM_H

enum ProgramKind {
  kProgramDesign = 0,  /* the pattern design program */
  kProgramMarker = 1   /* the marker making program */
};

extern ProgramKind gProgram;  /* the running program; kProgramDesign until main says otherwise */

#endif
