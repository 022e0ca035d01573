/*
 * articleprefs.cpp: storage of the setting declared in articleprefs.h (provisional).
 */
#include "services/prefs/articleprefs.h"

char *gDefArticleText = nullptr;
