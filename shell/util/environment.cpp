/*
 * environment.cpp: the machine facts of start-up (see environment.h).
 */
#include "shell/util/environment.h"

unsigned char gNeedsFPU = 0;
