/*
 * mrknewmarker.h: the command `marker --new-marker GARMENT.GAR [--width CM] --out FILE.MRK`,
 * which makes a new marker headless: fabric CM wide (150 by default), the garment added in
 * every one of its sizes once, nothing placed, saved as FILE.MRK. `--fabric NAME` answers the
 * fabric chooser of a garment whose articles name several fabrics (the marker then lays only
 * that fabric's pieces; "VariousFabrics" lays them all); without it such a garment is refused
 * with its fabrics named. The nesting driver's command
 * line starts from it.
 */
#ifndef VESTAMO_MARKER_FILES_MRKNEWMARKER_H
#define VESTAMO_MARKER_FILES_MRKNEWMARKER_H

/* When argv[1] is "--new-marker": 0 when the marker was saved; 1 after the refusal's message
   was printed on standard error; 2 for a command line it cannot read. -1 for any other
   command line, which the program then runs as usual. */
int runNewMarker(int argc, char **argv);

#endif
