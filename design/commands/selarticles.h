/*
 * selarticles.h: Garment > Add Selected Patterns, the selected patterns of the current pattern
 * document added to the current garment as articles.
 *
 * The document is looked at in its base grading set (mode 0) while the articles are made and
 * put back in its mode afterwards. Linked copies, attached objects and open outlines leave the
 * selection first; every selected pattern then goes through addPatToGarment
 * (patmodel/garmentadd.h), which asks about a name already listed. With nothing selected
 * beep 66 explains why nothing happened.
 *
 * Owns addSelPatsToGarment, addSelPatArticle and the walk's handled flag.
 */
#ifndef VESTAMO_DESIGN_COMMANDS_SELARTICLES_H
#define VESTAMO_DESIGN_COMMANDS_SELARTICLES_H

/* 1 when any selected pattern was visited (the garment is then saved). */
long addSelPatsToGarment(void);
/* The walk's callback: pat (a PatRec handle) added or its articles updated; the handled flag
   set when it was; 1 to go on. */
int addSelPatArticle(void *pat);

#endif
