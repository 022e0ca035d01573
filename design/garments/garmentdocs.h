/*
 * garmentdocs.h: the garment's own pattern documents keep their patterns among its articles.
 *
 * A garment made with New Garment gets its first pattern document; the patterns drawn in it
 * belong to the garment. Whenever that document is saved while its garment is the current one,
 * every pattern of it that is not an article yet (by name; linked copies, open outlines, hidden
 * and unnamed patterns excepted) is added to the garment and the garment file is written. Other
 * documents, and the first one after the garment is reopened, add their patterns through the
 * Garment menu as before.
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
