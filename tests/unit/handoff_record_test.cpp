#include "app/handoff_record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"

namespace ferrox {
namespace {

std::optional<std::u16string> PathHandedOver(std::u16string_view commandLine) {
  return HandOffPath(PlanStartup(TakeStartupArguments(SplitArguments(commandLine))));
}

TEST(HandOffPath, IsThePathTheInstanceWouldListItself) {
  EXPECT_EQ(PathHandedOver(u"ferrox.exe /c \"C:\\My Files\\a.txt\""), u"C:\\My Files\\a.txt");
  EXPECT_EQ(PathHandedOver(u"ferrox.exe /d C:\\a.txt.fxen"), u"C:\\a.txt.fxen");
  EXPECT_EQ(PathHandedOver(u"ferrox.exe C:\\a.txt C:\\b.txt"), u"C:\\a.txt");
  EXPECT_EQ(PathHandedOver(u"ferrox.exe C:\\a.txt.fxen"), u"C:\\a.txt.fxen");
  // Those that would install, remove or stop hand nothing over and run their own mode;
  // so does "/c" alone, whose empty entry the running window would refuse.
  EXPECT_EQ(PathHandedOver(u"ferrox.exe /c"), std::nullopt);
  EXPECT_EQ(PathHandedOver(u"ferrox.exe"), std::nullopt);
  EXPECT_EQ(PathHandedOver(u"ferrox.exe /u"), std::nullopt);
  EXPECT_EQ(PathHandedOver(u"ferrox.exe /u C:\\a.txt"), std::nullopt);
  EXPECT_EQ(PathHandedOver(u"ferrox.exe /d C:\\a.txt"), std::nullopt);
  EXPECT_EQ(PathHandedOver(u"ferrox.exe /d"), std::nullopt);
}

// The received bytes in a heap block of exactly `size` bytes, so that a read past it
// is caught by the address sanitizer; `offset` misaligns the data for char16_t.
std::optional<std::u16string> ParseExact(const std::vector<unsigned char>& bytes, std::size_t offset = 0) {
  auto block = std::make_unique<unsigned char[]>(bytes.size() + offset);
  if (!bytes.empty()) std::memcpy(block.get() + offset, bytes.data(), bytes.size());
  return ParseHandOffRecord(block.get() + offset, bytes.size());
}

std::vector<unsigned char> Bytes(const std::u16string& units) {
  std::vector<unsigned char> bytes;
  for (char16_t u : units) {
    bytes.push_back(static_cast<unsigned char>(u & 0xFF));
    bytes.push_back(static_cast<unsigned char>(u >> 8));
  }
  return bytes;
}

TEST(HandOffRecord, CarriesThePathAndItsNulAndParsesBack) {
  for (const std::u16string path : {u"C:\\My Files\\отчёт.txt", u"x", u"\\\\server\\share\\x.fxen"}) {
    const std::u16string text = HandOffRecordText(path);
    EXPECT_EQ(HandOffRecordSize(text), 2 * (path.size() + 1));
    EXPECT_EQ(text.back(), u'\0');
    EXPECT_EQ(ParseExact(Bytes(text)), path);
  }
}

TEST(HandOffRecord, ParsingNeverReadsPastTheRecord) {
  // Up to the first NUL.
  EXPECT_EQ(ParseExact(Bytes(std::u16string(u"ab\0cd\0", 6))), u"ab");
  // No NUL within the record: all its whole code units.
  EXPECT_EQ(ParseExact(Bytes(u"C:\\файл")), u"C:\\файл");
  // An odd last byte is ignored, also when it is the only byte.
  std::vector<unsigned char> odd = Bytes(u"abc");
  odd.push_back('d');
  EXPECT_EQ(ParseExact(odd), u"abc");
  // Data at an odd address.
  EXPECT_EQ(ParseExact(Bytes(HandOffRecordText(u"путь")), 1), u"путь");
}

TEST(HandOffRecord, AnEmptyRecordNamesNoPathAndIsRefused) {
  EXPECT_EQ(ParseExact(Bytes(HandOffRecordText(u""))), std::nullopt);           // a lone NUL
  EXPECT_EQ(ParseExact(Bytes(std::u16string(u"\0C:\\a.txt", 9))), std::nullopt);  // a leading NUL
  EXPECT_EQ(ParseExact({}), std::nullopt);                                      // cbData 0
  EXPECT_EQ(ParseExact({'x'}), std::nullopt);                                   // no whole code unit
  EXPECT_EQ(ParseHandOffRecord(nullptr, 0), std::nullopt);
  EXPECT_EQ(ParseHandOffRecord(nullptr, 16), std::nullopt);
}

}  // namespace
}  // namespace ferrox
