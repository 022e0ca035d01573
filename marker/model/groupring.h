/*
 * groupring.h: the group ring of placed pieces (PatInstance.groupNext, a circular list of the
 * members of one group): putting one piece in another's place, as the automatic nesting does
 * when it merges its result into the marker.
 *
 * Owns replaceInGroupRing; the group operations themselves are the placed pieces' hooks.
 */
#ifndef VESTAMO_MARKER_MODEL_GROUPRING_H
#define VESTAMO_MARKER_MODEL_GROUPRING_H

struct PatInstance;

/* b takes a's place in a's group ring and a leaves it: true, or false when a is not grouped
   (or its ring is broken, when nothing changes). */
bool replaceInGroupRing(PatInstance **a, PatInstance **b);

#endif
