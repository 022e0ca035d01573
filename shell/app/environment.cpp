/*
 * environment.cpp: the machine facts of start-up (see environment.h).
 */
#include "shell/app/environment.h"

unsigned char gNeedsFPU = 0;
