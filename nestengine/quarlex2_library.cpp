/*
 * quarlex2_library.cpp: the translation unit of libquarlex2.so itself.
 *
 * The library's code lives in the engine's static libraries, linked in whole; this file only
 * gives the shared library target a source of its own and checks that the public header
 * compiles on its own, as a host includes it.
 */
#include "nestengine/placement/nesting_api.h"
