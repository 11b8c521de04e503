// Build step: writes addrpeek's version block to the file named by its one argument.
#include <cstdio>
#include <string>

#include "version_block_writer.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    (void)fprintf(stderr, "usage: make_version_block OUTPUT\n");
    return 1;
  }
  const std::string block = WriteVersionBlock(ProductVersionResource());
  FILE* out = fopen(argv[1], "wb");
  if (out == nullptr) {
    perror(argv[1]);
    return 1;
  }
  const bool written = fwrite(block.data(), 1, block.size(), out) == block.size();
  if (fclose(out) != 0 || !written) {
    perror(argv[1]);
    return 1;
  }
  return 0;
}
