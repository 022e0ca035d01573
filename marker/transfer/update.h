/*
 * update.h: Marker > Update: the whole marker rebuilt from the current garment and pattern files
 * while what the user set up is kept: quantities and per-size settings (matched by size name),
 * per-piece settings and buffers (matched by piece name), active counts, placed pieces with
 * their positions, orientations and groups (carry.h), guide lines, output settings, the
 * figures block (the costing record) and the automatic-nesting settings.
 *
 * The rebuild makes a new document that shares the old one's parameter and option records and
 * reads every garment again into it; exactly one of the two survives. When a garment file
 * cannot be read (or locating it is cancelled) the new document goes and the old marker stays
 * current and drawn, with its garments' names as they were. The marker's saved placement
 * versions go with the old document only after the rebuild succeeded and the user agreed to
 * lose them; a refusal then undoes the rebuild the same way.
 *
 * Owns gGarmentFabricOverride and these routines; a set-aside garment is rebuilt from its own
 * piece (rebuildSetAsideGarment, mrkmarkermade.h); the nesting job's retarget is a hook.
 */
#ifndef VESTAMO_MARKER_TRANSFER_UPDATE_H
#define VESTAMO_MARKER_TRANSFER_UPDATE_H

#include <stdint.h>

struct MGarmentRec;
struct MrkDoc;

enum {
  kAskUpdateMarker = 11,       /* list 1001: rebuild the marker from its files? */
  kMsgBuffersToRedo = 92,      /* list 1001: some carried buffers are to be made again */
  kStrBuildingPieces = 15      /* list 1004: the progress title of the entries' build */
};

/* While set, a garment read chooses the articles of this fabric without asking. */
extern const char *gGarmentFabricOverride;

/* 1 when the marker was rebuilt, 0 when the user declined or the rebuild failed. */
long updateMarkerCmd(void);

int reloadMarkerGarments(MrkDoc **old);
void carrySizeSettings(MGarmentRec **oldG, MGarmentRec **newG);
void carryPieceSettings(MGarmentRec **oldG, MGarmentRec **newG, int *redo);
void copyPieceSettings(int32_t i, MGarmentRec **oldG, int32_t j, MGarmentRec **newG);
int buildEntriesWithProgress(MrkDoc **old);
void carryActiveCounts(MrkDoc **old);
void copyNestSettings(MrkDoc **from, MrkDoc **to);

#endif
