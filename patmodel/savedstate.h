/*
 * savedstate.h: the saved states (versions) of a document: named snapshots of its patterns
 * with their linked copies, annotations and images, stamped with a comment, an author and a
 * time; the exchange of list heads that puts a state on view; the commands on states and
 * their two dialogs (456 a new state's stamp, 457 the states table).
 *
 * A state holds copies: saving copies the live objects in, reverting and taking copy them out,
 * so a state stays as it was however often it is used. Showing is the exception: the state's
 * own lists are put into the document's heads while it is on view, and the document's own
 * lists wait in the stash. Every command below but showing works on the own content, so each
 * first brings it back when a state is on view.
 *
 * A document has kSavedStateSlots slots, of which 0 to savedStateCount - 1 are in use, oldest
 * first; at most kMaxSavedStates (patdoc.h) are ever in use. Menu items count from the newest
 * state: item 1 is the newest.
 *
 * Importing a file as a state reads it through gReadPatDocFileHook (modelhooks.h): the reader
 * lives in the document storage, above this layer.
 *
 * Picking patterns on a shown state with the mouse (pickFromShownState) is the tools' (design/
 * tools/statepick.h): it needs their rectangle drag and the undo recorder; it runs
 * takePickedFromShownState.
 *
 * Owns SavedStateRec, the dialogs' buffers and these routines.
 */
#ifndef VESTAMO_PATMODEL_SAVEDSTATE_H
#define VESTAMO_PATMODEL_SAVEDSTATE_H

#include <stdint.h>

#include "platform/toolbox/types.h"

struct PatRec;
struct AnnotRec;
struct ImageObjRec;
struct PatDoc;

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

/* Dialog 456, the stamp of a new state. */
enum {
  kNewStateDialogId = 456,
  kNewStateNameItem = 9,
  kNewStateCommentItem = 10,
  kNewStateTimeItem = 11,
  kNewStateAuthorItem = 12
};
/* Dialog 457, the states table: row r (0 newest) has its name at 10 + 4r, comment 11 + 4r,
   time 12 + 4r, author 13 + 4r and its delete box at 70 + r. */
enum {
  kStatesDialogId = 457,
  kStatesFirstRowItem = 10,
  kStatesFirstDeleteItem = 70,
  kStatesFirstDecorItem = 85,
  kStatesLastDecorItem = 100
};

/* ---- The list exchange ---- */
/* On the current document. newIndex -1 brings the own content back from the stash, first
   writing the lists on view into state writeBackIndex when that is not -1; nothing happens
   when the own content is already on view. newIndex >= 0 puts that state's lists into the
   document's heads (the own content going to the stash when it was on view; the heads of
   another state on view are not written back), with no construction lines. shownState becomes
   newIndex. 1, or 0 (nothing changed) for an index that names no state in use, or for a
   write-back index other than the state on view (two slots would share one list). */
int switchShownState(int newIndex, int writeBackIndex);

/* The name of state n (0 the oldest) of doc, length-prefixed; its number (1 the oldest) when
   it has no name. */
void savedStateName(PatDoc **doc, int n, unsigned char *name);

/* ---- Commands, on the current document; 1 when they changed it ---- */
long saveStateCmd(void);
long importFileAsState(void);
long editStatesCmd(void);
/* The show submenu: item 1 the own content, item 2 a separator, then the states newest first. */
long showStateCmd(int32_t item, int32_t itemCount);
long revertToStateCmd(int32_t item);
/* Run by the undo recorder for the take-from submenu; the number of patterns taken. */
long takeFromStateCmd(int32_t item);

/* ---- Operations ---- */
/* Copies the own content into a new state stamped from the save dialog's buffers. 0 with
   message 89 when 14 states exist, or when memory runs out (nothing changed then). */
int saveState(void);
/* Replaces the own content by copies of state index and clears the undo list, whose records
   share the content that goes. 0 when memory runs out, with the own content, its counters and
   the undo list as they were. */
int restoreState(int index);
/* Puts state index (or the own content for -1) on view. */
int showState(int index);
/* For each live pattern wholly in selection 1, a copy of the first same-named pattern of
   state index, centred on it and hidden; the number taken. */
int takeSelectedFromState(int index);
/* With state index on view and its chosen patterns in selection 1: a copy of each into the
   own content, centred on the live pattern of its name and hidden. 1 when any was taken. */
int takePickedFromShownState(int index);
/* A copy of pat (of state index) with its family at the front of the live lists, named
   "<name>_<state> <id>", unlocked; nil with both sides unchanged when it cannot be made. */
PatRec **copyPatFromState(PatRec **pat, int index);
/* Carries out the states dialog's renames, comment changes and deletions. */
void applyStateEdits(void);

/* The dialogs' buffers, for the file reader and the tests. */
extern Str255 gNewStateName;
extern Str255 gNewStateComment;
extern Str255 gNewStateAuthor;
extern uint32_t gNewStateTime;
extern uint8_t gNewStateConfirmed;
extern uint8_t gStatesConfirmed;

#endif
