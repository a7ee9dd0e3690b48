#include "platform/common/file_call_path.h"

#include <gtest/gtest.h>

#include <string>

namespace ferrox {
namespace {

// A folder chain that brings a path to `length` code units with the given start.
std::u16string Long(std::u16string start, std::size_t length) {
  while (start.size() < length) start += start.size() % 50 == 0 ? u'\\' : u'п';
  // The last unit is forced to 'f' so the path never ends in a backslash; a backslash at every
  // 50th position keeps each folder name short.
  start.back() = u'f';
  return start;
}

TEST(FileCallPath, LongNamesGetTheExtendedFormShortOnesStayAsGiven) {
  const std::u16string drive259 = Long(u"C:\\", 259);
  const std::u16string drive260 = Long(u"C:\\", 260);
  const std::u16string drive300 = Long(u"d:\\", 300);
  const std::u16string unc300 = Long(u"\\\\server\\share\\", 300);
  const std::u16string extended300 = u"\\\\?\\" + drive300;
  struct Case {
    const char* name;
    std::u16string path;
    std::u16string full;
    std::u16string expected;
  };
  const Case cases[] = {
      {"short drive path", u"C:\\Docs\\a.txt", u"C:\\Docs\\a.txt", u"C:\\Docs\\a.txt"},
      {"short, given with / and ..: the system normalises it", u"C:/Docs/x/../a.txt", u"C:\\Docs\\a.txt",
       u"C:/Docs/x/../a.txt"},
      {"259 units: still fits", drive259, drive259, drive259},
      {"260 units: the terminating zero no longer fits", drive260, drive260, u"\\\\?\\" + drive260},
      {"long drive path, lower-case drive letter", drive300, drive300, u"\\\\?\\" + drive300},
      {"long path given relative or with /: the full form goes", u"a.txt", drive300, u"\\\\?\\" + drive300},
      {"long UNC path", unc300, unc300, u"\\\\?\\UNC\\" + unc300.substr(2)},
      {"already extended", extended300, extended300, extended300},
      {"already extended UNC", u"\\\\?\\UNC\\" + unc300.substr(2), u"\\\\?\\UNC\\" + unc300.substr(2),
       u"\\\\?\\UNC\\" + unc300.substr(2)},
      {"device form", u"\\\\.\\" + drive300, u"\\\\.\\" + drive300, u"\\\\.\\" + drive300},
      {"full form neither drive nor UNC", Long(u"1:\\", 300), Long(u"1:\\", 300), Long(u"1:\\", 300)},
  };
  // Each case passes the given path and its full form; the case name is printed on a mismatch.
  for (const Case& c : cases) EXPECT_EQ(FileCallPath(c.path, c.full), c.expected) << c.name;
}

TEST(FileCallPath, TheExtendedPrefixComesOffAgain) {
  const struct {
    std::u16string path;
    std::u16string expected;
  } cases[] = {
      {u"\\\\?\\C:\\Docs\\a.txt", u"C:\\Docs\\a.txt"},
      {u"\\\\?\\UNC\\server\\share\\a.txt", u"\\\\server\\share\\a.txt"},
      {u"C:\\Docs\\a.txt", u"C:\\Docs\\a.txt"},
      {u"\\\\server\\share\\a.txt", u"\\\\server\\share\\a.txt"},
      // A volume name has no ordinary form.
      {u"\\\\?\\Volume{0}\\a.txt", u"\\\\?\\Volume{0}\\a.txt"},
  };
  for (const auto& c : cases) EXPECT_EQ(WithoutExtendedPrefix(c.path), c.expected);
  const std::u16string longPath = u"C:\\" + std::u16string(300, u'x');
  // Round trip: the prefix added to a 303-unit path comes off again to give the same path.
  EXPECT_EQ(WithoutExtendedPrefix(FileCallPath(longPath, longPath)), longPath);
}

}  // namespace
}  // namespace ferrox
