/*
 * program.cpp: the running program (see program.h).
 */
#include "services/util/program.h"

ProgramKind gProgram = kProgramDesign;
