/*
 * garmentdocs.h: the garment's own pattern documents keep their patterns among its articles.
 *
 * A garment made with New Garment gets its first pattern document; the patterns drawn in it
 * belong to the garment. Whenever such a document is saved, every pattern of it that is not an
 * article yet (by name; linked copies, open outlines and unnamed patterns excepted) is added to
 * the garment and the garment file is written. A document counts as the garment's own when it
 * is the first pattern document made with the current garment, or when an article of the
 * current garment names its file (so a reopened garment's first document still counts).
 *
 * Owns the record of the first pattern document, which is forgotten when its window goes.
 */
#ifndef VESTAMO_DESIGN_GARMENTS_GARMENTDOCS_H
#define VESTAMO_DESIGN_GARMENTS_GARMENTDOCS_H

struct PatDoc;

/* The current document, made by New Garment, is the current garment's first pattern document. */
void noteGarmentFirstDoc(void);
/* The patterns of a saved document of the garment's own that are not articles yet become
   articles (patDocSaved of the document commands). */
void addSavedDocPatsToGarment(PatDoc **doc);
/* Installs addSavedDocPatsToGarment and the forgetting of the record when its window goes;
   after the pattern windows' hooks are in place. */
void installGarmentDocHooks(void);

#endif
