/*
 * aboutbox.cpp: provisional about box (see aboutbox.h).
 */
#include "shell/app/aboutbox.h"

#include "shell/menubar/cmdtrace.h"

void doAboutBox(void) { notBuiltCmd("doAboutBox"); }
