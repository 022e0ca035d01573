/*
 * gradeddraw.cpp: provisional drawing of graded outlines (see gradeddraw.h).
 */
#include "output/draw/gradeddraw.h"

void eraseGradedOutlines(PatRec **) {}
