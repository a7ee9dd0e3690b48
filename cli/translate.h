#pragma once
// The console tool's texts are English; a message catalog (gettext) gives them in the
// language the locale asks for, Russian among them.
#include <initializer_list>
#include <string>
#include <string_view>

namespace ferrox::cli {

// Takes the locale from the environment and finds the catalogs beside the program or
// where they were installed.
void UseMessageCatalogs();

const char* Translate(const char* english);

// Marks a text for the catalogs where it is written; it is translated where it is used.
#define N_(text) text

// The text with each "{key}" replaced by its value.
struct Field {
  std::string_view key;
  std::string_view value;
};
std::string Fill(std::string_view text, std::initializer_list<Field> fields);

}  // namespace ferrox::cli
