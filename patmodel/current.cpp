/*
 * current.cpp: the current documents (see current.h).
 */
#include "patmodel/current.h"

PatDoc **gCurPatDoc = nullptr;
GarmentRec **gCurGarment = nullptr;
