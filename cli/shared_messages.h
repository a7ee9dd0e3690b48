#pragma once
// The engine and the actions speak in the desktop program's fixed Russian texts, each
// followed by a path or a byte position. The console tool says the same thing in its
// own words (English, or the locale's language): which file, what failed, and the
// system's reason.
#include <string>
#include <string_view>

namespace ferrox::cli {

struct MessageFacts {
  std::u16string entry;                 // the file being worked on
  std::u16string_view folderSeparators; // for the duplicate name
  int systemError = 0;                  // the reason of the last failed call; 0 for none
};

// One line without its newline. A text the tool does not know is passed on as it is.
std::string ConsoleTextOf(const std::u16string& shared, const MessageFacts& facts);

// A path for a message: UTF-8, or a marked stand-in when it is not well-formed text.
std::string PathText(const std::u16string& path);

}  // namespace ferrox::cli
