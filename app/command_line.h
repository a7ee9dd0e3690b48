#pragma once
// The command line as the program reads it. Blanks (any character up to U+0020) separate
// arguments; a stretch in double quotes may hold blanks and its quotes are dropped; an
// argument that comes out empty (a lone "" pair) is no argument. A backslash is an
// ordinary character, so "C:\" and a quoted path that ends in a backslash come through
// whole, unlike with CommandLineToArgvW.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ferrox {

// The arguments after the program's own name: the first word of the command line names
// the program, as Windows reads it, and is skipped whatever it holds.
std::vector<std::u16string> SplitArguments(std::u16string_view commandLine);

// What start-up looks at: the number of arguments after the program's name, and
// arguments 1 and 2 (the empty text when absent); the rest is ignored.
struct StartupArguments {
  std::size_t count = 0;
  std::u16string first;
  std::u16string second;

  bool operator==(const StartupArguments&) const = default;
};
StartupArguments TakeStartupArguments(const std::vector<std::u16string>& arguments);

inline constexpr std::u16string_view kSwitchRemove = u"/u";
inline constexpr std::u16string_view kSwitchCrypt = u"/c";
inline constexpr std::u16string_view kSwitchDecrypt = u"/d";

}  // namespace ferrox
