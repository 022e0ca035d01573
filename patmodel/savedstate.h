/*
 * savedstate.h: one saved state (version) of a document.
 *
 * PROVISIONAL. Only the three list heads that disposing a document frees are here; the name,
 * comment, author and time, and every operation on states, come with the saved-states module.
 * The heads stay the record's last three fields.
 *
 * Owns nothing yet.
 */
#ifndef VESTAMO_PATMODEL_SAVEDSTATE_H
#define VESTAMO_PATMODEL_SAVEDSTATE_H

struct PatRec;
struct AnnotRec;
struct ImageObjRec;

constexpr int kSavedStateSlots = 15;  /* slots of a document; at most 14 are used */

struct SavedStateRec {
  PatRec **pats;        /* the state's own pattern list */
  AnnotRec *annots;     /* its annotation list */
  ImageObjRec *images;  /* its image list */
};

#endif
