/*
 * chooser.h: the piece palette's chooser mode (mode 3): one cell per piece of each garment with
 * a header row holding the piece's count still to place over all sizes, its outline filled in
 * the colour of the chosen size, its name (with names shown) and a size box that pops up menu
 * 900 of the sizes in which the piece exists, each with its remaining count. A drag from the
 * outline rows takes a piece of the chosen size; with Option a size chosen in one cell is
 * chosen for every cell of the garment.
 *
 * Cell geometry in palette coordinates (B = paletteHeight - 20): header row y 0 to 15 with the
 * total's baseline at 15, outline from y 20, drag rows 20 <= y < 75, the name row's baseline
 * at 18 + kChooserNameRow (between the header and the outline), the size box 15 high with its
 * top at B - 20 and the widest size name + 35 wide.
 *
 * Owns these routines; the entries are piecepalette.h's.
 */
#ifndef VESTAMO_MARKER_APP_PALETTE_CHOOSER_H
#define VESTAMO_MARKER_APP_PALETTE_CHOOSER_H

#include <stdint.h>

#include "platform/toolbox/menus.h"
#include "platform/toolbox/types.h"
#include "platform/toolbox/windows.h"

struct MrkDoc;
struct MGarmentRec;
struct MPieceRec;
struct PaletteEntryRec;

enum { kSizeMenuId = 900, kChooserDragTop = 20, kChooserDragBottom = 75 };

bool fillNameEntry(MGarmentRec **garment, MrkDoc **doc, int32_t index, int32_t pieceIndex,
                   int32_t *left, int32_t boxWidth);
void clickChooserPalette(Point windowPt, int16_t modifiers);
MPieceRec **chooserPieceEntryAt(Point palettePt);
void drawChooserPalette(void);
void drawChooserTotal(const PaletteEntryRec *entry, int32_t index);
void drawSizeBox(const PaletteEntryRec *entry);
void drawSizeBoxText(const PaletteEntryRec *entry);
void invalChooserCell(MPieceRec **entry);
void invalChooserCounts(WindowPtr window);
void clickSizeBox(Point palettePt, int16_t modifiers);
/* The menu popped up for the entry at index: true when another size was chosen. */
bool popUpSizeMenu(int32_t index);
void sizeToMenuItem(const PaletteEntryRec *entry, int32_t size, short *item);
void menuItemToSize(const PaletteEntryRec *entry, short item, int32_t *size);
void fillSizeMenu(const PaletteEntryRec *entry, MenuHandle menu);
void setGarmentChosenSize(MGarmentRec **garment, int32_t size);
/* The piece's remaining counts above 0 over all sizes of its garment. */
int32_t chooserTotal(const PaletteEntryRec *entry);

#endif
