/*
 * garmentwindow.cpp: the garment window as the menus see it (see garmentwindow.h).
 */
#include "design/garments/garmentwindow.h"

WindowPtr gGarmentWindow = nullptr;

int hasSelGarmentRow(void) { return 0; }
