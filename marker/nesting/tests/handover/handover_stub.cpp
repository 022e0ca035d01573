// A stand-in for the server's hand-over program in the tests: it appends its working folder
// and each of its arguments, one a line, to the file VESTAMO_HANDOVER_LOG names, and ends.
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

int main(int argc, char **argv) {
  const char *log = getenv("VESTAMO_HANDOVER_LOG");
  if (!log || !log[0]) return 0;
  FILE *f = fopen(log, "a");
  if (!f) return 1;
  char cwd[PATH_MAX];
  fprintf(f, "cwd=%s\n", getcwd(cwd, sizeof cwd) ? cwd : "");
  fprintf(f, "argc=%d\n", argc - 1);
  for (int i = 1; i < argc; i++) fprintf(f, "arg=%s\n", argv[i]);
  return fclose(f) == 0 ? 0 : 1;
}
