/*
 * savedstate.h: one saved state (version) of a document, and the exchange of list heads that
 * puts a state on view.
 *
 * PROVISIONAL, partly. Only the three list heads are in the record so far; the name, comment,
 * author and time, and the commands on states (save, show, take, revert, import, the states
 * dialog), come with the saved-states module. The heads stay the record's last three fields.
 * switchShownState is built: it is what disposing a document needs first, so that the lists
 * on view and the stashed own content are each freed exactly once.
 *
 * Until states carry their names, savedStateName gives a state's number (1 for the oldest) as
 * its name, so the menus that list the states can tell them apart.
 *
 * Owns switchShownState and savedStateName.
 */
#ifndef VESTAMO_PATMODEL_SAVEDSTATE_H
#define VESTAMO_PATMODEL_SAVEDSTATE_H

#include <stdint.h>

#include "platform/toolbox/types.h"

struct PatRec;
struct AnnotRec;
struct ImageObjRec;

constexpr int kSavedStateSlots = 15;  /* slots of a document; at most 14 are used */

struct SavedStateRec {
  Str255 stateName;     /* given by the user, or an imported file's name */
  Str255 stateComment;  /* free comment */
  Str255 stateAuthor;   /* proposed as the registered owner */
  uint32_t stateTime;   /* platform clock seconds: when the save dialog opened */
  PatRec **pats;        /* the state's own pattern list */
  AnnotRec *annots;     /* its annotation list */
  ImageObjRec *images;  /* its image list */
};

/* On the current document. newIndex -1 brings the own content back from the stash, first
   writing the lists on view into state writeBackIndex when that is not -1; nothing happens
   when the own content is already on view. newIndex >= 0 puts that state's lists into the
   document's heads (the own content going to the stash when it was on view; the heads of
   another state on view are not written back), with no construction lines. shownState becomes
   newIndex. 1, or 0 (nothing changed) for an index that names no state in use. */
int switchShownState(int newIndex, int writeBackIndex);

struct PatDoc;
/* The name of state n (0 the oldest) of doc, length-prefixed. */
void savedStateName(PatDoc **doc, int n, unsigned char *name);

#endif
