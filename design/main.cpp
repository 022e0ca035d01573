/*
 * main.cpp: the entry of `design`, the pattern design program.
 *
 * It starts the toolbox layer by opening the program's resource file (beside the executable, or
 * the one VESTAMO_RESOURCE_FILE names) and runs the start-up steps written so far; the event loop
 * and the rest of start-up come with the shell.
 */
#include "platform/toolbox/resources.h"
#include "shell/app/init.h"

int main() {
  /* A failure here is found and told by checkResourceFile, which needs no resource. */
  OpenAppResFile("design.rsrc", nullptr);
  initToolbox();
  return 0;
}
