/*
 * program.cpp: the running program (see program.h).
 */
#include "shell/app/program.h"

ProgramKind gProgram = kProgramDesign;
