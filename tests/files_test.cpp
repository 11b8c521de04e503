// The input file service: what opens, and what the program's own file may be.
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "temp_dir.h"

namespace {

// The lowest descriptor free now: the one the next open would get.
int LowestFreeDescriptor() {
  const int descriptor = open("/dev/null", O_RDONLY);
  if (descriptor >= 0) close(descriptor);
  return descriptor;
}

TEST(InputFile, OpensWhatCanBeReadAndOnlyRegularFilesAsTheProgramsOwn) {
  TempDir dir;
  const std::string file = dir.Write("input.bin", "abcdef");
  const std::string fifo = dir.Path("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    const char* what;
    std::string name;
    bool opens;
    bool opens_as_regular_file;
  };
  // A FIFO without a writer would hold Open until one comes; OpenRegularFile never waits on it.
  const Case cases[] = {
      {"a file", file, true, true},
      {"a missing name", dir.Path("missing"), false, false},
      {"a directory", dir.path(), false, false},
      {"a device", "/dev/null", true, false},
      {"a FIFO without a writer", fifo, false, false},
  };
  const int lowest_free = LowestFreeDescriptor();
  for (const Case& c : cases) {
    if (c.name != fifo) {
      InputFile input;
      EXPECT_EQ(input.Open(c.name.c_str()), c.opens) << c.what;
    }
    EXPECT_EQ(LowestFreeDescriptor(), lowest_free) << c.what << ": Open left a descriptor open";
    {
      InputFile own;
      EXPECT_EQ(own.OpenRegularFile(c.name.c_str()), c.opens_as_regular_file) << c.what;
    }
    EXPECT_EQ(LowestFreeDescriptor(), lowest_free)
        << c.what << ": OpenRegularFile left a descriptor open";
  }
  InputFile own;
  ASSERT_TRUE(own.OpenRegularFile(file.c_str()));
  uint64_t size = 0;
  EXPECT_EQ(own.Size(&size), InputSize::kKnown);
  EXPECT_EQ(size, 6U);
  unsigned char bytes[3] = {};
  ASSERT_TRUE(own.ReadAt(2, bytes, sizeof bytes));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), 3), "cde");
}

}  // namespace
