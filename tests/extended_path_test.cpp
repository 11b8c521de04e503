// Extended-length paths: each kind of name with the full path the system makes of it.
#include "base/extended_path.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The extended-length form, or "<as typed>" when the name is to be used as it is.
std::u16string Extended(const char16_t* name, const char16_t* full_path) {
  HeapPtr<char16_t> path;
  if (!ToExtendedLengthPath(name, full_path, &path)) return u"<as typed>";
  return path.get();
}

TEST(ExtendedLengthPath, NamesWhatTheSystemWouldHaveOpened) {
  struct Case {
    const char* what;
    const char16_t* name;
    const char16_t* full_path;  // as GetFullPathNameW gives it, current folder C:\work
    const char16_t* expected;
  };
  const Case cases[] = {
      {"relative", u"dump.bin", u"C:\\work\\dump.bin", u"\\\\?\\C:\\work\\dump.bin"},
      {"drive-relative", u"D:dump.bin", u"D:\\data\\dump.bin", u"\\\\?\\D:\\data\\dump.bin"},
      {"absolute", u"C:\\work\\dump.bin", u"C:\\work\\dump.bin", u"\\\\?\\C:\\work\\dump.bin"},
      {"dots resolved", u"..\\.\\old\\dump.bin", u"C:\\old\\dump.bin", u"\\\\?\\C:\\old\\dump.bin"},
      {"trailing dot and space dropped", u"dump.bin. ", u"C:\\work\\dump.bin",
       u"\\\\?\\C:\\work\\dump.bin"},
      {"forward slashes", u"C:/work/dump.bin", u"C:\\work\\dump.bin", u"\\\\?\\C:\\work\\dump.bin"},
      {"UNC", u"\\\\server\\share\\dump.bin", u"\\\\server\\share\\dump.bin",
       u"\\\\?\\UNC\\server\\share\\dump.bin"},
      {"UNC with forward slashes", u"//server/share/dump.bin", u"\\\\server\\share\\dump.bin",
       u"\\\\?\\UNC\\server\\share\\dump.bin"},
      {"already extended", u"\\\\?\\C:\\work\\dump.bin", u"\\\\?\\C:\\work\\dump.bin",
       u"<as typed>"},
      {"already extended, with a relative look", u"\\\\?\\dump.bin", u"C:\\work\\dump.bin",
       u"<as typed>"},
      {"device form", u"\\\\.\\PhysicalDrive0", u"\\\\.\\PhysicalDrive0", u"<as typed>"},
      {"device form with forward slashes", u"//./COM1", u"\\\\.\\COM1", u"<as typed>"},
      {"reserved device name", u"NUL", u"\\\\.\\NUL", u"<as typed>"},
      {"reserved device name in a folder", u"C:\\work\\COM1", u"\\\\.\\COM1", u"<as typed>"},
      {"no server", u"\\\\", u"\\\\", u"<as typed>"},
      {"three backslashes", u"\\\\\\x", u"\\\\\\x", u"<as typed>"},
      {"drive letter alone", u"C", u"C", u"<as typed>"},
      {"drive without a folder", u"C:", u"C:", u"<as typed>"},
      {"not a letter before the colon", u"1:\\x", u"1:\\x", u"<as typed>"},
      {"empty", u"", u"", u"<as typed>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Extended(c.name, c.full_path), c.expected) << c.what;
  }
  // Drive letters are A to Z in either case; the characters either side of them are not.
  for (const char16_t* drive : {u"A:\\x", u"Z:\\x", u"a:\\x", u"z:\\x"}) {
    EXPECT_EQ(Extended(drive, drive), u"\\\\?\\" + std::u16string(drive));
  }
  for (const char16_t* other : {u"@:\\x", u"[:\\x", u"`:\\x", u"{:\\x"}) {
    EXPECT_EQ(Extended(other, other), u"<as typed>");
  }
}

}  // namespace
