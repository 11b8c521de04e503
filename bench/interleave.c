/* Wall time of several commands run in turn, one run of each per round in an order shuffled anew
 * for every round, so that a drift of the machine's speed falls on all of them alike and no
 * command always runs after the same one (a large program before it leaves it a colder cache and
 * more for the kernel to clean up). Each
 * command starts directly, with an empty environment and its standard output on /dev/null.
 * Prints each command's median wall time in microseconds, one line per command, in the order
 * given.
 *
 *   interleave ROUNDS COMMAND [ARG ...] [-- COMMAND [ARG ...]] ...
 */
#include <fcntl.h>
#include <spawn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>

enum { kMaxCommands = 16, kWarmupRounds = 20 };

static double RunOnce(char** argv) {
  static char* empty_environment[] = {NULL};
  posix_spawn_file_actions_t actions;
  struct timespec start;
  struct timespec end;
  pid_t pid;
  int status;
  if (argv[0] == NULL) exit(2);
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  clock_gettime(CLOCK_MONOTONIC, &start);
  if (posix_spawn(&pid, argv[0], &actions, NULL, argv, empty_environment) != 0 ||
      waitpid(pid, &status, 0) != pid) {
    (void)fprintf(stderr, "interleave: cannot run %s\n", argv[0]);
    exit(1);
  }
  clock_gettime(CLOCK_MONOTONIC, &end);
  posix_spawn_file_actions_destroy(&actions);
  return (double)(end.tv_sec - start.tv_sec) * 1e6 + (double)(end.tv_nsec - start.tv_nsec) / 1e3;
}

/* Puts the `count` numbers of `order` in a random order (Fisher-Yates, with a fixed-seed linear
 * congruential generator, so that every run of the benchmark uses the same orders). */
static void Shuffle(int* order, int count, uint64_t* seed) {
  int i;
  for (i = count - 1; i > 0; --i) {
    int j;
    int swap;
    *seed = *seed * 6364136223846793005U + 1442695040888963407U;
    j = (int)((*seed >> 33) % (uint64_t)(i + 1));
    swap = order[i];
    order[i] = order[j];
    order[j] = swap;
  }
}

static int Compare(const void* a, const void* b) {
  const double x = *(const double*)a;
  const double y = *(const double*)b;
  return (x > y) - (x < y);
}

int main(int argc, char** argv) {
  char** commands[kMaxCommands];
  double* times[kMaxCommands];
  int order[kMaxCommands];
  uint64_t seed = 1;
  int count = 0;
  int rounds;
  int i;
  int round;
  if (argc < 3 || (rounds = atoi(argv[1])) < 1) {
    (void)fprintf(stderr,
                  "usage: interleave ROUNDS COMMAND [ARG ...] [-- COMMAND [ARG ...]] ...\n");
    return 2;
  }
  commands[count++] = &argv[2];
  for (i = 2; i < argc; ++i) {
    if (strcmp(argv[i], "--") != 0) continue;
    argv[i] = NULL;
    if (count == kMaxCommands || i + 1 == argc) return 2;
    commands[count++] = &argv[i + 1];
  }
  for (i = 0; i < count; ++i) times[i] = malloc(sizeof(double) * (size_t)rounds);
  for (i = 0; i < count; ++i) order[i] = i;
  for (round = -kWarmupRounds; round < rounds; ++round) {
    Shuffle(order, count, &seed);
    for (i = 0; i < count; ++i) {
      const int which = order[i];
      const double time = RunOnce(commands[which]);
      if (round >= 0) times[which][round] = time;
    }
  }
  for (i = 0; i < count; ++i) {
    qsort(times[i], (size_t)rounds, sizeof(double), Compare);
    printf("%.0f\n", times[i][rounds / 2]);
  }
  return 0;
}
