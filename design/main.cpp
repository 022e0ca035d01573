/*
 * main.cpp: the entry of `design`, the pattern design program.
 *
 * The program's start-up (shell/app/startup.h) takes the command line: files named on it are
 * opened as if dropped on the frame, or handed to a design that already runs.
 */
#include "shell/app/startup.h"

int main(int argc, char **argv) { return WinMain(argc, argv); }
