/*
 * editcmdcallbacks.h: the callbacks of the registered commands whose bodies live in this
 * folder, above the command register: the curve point settings (91), arranging the patterns
 * (105) and the grain-line handle drag (114).
 *
 * The register (design/commands/cmdregister.h) sits below this folder and answers through its
 * provisional stand-ins until the program installs these at start-up.
 *
 * Owns installEditCmdCallbacks.
 */
#ifndef VESTAMO_DESIGN_EDITCMDS_EDITCMDCALLBACKS_H
#define VESTAMO_DESIGN_EDITCMDS_EDITCMDCALLBACKS_H

/* Installs the three callbacks into the register. */
void installEditCmdCallbacks(void);

#endif
