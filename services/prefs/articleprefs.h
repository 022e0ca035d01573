/*
 * articleprefs.h: the preference setting that new articles of a garment read.
 *
 * PROVISIONAL. Only the default article text is declared; the preferences record, its file and
 * the code that applies it come with the preferences. Until then the text is nil, which the
 * readers take as the empty text.
 *
 * Owns gDefArticleText.
 */
#ifndef VESTAMO_SERVICES_PREFS_ARTICLEPREFS_H
#define VESTAMO_SERVICES_PREFS_ARTICLEPREFS_H

extern char *gDefArticleText;  /* second text of a new article; owned by the preferences */

#endif
