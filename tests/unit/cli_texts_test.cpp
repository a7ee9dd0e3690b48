// The console tool's own texts: the progress line and the wording of the shared messages.
#include <gtest/gtest.h>

#include <string>

#include "actions/action_messages.h"
#include "cli/progress_line.h"
#include "cli/shared_messages.h"
#include "cli/translate.h"
#include "engine/journal_messages.h"
#include "engine/messages.h"

namespace ferrox::cli {
namespace {

TEST(ProgressLineText, PercentSpeedTimeLeftAndCutName) {
  // Each case gives name, bytes done, bytes total, elapsed seconds and width. As worked in one
  // row, 1e9 of 4e12 bytes in 10 s gives 100.0 MB/s, and 3.999e12 bytes left at that rate is 39990
  // s, shown as 11:06:30, while 0.025% shows as 0%.
  const struct {
    std::string name;
    std::uint64_t done, total;
    double seconds;
    std::size_t width;
    std::string line;
  } cases[] = {
      {"a.txt", 0, 1000, 0.0, 79, "a.txt    0%"},
      // Speed and time left only once they mean something.
      {"a.txt", 500, 1000, 0.1, 79, "a.txt   50%"},
      {"big.bin", 250'000'000, 1'000'000'000, 0.5, 79, "big.bin   25%  500.0 MB/s  0:02 left"},
      {"big.bin", 1'000'000'000, 4'000'000'000'000, 10.0, 79, "big.bin    0%  100.0 MB/s  11:06:30 left"},
      {"done", 1000, 1000, 2.0, 79, "done  100%  0.0 MB/s  0:00 left"},
      {"empty", 0, 0, 0.0, 79, "empty  100%"},
      // A long name keeps its end; a cut never splits a UTF-8 character.
      {"abcdefghijklmnopqrstuvwxyz", 0, 10, 0.0, 20, "...pqrstuvwxyz    0%"},
      {"ааааа.txt", 0, 10, 0.0, 16, "...а.txt    0%"},
  };
  for (const auto& c : cases) {
    // The case's name labels a failure.
    EXPECT_EQ(FormatProgressLine(c.name, c.done, c.total, c.seconds, c.width), c.line) << c.name;
  }
}

TEST(SharedMessages, SaidInTheToolsOwnWordsWithFileAndReason) {
  // The entry path is passed to ConsoleTextOf and also appended to several message constants.
  const std::u16string entry = u"/d/отчёт.txt.fxen";
  const struct {
    std::u16string shared;
    int error;
    std::string line;
  } cases[] = {
      {std::u16string(messages::kOpenFailed) + entry, 2, "/d/отчёт.txt.fxen: cannot open: No such file or directory"},
      {std::u16string(messages::kDecryptReadFailed) + u"48", 5,
       "/d/отчёт.txt.fxen: cannot read the block ending at byte 48: Input/output error"},
      {std::u16string(messages::kEncryptWriteFailed) + u"16", 28,
       "/d/отчёт.txt.fxen: cannot write the block ending at byte 16: No space left on device"},
      {std::u16string(messages::kCloseFailed) + u"0", 0, "/d/отчёт.txt.fxen: cannot close the file after byte 0"},
      {std::u16string(messages::kTooShortToDecrypt) + entry, 0,
       "/d/отчёт.txt.fxen: shorter than 16 bytes, cannot be decrypted"},
      // A taken name found before any byte changed, and a rename refused later.
      {messages::kDecryptedRenameFailed, 0, "/d/отчёт.txt.fxen: left as it was, because /d/отчёт.txt already exists"},
      {messages::kDuplicateRenameFailed, 0,
       "/d/отчёт.txt.fxen: left as it was, because /d/DECRYPT_отчёт.txt already exists"},
      {messages::kEncryptedRenameFailed, 13, "/d/отчёт.txt.fxen: cannot rename to /d/отчёт.txt.fxen.fxen: Permission denied"},
      {std::u16string(messages::kLeftAsItWas) + entry, 0, "/d/отчёт.txt.fxen: left as it was"},
      // The undo failed too: which bytes may still be changed.
      {messages::kNotRestored + entry + messages::kDecryptedFrom + u"32" + messages::kRangeTo + u"1048576" +
           messages::kRestAsItWas + messages::kKeepFileAndPassword,
       0,
       "/d/отчёт.txt.fxen: could not be put back as it was: bytes 32 to 1048576 may still be decrypted, the rest is "
       "as it was; do not change the file and keep the password, without which it cannot be restored"},
      {messages::kNotRestored + entry + messages::kEncryptedWhole + messages::kKeepFileAndPassword, 0,
       "/d/отчёт.txt.fxen: could not be put back as it was: the whole file is still encrypted; do not change it "
       "and keep the password, without which it cannot be restored"},
      {std::u16string(messages::kJournalWrongPassword) + entry, 0,
       "/d/отчёт.txt.fxen: not the password the interrupted work began with; the file was not changed"},
      {std::u16string(messages::kJournalWriteFailed) + u"4096", 28,
       "/d/отчёт.txt.fxen: cannot write the journal at byte 4096: No space left on device"},
      // Texts the tool does not know pass unchanged.
      {u"Что-то новое", 0, "Что-то новое"},
      {std::u16string(messages::kEncryptedRenameFailed) + u"x", 0,
       "Ошибка переименования шифрованного файлаx"},
  };
  for (const auto& c : cases) {
    // The rename rows append no path: the other names in their lines are built from the entry
    // passed here. An error code of 0 adds no system reason.
    EXPECT_EQ(ConsoleTextOf(c.shared, {entry, u"/", c.error}), c.line);
  }
}

TEST(Fill, ReplacesKnownFieldsOnly) {
  // Repeated known fields are all replaced. An unknown field and a lone brace stay as written, and
  // an empty template gives an empty result.
  EXPECT_EQ(Fill("{file}: {name} {file} {other} {", {{"file", "a"}, {"name", "b"}}), "a: b a {other} {");
  EXPECT_EQ(Fill("", {{"file", "a"}}), "");
}

}  // namespace
}  // namespace ferrox::cli
