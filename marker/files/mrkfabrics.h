/*
 * mrkfabrics.h: the fabrics of garments and markers. Every article of a garment names the fabric
 * it is cut from, every garment entry of a marker keeps the fabric it was added for, and the
 * marker keeps one fabric for the whole lay. Garments of different fabrics share a marker only
 * under the wildcard "VariousFabrics", which matches every fabric and is shown as string 35 of
 * list 1004 (in the chooser as string 20).
 *
 * A fabric name is a zero-terminated string in its own pointer block, owned by the record that
 * holds it; nil means none. The garment entry's fabric is MGarmentRec.fabricName (the piece
 * refresh matches articles against it) and is kept in MGarmentRec.note too, the field the
 * marker file stores; the marker's is MrkParamRec.fabricName.
 *
 * Owns gFabricDefault, gReplacedFabric, the chooser (dialog 415), the recomputation of the
 * marker's fabric and the name-list dialog that the chooser and the removal of garments share.
 * The matching rule is the marker model's (isFabricMatch, marker/model/fabricmatch.h).
 */
#ifndef VESTAMO_MARKER_FILES_MRKFABRICS_H
#define VESTAMO_MARKER_FILES_MRKFABRICS_H

#include "marker/model/fabricmatch.h"
#include "platform/toolbox/types.h"

struct GarmentRec;
struct MGarmentRec;
struct MrkDoc;

enum {
  kFabricDialogId = 415,        /* the fabric chooser */
  kNameListPopupItem = 4,       /* the name-list dialogs' pop-up and text items */
  kNameListTextItem = 6,
  kMsgNoArticleQty = 22,        /* error list 1000: no article with a quantity above 0 */
  kAskVariousFabrics = 71,      /* message list 1001: the marker takes "VariousFabrics"? */
  kFabricStrList = 1004,
  kStrWildcardChoice = 20,      /* the wildcard's entry in the chooser */
  kStrWildcardShown = 35,       /* the wildcard wherever a fabric is shown */
  kDefaultsStrList = 1003,
  kStrDefaultFabric = 3         /* gFabricDefault at start-up */
};

/* The default fabric: string 3 of list 1003 from start-up on (initFabricDefault), which the
   preferences may replace; "" before. Marker-made garment entries get it, and so does a
   marker without garment entries. A pointer block owned here. */
extern char *gFabricDefault;
/* While a garment entry is replaced by a newly read garment, the fabric of the entry being
   replaced (not owned); nil at all other times. */
extern const char *gReplacedFabric;

void initFabricDefault(void);

/* Free the old name of *field and store a copy of name, or of "VariousFabrics" with wildcard
   set. 1, or 0 when memory is short (the old name is kept then). */
int setFabricFromPStr(char **field, ConstStringPtr name, Boolean wildcard);
int setFabricFromCStr(char **field, const char *name, Boolean wildcard);
/* A garment entry's fabric: fabricName and its stored copy (note) together. */
int setEntryFabric(MGarmentRec **entry, const char *name);

/* The text a fabric is shown as: nothing (out unchanged) for nil, string 35 of list 1004 for
   the wildcard, else the name. */
void fabricDisplayPStr(const char *fabric, StringPtr out);
void fabricDisplayCStr(const char *fabric, char *out, long outSize);

/* The fabric of the new garment entry of garment: the distinct fabrics of its articles with a
   quantity above 0, chosen in dialog 415 when there are several (the wildcard last), the
   marker's fabric following or, when other garments are there and it does not match, after
   question 71. 1 to go on, 0 to abandon the addition (error 22 without any such article). */
int chooseGarmentFabric(GarmentRec **garment, MGarmentRec **entry);
/* The marker's fabric from its garment entries: gFabricDefault without any, the entries'
   common fabric, else "VariousFabrics". */
void updateMarkerFabric(MrkDoc **doc);
/* The entry of the chooser to preselect: for the wildcard reference (gReplacedFabric or the
   marker's fabric) the last, else the one equal to it ignoring case and marks, else 0. */
short defaultFabricIndex(const Str255 *entries, short count);

/* Runs name-list dialog id: pop-up item 4 filled with the count names and index preselected,
   text (when not nil) in item 6. The zero-based choice on OK, -1 on Cancel. */
typedef short (*NameListDialogProc)(short id, const Str255 *names, short count, short index,
                                    const char *text);
short runNameListDialog(short id, const Str255 *names, short count, short index,
                        const char *text);
/* What the chooser and the removal of garments run: runNameListDialog unless a test or a
   headless caller answers instead. */
extern NameListDialogProc gNameListDialog;

#endif
