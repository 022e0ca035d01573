/*
 * seamcusp.cpp: cusp and crossing removal of offset rings (see seamcusp.h).
 */
#include "geometry/seamcusp.h"

int markReversedOffsetEdges(VertexRec *, VertexRec *) { return 0; }

VertexRec *removeCusp(VertexRec *ring) { return ring; }

VertexRec *removeSelfIntersections(VertexRec *, VertexRec *ring) { return ring; }
