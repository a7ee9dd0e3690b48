#include "engine/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace ferrox {
namespace {

// Pairs that convert both ways: the code units of a password or a path are kept exactly,
// combining marks and surrogate pairs included.
TEST(Utf8, WellFormedTextConvertsBothWaysUnchanged) {
  const struct {
    std::u16string utf16;
    std::string utf8;
  } cases[] = {
      {u"", ""},
      {u"a/b.txt", "a/b.txt"},
      {u"отчёт", "\xD0\xBE\xD1\x82\xD1\x87\xD1\x91\xD1\x82"},
      {u"€", "\xE2\x82\xAC"},
      {u"🔑", "\xF0\x9F\x94\x91"},
      // "е" followed by a combining diaeresis stays two code units (no normalisation).
      {u"\x0435\x0308", "\xD0\xB5\xCC\x88"},
      {u"\x7F\x80\x7FF\x800\xFFFF", "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF"},
      {u"\xDBFF\xDFFF", "\xF4\x8F\xBF\xBF"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8);
    EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16);
  }
}

TEST(Utf8, RefusesWhatWouldNameAnotherFileOrGiveAnotherKey) {
  for (const std::u16string& bad : {std::u16string(u"a\xD83D"), std::u16string(u"\xDD11" u"b"),
                                   std::u16string(u"\xD83D" u"x"), std::u16string(u"a\0b", 3)}) {
    EXPECT_FALSE(Utf16ToUtf8(bad).has_value());
  }
  const std::string badBytes[] = {
      "\x80",                  // continuation without a lead
      "\xC3",                  // cut off
      "\xE2\x82",              // cut off
      "a\xC3(",                // lead followed by no continuation
      "\xC0\xAF",              // overlong "/"
      "\xE0\x80\xAF",          // overlong "/"
      "\xF0\x82\x82\xAC",      // overlong "€"
      "\xED\xA0\x80",          // an encoded surrogate
      "\xF4\x90\x80\x80",      // beyond U+10FFFF
      "\xF8\x88\x80\x80\x80",  // five-byte form
      "\xFF",
      std::string("a\0b", 3),
  };
  for (const std::string& bad : badBytes) EXPECT_FALSE(Utf8ToUtf16(bad).has_value()) << testing::PrintToString(bad);
}

}  // namespace
}  // namespace ferrox
