#include "actions/naming.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

namespace ferrox {
namespace {

struct NamingCase {
  std::u16string entry;
  bool carriesSuffix;
  bool containsMarker;
  // Only for entries that carry the suffix.
  std::optional<std::u16string> plain;
  std::optional<std::u16string> duplicate;
};

TEST(Naming, SuffixTestAndTheNamesBuiltOnIt) {
  const NamingCase cases[] = {
      {u"C:\\Docs\\report.txt.fxen", true, true, u"C:\\Docs\\report.txt", u"C:\\Docs\\DECRYPT_report.txt"},
      {u"C:\\Docs\\report.txt", false, false, {}, {}},
      // A second suffix is appended, and only the last one is cut.
      {u"a.txt.fxen.fxen", true, true, u"a.txt.fxen", u"DECRYPT_a.txt.fxen"},
      // A drive-relative path: the colon separates the folder part.
      {u"C:a.txt.fxen", true, true, u"C:a.txt", u"C:DECRYPT_a.txt"},
      // A forward slash is no separator: the prefix goes after the last backslash...
      {u"C:\\Docs/sub/a.txt.fxen", true, true, u"C:\\Docs/sub/a.txt", u"C:\\DECRYPT_Docs/sub/a.txt"},
      // ...or at the very start when there is none.
      {u"dir/a.txt.fxen", true, true, u"dir/a.txt", u"DECRYPT_dir/a.txt"},
      // The last of "\" and ":" counts, whichever it is.
      {u"C:\\dir\\file:stream.fxen", true, true, u"C:\\dir\\file:stream", u"C:\\dir\\file:DECRYPT_stream"},
      {u"\\\\server\\share\\a.fxen", true, true, u"\\\\server\\share\\a", u"\\\\server\\share\\DECRYPT_a"},
      {u"C:\\Документы\\отчёт.docx.fxen", true, true, u"C:\\Документы\\отчёт.docx", u"C:\\Документы\\DECRYPT_отчёт.docx"},
      // Exactly the five code units: the plain name is empty.
      {u".fxen", true, true, u"", u"DECRYPT_"},
      // Fewer than five code units, or the five not quite at the end.
      {u"fxen", false, false, {}, {}},
      {u"", false, false, {}, {}},
      {u"a.fxe", false, false, {}, {}},
      {u"a.txt.fxen ", false, true, {}, {}},
      // Case-sensitive.
      {u"a.txt.FXEN", false, false, {}, {}},
      {u"a.txt.Fxen", false, false, {}, {}},
      // Inside the name it is no suffix, though the drop test sees it.
      {u"a.fxen.txt", false, true, {}, {}},
      {u"C:\\x.fxen\\a.txt", false, true, {}, {}},
  };
  for (const NamingCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.entry));
    EXPECT_EQ(CarriesEncryptedSuffix(c.entry), c.carriesSuffix);
    EXPECT_EQ(ContainsEncryptedMarker(c.entry), c.containsMarker);
    EXPECT_EQ(EncryptedName(c.entry), c.entry + u".fxen");
    if (c.carriesSuffix) {
      ASSERT_TRUE(c.plain && c.duplicate);
      EXPECT_EQ(PlainName(c.entry), *c.plain);
      EXPECT_EQ(DuplicateName(*c.plain), *c.duplicate);
      EXPECT_EQ(EncryptedName(PlainName(c.entry)), c.entry);
    }
  }
}

// On POSIX systems the folder part ends at the last "/", and "\\" and ":" are ordinary
// characters of a file name.
TEST(Naming, DuplicateNameWithPosixSeparators) {
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"/home/u/a.txt", u"/home/u/DECRYPT_a.txt"},
      {u"dir/a:b\\c.txt", u"dir/DECRYPT_a:b\\c.txt"},
      {u"a.txt", u"DECRYPT_a.txt"},
      {u"/a.txt", u"/DECRYPT_a.txt"},
  };
  for (const auto& [plain, duplicate] : cases) EXPECT_EQ(DuplicateName(plain, u"/"), duplicate);
}

}  // namespace
}  // namespace ferrox
