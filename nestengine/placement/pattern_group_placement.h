/*
 * pattern_group_placement.h: laying an entry together with its pattern group.
 *
 * When pattern matching binds an entry, it is laid with the entries that its active partner
 * relations name (StencilRelation, partner activity per entry in the placement). Each member in
 * turn is tried as the one laid first, at the position of the plain search; the others get
 * positions on the lines where their pattern points meet those of their laid partners
 * (vertical for a relation of direction 0, horizontal for 90 degrees). The trial that places
 * the most members wins (the earlier on a tie); its members are laid, and those without a
 * position are laid one by one by the plain search with their partner relations switched off.
 *
 * Solution spaces here carry their ring extremes. Owns nothing beyond one call.
 */
#ifndef VESTAMO_NESTENGINE_PLACEMENT_PATTERN_GROUP_PLACEMENT_H
#define VESTAMO_NESTENGINE_PLACEMENT_PATTERN_GROUP_PLACEMENT_H

#include <stdint.h>

#include "nestengine/placement/entry_position.h"

typedef struct GroupMemberRec {
  int32_t stencil;
  int32_t copy;         /* copy index within the stencil */
  int32_t entry;        /* placement entry */
  double position[2];   /* in the current trial; (1e99, 1e99) none */
} GroupMemberRec;

/* Lays the group of the candidate's entry in pPlaz. aPositions (2 per member), aEntries and
   *pCount receive the members in group order; both arrays need room for the entry's stencil's
   relation count + 1. The candidate gives the entry and the left edge, x side and y side of the
   members' searches. 0 when every member was laid, 1 when one could not be. */
int32_t plaz_pattern_group(PlacementRec *pPlaz, const PlazCandidateRec *pCand, double *aPositions,
                           int32_t *aEntries, int32_t *pCount);

/* The trials; the outputs hold the best. The first member of the last trial stays laid. 0, or
   99 when memory is short (no member). */
int32_t plaz_pattern_group_trials(PlacementRec *pPlaz, const PlazCandidateRec *pCand,
                                  double *aPositions, int32_t *aEntries, int32_t *pCount);

/* The group list of entry e: e itself, then per active partner relation of its stencil the
   first entry of the partner. *paList is new (ne_free); 0, or 99 when memory is short. */
int32_t pattern_group_members(const PlacementRec *pPlaz, int32_t e, GroupMemberRec **paList,
                              int32_t *pCount);

/* The position of member m against what is laid: the leftmost (then lowest) point of its
   solution space on the lines of its laid partners. 0, or 1 with (1e99, 1e99). */
int32_t pattern_member_position(PlacementRec *pPlaz, int32_t m, double *aPos);

/* The pieces of the partner line of relation k of m's stencil (q: the partner's laid entry)
   inside the outer rings of *pSpace, as a new space of two-point rings with their extremes. 0,
   or 99 when memory is short (*pOut empty). */
int32_t restrict_to_partner_line(const PlacementRec *pPlaz, int32_t m, int32_t q, int32_t k,
                                 const EntrySolutionSpace *pSpace, EntrySolutionSpace *pOut);

/* Frees *pOld and moves *pNew into it (*pNew becomes empty). 0. */
int32_t solution_space_replace(EntrySolutionSpace *pOld, EntrySolutionSpace *pNew);

/* The solution space of a member with its ring extremes (default: the free-position routine
   of the hodographs over the whole surface length, without the x-bounds window). 0, or its
   code. */
typedef int32_t (*MemberSpaceFn)(PlacementRec *pPlaz, const PlazCandidateRec *pCand,
                                 EntrySolutionSpace *pSpace);
extern MemberSpaceFn pattern_member_space_fn;
int32_t pattern_member_space_default(PlacementRec *pPlaz, const PlazCandidateRec *pCand,
                                     EntrySolutionSpace *pSpace);

#endif
