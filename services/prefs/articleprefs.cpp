/*
 * articleprefs.cpp: storage of the setting declared in articleprefs.h (provisional).
 */
#include "shell/prefs/articleprefs.h"

char *gDefArticleText = nullptr;
