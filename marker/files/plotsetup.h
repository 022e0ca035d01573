/*
 * plotsetup.h: a marker's plot configuration: the shared PlotConfig that the output drivers
 * read through gCurPlotConfig, and the marker's own plot options beside it (MrkPlotOptions).
 *
 * Every marker keeps one configuration in its output settings record (MrkOutputRec.plot,
 * marker/model/mrkoutput.h). The fields the shared record already has are used in the
 * marker's meaning:
 *
 *   plotWidth    page width across the plot, cm          plotLength   page length along it, cm
 *   labelSize    height of texts inside pieces, cm       headerSize   height of information texts
 *   markSize     width of a shaped notch, cm             strokeText   texts in the stroke font
 *   choiceA      notch style (1 line, 3 shaped)          choiceAFlag  symbols with the outline pass
 *   choiceB      style of piece symbols                  distanceB    their size, cm
 *   scaleX/Y     scale along the marker / across it      deviceType   output device (also 32)
 *
 * The options the shared record has no field for live in MrkPlotOptions (defined with the
 * record in marker/model/mrkoutput.h), kept at the end of the same handle: it is made, copied,
 * swapped and freed with the record, so no marker can see another's options. mrkPlotConfig
 * makes the record and its options with their defaults (initMrkPlotConfig) the first time a
 * marker's output or its output settings dialog needs them.
 *
 * Owns initMrkPlotConfig, mrkPlotConfig and the current options (curPlotOptions), which follow
 * gCurPlotConfig while a marker command runs.
 */
#ifndef VESTAMO_MARKER_FILES_PLOTSETUP_H
#define VESTAMO_MARKER_FILES_PLOTSETUP_H

#include <stdint.h>

#include "marker/model/mrkoutput.h"
#include "patmodel/plotconfig.h"

struct MrkDoc;

/* Device types the marker treats in its own way. */
enum { kDevFramedPage = 32, kDevMirrored = 31, kDevVerifyShort = 16, kDevVerifyLong = 21 };

/* Fills the shared part and the options of a marker's configuration with the plot defaults
   (the marker preferences where they hold one). */
void initMrkPlotConfig(MrkDoc **doc, PlotConfig **config, MrkPlotOptions *options);

/* The marker's configuration, made with its defaults on first use; nil without a marker or
   when memory is short (the out-of-memory flag set). */
PlotConfig **mrkPlotConfig(MrkDoc **doc);
/* The options of gCurPlotConfig, nil when it is not a marker's. */
MrkPlotOptions *curPlotOptions(void);

/* The section spacing of a marker's output settings in centimetres: the margin of its split
   marks, which the sections' split lines keep on both sides (gMrkShellHooks.sectionSpacing,
   installed with the plot commands); 0 when the configuration cannot be made. */
double markerSectionSpacing(MrkDoc **doc);

/* The marker's annotation-text slot of the printer: the printer's printAnnotText with the same
   arguments while the current configuration plots the internal lines of pieces (the pass that
   carries their text annotations), else nothing. installMarkerPlotCommands puts it into the
   printer's slot (gMarkerPrinterAnnotSlot). */
struct AnnotRec;
void printAnnotTextIfOn(AnnotRec *annot, int32_t x, int32_t y, DPoint offset, int32_t height,
                        int32_t width);

#endif
