// Build step: writes addrpeek's version block as a C++ source, to the file named by its one
// argument, that places the block in the section the Linux program reads its identity from.
// Compiled into the program, the section is allocated read-only data, which every stripper keeps
// (binutils' strip, eu-strip, llvm-strip), as it does the section's name.
#include <cstdio>
#include <string>

#include "version_block_writer.h"
#include "version_resource.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    (void)fprintf(stderr, "usage: make_version_block OUTPUT.cpp\n");
    return 1;
  }
  const std::string block = WriteVersionBlock(ProductVersionResource());
  std::string source =
      "// addrpeek's version block, written by make_version_block.\n"
      "[[gnu::section(\"" +
      std::string(kVersionSection) +
      "\"), gnu::used]] extern const unsigned char kAddrpeekVersionBlock[] = {";
  for (size_t i = 0; i < block.size(); ++i) {
    if (i % 16 == 0) source += "\n   ";
    char byte[8];
    (void)snprintf(byte, sizeof byte, " 0x%02x,", static_cast<unsigned char>(block[i]));
    source += byte;
  }
  source += "\n};\n";
  FILE* out = fopen(argv[1], "wb");
  if (out == nullptr) {
    perror(argv[1]);
    return 1;
  }
  const bool written = fwrite(source.data(), 1, source.size(), out) == source.size();
  if (fclose(out) != 0 || !written) {
    perror(argv[1]);
    return 1;
  }
  return 0;
}
