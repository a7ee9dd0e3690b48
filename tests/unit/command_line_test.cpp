#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ferrox {
namespace {

struct SplitCase {
  std::u16string commandLine;
  std::vector<std::u16string> arguments;
};

TEST(SplitArguments, FollowsTheBlankAndQuoteRules) {
  const SplitCase cases[] = {
      {u"", {}},
      {u"ferrox.exe", {}},
      {u"   ferrox.exe   /u   ", {u"/u"}},
      {u"\"C:\\Program Files\\Ferrox\\ferrox.exe\" /c \"C:\\My Files\\отчёт.txt\"",
       {u"/c", u"C:\\My Files\\отчёт.txt"}},
      // Backslashes are ordinary: neither a trailing one nor one before a quote escapes.
      {u"ferrox.exe C:\\", {u"C:\\"}},
      {u"ferrox.exe \"C:\\dir\\\"", {u"C:\\dir\\"}},
      {u"ferrox.exe \"C:\\dir\\\" /c", {u"C:\\dir\\", u"/c"}},
      {u"ferrox.exe a\\\"b c\"", {u"a\\b c"}},
      {u"ferrox.exe \\\\server\\share\\f.txt", {u"\\\\server\\share\\f.txt"}},
      // A lone pair of quotes is no argument; quotes inside a word are dropped.
      {u"ferrox.exe \"\"", {}},
      {u"ferrox.exe \"\" \"\"\"\" x", {u"x"}},
      {u"ferrox.exe a\"\"b", {u"ab"}},
      {u"ferrox.exe \"a b\"c \"d\"", {u"a bc", u"d"}},
      {u"ferrox.exe \" \"", {u" "}},
      {u"ferrox.exe \"unclosed x", {u"unclosed x"}},
      // Every character up to U+0020 separates; others, the no-break space too, do not.
      {u"ferrox.exe\ta\r\nb\x01" u"c\x1f" u"d e", {u"a", u"b", u"c", u"d", u"e"}},
      {u"ferrox.exe a\u00a0b", {u"a\u00a0b"}},
      // The first word names the program, quoted blanks and all, whatever follows it.
      {u"\"C:\\a b\\ferrox.exe\"x y", {u"y"}},
      {u"\"\" /c x", {u"/c", u"x"}},
  };
  for (const SplitCase& c : cases) EXPECT_EQ(SplitArguments(c.commandLine), c.arguments) << testing::PrintToString(c.commandLine);
}

TEST(TakeStartupArguments, KeepsTheCountAndOnlyArgumentsOneAndTwo) {
  EXPECT_EQ(TakeStartupArguments({}), (StartupArguments{0, u"", u""}));
  EXPECT_EQ(TakeStartupArguments({u"/c"}), (StartupArguments{1, u"/c", u""}));
  EXPECT_EQ(TakeStartupArguments({u"/c", u"a", u"b", u"c"}), (StartupArguments{4, u"/c", u"a"}));
}

}  // namespace
}  // namespace ferrox
