/*
 * aboutbox.h: the about box of the application menu.
 *
 * PROVISIONAL. The about box comes with the high-level events module; until then it records
 * itself in the command trace and beeps with the explanation "not available yet".
 */
#ifndef VESTAMO_SHELL_APP_ABOUTBOX_H
#define VESTAMO_SHELL_APP_ABOUTBOX_H

void doAboutBox(void);

#endif
