/* The floor for the benchmark: a minimal static C program that opens a file, reads six bytes at
 * an offset with one positioned read and writes them as an address with one write. It checks
 * nothing beyond what it needs to run. */
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

int main(int argc, char** argv) {
  static const char kDigits[] = "0123456789ABCDEF";
  unsigned char bytes[6];
  char text[17];
  int fd;
  size_t i;
  if (argc != 3) return 1;
  fd = open(argv[1], O_RDONLY);
  if (fd < 0 || pread(fd, bytes, 6, atol(argv[2])) != 6) return 1;
  for (i = 0; i < 6; ++i) {
    text[3 * i] = kDigits[bytes[i] >> 4];
    text[3 * i + 1] = kDigits[bytes[i] & 15];
    if (i < 5) text[3 * i + 2] = ':';
  }
  return write(1, text, 17) == 17 ? close(fd) : 1;
}
