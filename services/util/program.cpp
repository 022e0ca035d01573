/*
 * program.cpp: the running program (see program.h).
 */
#include "shell/util/program.h"

ProgramKind gProgram = kProgramDesign;
