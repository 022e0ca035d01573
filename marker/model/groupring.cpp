/*
 * groupring.cpp: replacing a member of a group ring (see groupring.h).
 */
#include "marker/model/groupring.h"

#include "marker/model/placed.h"

bool replaceInGroupRing(PatInstance **a, PatInstance **b) {
  if (!a || !b || !(*a)->groupNext) return false;
  /* slow trails m at half its pace: meeting it means a loop that never comes back to a. */
  PatInstance **m = a, **slow = a;
  for (bool step = false; (*m)->groupNext != a; step = !step) {
    m = (*m)->groupNext;
    if (!m) return false;
    if (step) slow = (*slow)->groupNext;
    if (m == slow) return false;
  }
  (*m)->groupNext = b;
  (*b)->groupNext = (*a)->groupNext;
  (*a)->groupNext = nullptr;
  return true;
}
