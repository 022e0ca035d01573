/*
 * patlinks.cpp: provisional stand-ins of later pattern modules (see patlinks.h).
 */
#include "patmodel/patlinks.h"

#include "patmodel/pattern.h"
#include "platform/toolbox/pstrings.h"
#include "shell/ui/alerts.h"

static void reportUnsupported(const char *what) {
  Str255 text;
  CopyCStringToPascal(what, text);
  internalMessage(text);
}

void disposePatSplit(PatRec **pat) {
  if ((*pat)->split) reportUnsupported("disposePatSplit: split lines not supported yet");
}

void disposeAttachLinkList(AttachLinkRec *first) {
  if (first) reportUnsupported("disposeAttachLinkList: links not supported yet");
}

void calcPatGrainLine(PatRec **) {}

int refreshCutLine(PatRec **pat) {
  (*pat)->status |= kStatusSeamStale;
  return 0;
}
