// The command line: texts of bytes as the system gave them, UTF-16 texts as WTF-8 copies.
#include "command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(CommandLine, BorrowsBytesAndCopiesUtf16AsWtf8) {
  char program[] = "addrpeek";
  char name[] = "caf\xE9.bin";  // a byte that is no UTF-8, kept as it is
  char* bytes[] = {program, name, nullptr};
  const CommandLine borrowed(2, bytes);
  ASSERT_EQ(borrowed.count(), 2);
  EXPECT_EQ(borrowed.arguments()[1], name);

  // Japanese, an emoji's pair, an unpaired high surrogate and an empty argument.
  const char16_t* const wide[] = {u"addrpeek.exe", u"日本\U0001F600.bin", u"a\xD800z", u"",
                                  nullptr};
  const CommandLine copied(4, wide);
  ASSERT_EQ(copied.count(), 4);
  const std::vector<std::string> expected = {"addrpeek.exe", "日本\xF0\x9F\x98\x80.bin",
                                             "a\xED\xA0\x80z", ""};
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(std::string(copied.arguments()[i]), expected[i]) << i;
  }
  // The program alone, and no texts at all.
  const CommandLine program_only(1, wide);
  ASSERT_EQ(program_only.count(), 1);
  EXPECT_EQ(std::string(program_only.arguments()[0]), "addrpeek.exe");
  EXPECT_EQ(CommandLine(0, wide).count(), 0);
  EXPECT_EQ(CommandLine(2, static_cast<const char16_t* const*>(nullptr)).count(), 0);
}

}  // namespace
