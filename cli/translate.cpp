/*
 * Sets the locale and binds the "fxen" gettext domain once at start. Each English text is then
 * translated where it is used, and its "{key}" fields are filled in. Without gettext, the English
 * texts are used as they are.
 */
#include "cli/translate.h"

#include <clocale>
#include <filesystem>

#include "build_config.h"
#include "cli/console.h"

#if FERROX_HAVE_GETTEXT
#include <libintl.h>
#endif

namespace ferrox::cli {
namespace {

constexpr char kTextDomain[] = "fxen";

}  // namespace

void UseMessageCatalogs() {
  std::setlocale(LC_ALL, "");
#if FERROX_HAVE_GETTEXT
  // Beside the program first (share/locale next to bin/, in the build tree or in an
  // unpacked archive), then where it was installed.
  std::string folder = FERROX_INSTALLED_LOCALE_DIR;
  // The catalogs beside the program win over the installed folder only when that folder exists.
  if (const std::string program = ProgramFolder(); !program.empty()) {
    const std::filesystem::path beside = std::filesystem::path(program).parent_path() / "share" / "locale";
    std::error_code ignored;
    if (std::filesystem::is_directory(beside, ignored)) folder = beside.string();
  }
  bindtextdomain(kTextDomain, folder.c_str());
  // Translations come back in UTF-8 whatever the locale's character set, so they join the UTF-8
  // paths as they are.
  bind_textdomain_codeset(kTextDomain, "UTF-8");
#endif
}

const char* Translate(const char* english) {
#if FERROX_HAVE_GETTEXT
  return dgettext(kTextDomain, english);
#else
  return english;
#endif
}

std::string Fill(std::string_view text, std::initializer_list<Field> fields) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    bool replaced = false;
    if (text[i] == '{') {
      for (const Field& field : fields) {
        // A key counts only with its closing brace; "{name}" with no such field, or a lone "{", is
        // copied as it is. Example: "{file}: x" with file "a.txt" gives "a.txt: x".
        if (text.substr(i + 1, field.key.size()) == field.key && text.substr(i + 1 + field.key.size(), 1) == "}") {
          out += field.value;
          // Skips the key and both braces. The value itself is not searched again, so braces in a
          // path stay as they are.
          i += field.key.size() + 2;
          replaced = true;
          break;
        }
      }
    }
    if (!replaced) out += text[i++];
  }
  return out;
}

}  // namespace ferrox::cli
