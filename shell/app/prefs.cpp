/*
 * prefs.cpp: storage of the preference settings declared in prefs.h (provisional).
 */
#include "shell/app/prefs.h"

char *gDefArticleText = nullptr;
