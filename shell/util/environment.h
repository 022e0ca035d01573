/*
 * environment.h: what the start-up learns about the machine it runs on.
 *
 * Provisional: only gNeedsFPU so far, the byte the native file header carries. Nothing in the
 * program sets it; start-up's environment check will own it with the rest of the machine facts.
 */
#ifndef VESTAMO_SHELL_UTIL_ENVIRONMENT_H
#define VESTAMO_SHELL_UTIL_ENVIRONMENT_H

extern unsigned char gNeedsFPU;  /* nonzero: the program needs a floating-point unit */

#endif
