#include "app/command_line.h"

namespace ferrox {
namespace {

bool IsBlank(char16_t c) { return c <= u' '; }

// Reads one word starting at `pos` (on a non-blank): quotes toggle whether blanks belong
// to the word and are themselves dropped. Leaves `pos` after the word.
std::u16string ReadWord(std::u16string_view text, std::size_t& pos) {
  std::u16string word;
  bool quoted = false;
  for (; pos < text.size(); ++pos) {
    const char16_t c = text[pos];
    if (c == u'"') {
      quoted = !quoted;
    } else if (!quoted && IsBlank(c)) {
      break;
    } else {
      word.push_back(c);
    }
  }
  return word;
}

void SkipBlanks(std::u16string_view text, std::size_t& pos) {
  while (pos < text.size() && IsBlank(text[pos])) ++pos;
}

}  // namespace

std::vector<std::u16string> SplitArguments(std::u16string_view commandLine) {
  std::vector<std::u16string> arguments;
  std::size_t pos = 0;
  SkipBlanks(commandLine, pos);
  if (pos < commandLine.size()) ReadWord(commandLine, pos);  // the program's name
  for (;;) {
    SkipBlanks(commandLine, pos);
    if (pos >= commandLine.size()) break;
    std::u16string word = ReadWord(commandLine, pos);
    if (!word.empty()) arguments.push_back(std::move(word));
  }
  return arguments;
}

StartupArguments TakeStartupArguments(const std::vector<std::u16string>& arguments) {
  StartupArguments taken;
  taken.count = arguments.size();
  if (arguments.size() > 0) taken.first = arguments[0];
  if (arguments.size() > 1) taken.second = arguments[1];
  return taken;
}

}  // namespace ferrox
