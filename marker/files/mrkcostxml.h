/*
 * mrkcostxml.h: the costing figures of the current marker as one XML file for other systems,
 * written by a small line-oriented emitter: one element a line, a tab per level in front,
 * CR LF after each line.
 *
 * The document (element names are the format's, "FarbicType" and "Layed..." among them):
 *
 *   MarkerCostingData Units = "Metric|Inches" Type = "Length|Weight"
 *     MarkerId: MarkerFileName, MarkerCode, MarkerDate (d-m-yyyy), FabricCode, FarbicType,
 *               FabricPresentation
 *     MarkerInfo: NumberOfModels, MarkerLength, ExtraFabricLength, LayedFabricLength,
 *               MarkerWidth, ExtraFabricWidth, LayedFabricWidth, WastePercentMarker,
 *               UsedPercentMarker, WastePercentLayedFabric, UsedPercentLayedFabric,
 *               NumPatternsPlaced, NumPatternsRequired
 *     CostPerModel (one per model): GarmentCode, QtyPerSize SizeName = "s" Qty = "n" (one per
 *               size ordered), NumBundles, FabricWeight (by weight), AverageConsumption,
 *               AverageCost, PercentOfUsedFabric
 *     FabricOrder: OrderQuantity, ExtraOrderPercent, FinishedFabricRequired, and by weight
 *               DyeingWaste and GreigeFabricRequired
 *
 * Lengths are centimetres, or feet (lengths) and inches (widths) for an imperial marker.
 * Every text of the marker (names, codes, sizes) is escaped (&, <, >, both quotes), so the file
 * is well-formed whatever the names hold; the file is UTF-8 and declares it (outtext.h maps
 * the program's texts and the file system's names). Each model's figures are found with its garment entry by the model's own index.
 *
 * Owns the export and the emitter; the figures are the cost calculation's (mrkcost.h), on a
 * copy of the marker's record.
 */
#ifndef VESTAMO_MARKER_FILES_MRKCOSTXML_H
#define VESTAMO_MARKER_FILES_MRKCOSTXML_H

#include <string>

#include "platform/toolbox/types.h"

struct MarkerCostRec;

/* Kinds of element lines */
enum {
  kXmlLeaf = 1,            /* <name>content</name> */
  kXmlOpen = 2,            /* <name>content */
  kXmlOpenAttributes = 3,  /* <name attributes> */
  kXmlEmptyAttributes = 4  /* <name attributes/> */
};

enum {
  kCostingNameList = 1003,
  kCostingNameEntry = 15   /* what follows the marker's name in the file's name */
};

/* File > Export Costing XML...: 0 when no file was opened, else 1 when the file was written
   whole and kept (a failed write keeps nothing of it). */
int exportMarkerCostingXml(void);

/* The output file of the current marker, asked for in the save dialog: 1 when it is open. */
int chooseCostingXmlFile(void);
/* The declaration and the document: 1 when every line was written. */
int writeCostingXml(void);

/* A line of the kind at level tabs; content is UTF-8 character data for kinds 1 and 2 (escaped
   here), the attribute text for kinds 3 and 4 (its values converted and escaped by the
   caller). 1 when the line was written. */
int writeXmlElement(int level, const char *name, const std::string &content, int kind);
int writeXmlEndTag(int level, const char *name);

#endif
