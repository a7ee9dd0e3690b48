/*
 * Turns a startup plan's path into the NUL-terminated record sent to the running instance, and
 * reads such a record back; sender and receiver share only UTF-16 units and the closing NUL.
 */
#include "app/handoff_record.h"

#include <cstring>

namespace ferrox {

std::optional<std::u16string> HandOffPath(const StartupPlan& plan) {
  if (plan.mode != StartupMode::kOpenWindow || !plan.entry || plan.entry->empty()) return std::nullopt;
  return plan.entry;
}

std::u16string HandOffRecordText(const std::u16string& path) {
  std::u16string text = path;
  text.push_back(u'\0');
  return text;
}

// For example, "ab" plus its NUL is three units, six bytes.
std::size_t HandOffRecordSize(const std::u16string& recordText) { return recordText.size() * sizeof(char16_t); }

std::optional<std::u16string> ParseHandOffRecord(const void* data, std::size_t size) {
  if (data == nullptr) return std::nullopt;
  const auto* bytes = static_cast<const unsigned char*>(data);
  // A size of 7 gives 3 units; the odd last byte is never read.
  const std::size_t units = size / sizeof(char16_t);
  std::u16string text;
  text.reserve(units);
  for (std::size_t i = 0; i < units; ++i) {
    // The sender's buffer need not be aligned for char16_t.
    char16_t unit;
    std::memcpy(&unit, bytes + i * sizeof(char16_t), sizeof unit);
    if (unit == u'\0') break;
    text.push_back(unit);
  }
  if (text.empty()) return std::nullopt;
  return text;
}

}  // namespace ferrox
