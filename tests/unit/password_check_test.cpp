// The check against a mistyped password in Decrypt and Open: the signatures of the
// listed types against the starts of real files, the question, and what Yes and No do.
#include "actions/password_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "actions/batch_actions.h"
#include "actions/file_signatures.h"
#include "engine/key_state.h"
#include "tests/support/fake_action_platform.h"
#include "tests/support/fake_action_window.h"
#include "tests/support/fake_file_access.h"
#include "tests/support/fake_journal_store.h"

namespace ferrox {
namespace {

using test::ActionEvent;
using test::FileCall;
using Kind = ActionEvent::Kind;
using Bytes = std::vector<std::uint8_t>;
using namespace std::string_view_literals;

// kWrong differs from kRight only in its last code unit, so the check has to catch a near miss as
// well as an unrelated password.
constexpr char16_t kRight[] = u"верный пароль";
constexpr char16_t kWrong[] = u"верный пароли";

// The first bytes of a real file of the type, then filler to 40 bytes.
Bytes FileStart(std::string_view head) {
  // Copies the head bytes, then appends letters cycling from 'A' (0x41 + i % 26) until there are
  // 40 bytes; a head of 40 or more bytes is returned unchanged. 40 bytes make two full 16-byte
  // blocks and an 8-byte remainder.
  Bytes bytes(head.begin(), head.end());
  for (std::uint8_t i = 0; bytes.size() < 40; ++i) bytes.push_back(static_cast<std::uint8_t>(0x41 + i % 26));
  return bytes;
}

// The key is prepared from the password and expanded before any block is enciphered. Since
// EncryptBlock takes only the data, the key lives in state these calls share. Only whole 16-byte
// blocks are enciphered in place: for 40 bytes, offsets 0 and 16 change and the last 8 bytes stay
// as they were.
Bytes Enciphered(Bytes bytes, const std::u16string& password) {
  PrepareKey(password);
  ExpandKey();
  for (std::size_t offset = 0; offset + 16 <= bytes.size(); offset += 16) EncryptBlock(bytes.data() + offset);
  return bytes;
}

// Builds the exact prompt the action must show: fixed wording with the extension after the dot,
// then a newline and the list entry it concerns.
std::u16string Question(std::u16string_view extension, const std::u16string& entry) {
  return u"Начало расшифрованного файла не похоже на файл ." + std::u16string(extension) +
         u"; возможно, пароль неверен. Всё равно расшифровать?\n" + entry;
}

// Members are initialized in declaration order. The platform refers to files and window.log, and
// the context to window, platform and files, so these must stay declared after what they use. The
// window starts with no entries and holds the password the user is taken to have typed.
struct Bench {
  explicit Bench(const std::u16string& password) : window({}, password) {}
  test::FakeFileAccess files;
  test::FakeActionWindow window;
  test::FakeActionPlatform platform{files, window.log};
  ActionContext context{window, platform, files};

  // An encrypted file in the list: `plain` encrypted with `password`.
  std::u16string Add(const std::u16string& plainName, const Bytes& plain, const std::u16string& password) {
    // The list gets the suffixed name holding the ciphertext. The password that encrypts it may
    // differ from the bench's own, which is how a mistyped password is staged.
    const std::u16string entry = plainName + u".fxen";
    files.Add(entry, Enciphered(plain, password));
    window.entries.push_back(entry);
    return entry;
  }
  std::size_t Writes() const { return files.CountCalls(FileCall::Kind::kWrite); }
};

// One listed type: a file name carrying its extension, and the real leading bytes of such a file.
struct TypeCase {
  std::u16string name;
  std::string_view head;
};

// Starts of real files, written down from the files themselves rather than from the
// table, so that a wrong byte in the table shows.
const TypeCase kTypes[] = {
    {u"report.pdf", "%PDF-1.7\n%\xE2\xE3\xCF\xD3"sv},
    {u"archive.zip", "PK\x03\x04\x14\x00\x00\x00\x08\x00"sv},
    {u"empty.zip", "PK\x05\x06\x00\x00\x00\x00"sv},
    {u"letter.docx", "PK\x03\x04\x14\x00\x06\x00\x08\x00\x00\x00!\x00"sv},
    {u"sheet.XLSX", "PK\x03\x04\x14\x00\x06\x00"sv},
    {u"slides.pptx", "PK\x03\x04\x14\x00\x06\x00"sv},
    {u"text.odt", "PK\x03\x04\x14\x00\x00\x08\x00\x00"sv},
    {u"table.ods", "PK\x03\x04\x14\x00\x00\x08\x00\x00"sv},
    {u"show.odp", "PK\x03\x04\x14\x00\x00\x08\x00\x00"sv},
    {u"book.epub", "PK\x03\x04\x0A\x00\x00\x00\x00\x00"sv},
    {u"app.jar", "PK\x03\x04\x14\x00\x08\x08\x08\x00"sv},
    {u"app.apk", "PK\x03\x04\x14\x00\x08\x08\x08\x00"sv},
    {u"image.png", "\x89PNG\r\n\x1A\n\x00\x00\x00\x0DIHDR"sv},
    {u"photo.jpg", "\xFF\xD8\xFF\xE0\x00\x10JFIF"sv},
    {u"Photo.JPEG", "\xFF\xD8\xFF\xE1\x1C\x45" "Exif"sv},
    {u"old.gif", "GIF87a\x40\x01"sv},
    {u"anim.gif", "GIF89a\x10\x00"sv},
    {u"pack.7z", "7z\xBC\xAF\x27\x1C\x00\x04"sv},
    {u"old.rar", "Rar!\x1A\x07\x00\xCF\x90"sv},
    {u"new.rar", "Rar!\x1A\x07\x01\x00"sv},
    {u"log.gz", "\x1F\x8B\x08\x00\x00\x00\x00\x00"sv},
    {u"src.tgz", "\x1F\x8B\x08\x00\x00\x00\x00\x00"sv},
    {u"old.doc", "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"sv},
    {u"old.xls", "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"sv},
    {u"old.ppt", "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"sv},
    {u"setup.msi", "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"sv},
    {u"tool.exe", "MZ\x90\x00\x03\x00\x00\x00"sv},
    {u"lib.DLL", "MZ\x90\x00\x03\x00\x00\x00"sv},
    {u"film.mp4", "\x00\x00\x00\x20" "ftypisom\x00\x00\x02\x00"sv},
    {u"song.m4a", "\x00\x00\x00\x1C" "ftypM4A "sv},
    {u"clip.mov", "\x00\x00\x00\x14" "ftypqt  "sv},
    {u"old.mov", "\x00\x00\x00\x08" "wide\x00\x12\x34\x56mdat"sv},
    {u"movie.mkv", "\x1A\x45\xDF\xA3\x9F\x42\x86\x81\x01"sv},
    {u"clip.webm", "\x1A\x45\xDF\xA3\x9F\x42\x86\x81\x01"sv},
    {u"sound.wav", "RIFF\x24\x08\x00\x00WAVEfmt "sv},
    {u"long.wav", "RF64\xFF\xFF\xFF\xFFWAVEds64"sv},
    {u"video.avi", "RIFF\x00\x10\x00\x00" "AVI LIST"sv},
    {u"pic.webp", "RIFF\x1A\x00\x00\x00WEBPVP8 "sv},
    {u"track.flac", "fLaC\x00\x00\x00\x22"sv},
    {u"tagged.flac", "ID3\x04\x00\x00\x00\x00\x01\x00"sv},
    {u"voice.ogg", "OggS\x00\x02\x00\x00"sv},
    {u"voice.oga", "OggS\x00\x02\x00\x00"sv},
    {u"video.ogv", "OggS\x00\x02\x00\x00"sv},
    {u"voice.opus", "OggS\x00\x02\x00\x00"sv},
    {u"data.sqlite", "SQLite format 3\x00"sv},
    {u"data.sqlite3", "SQLite format 3\x00"sv},
    {u"pic.bmp", "BM\x36\x00\x0C\x00\x00\x00"sv},
    {u"scan.tif", "II*\x00\x08\x00\x00\x00"sv},
    {u"scan.tiff", "MM\x00*\x00\x00\x00\x08"sv},
    {u"big.tif", "II+\x00\x08\x00\x00\x00"sv},
    {u"art.psd", "8BPS\x00\x01\x00\x00"sv},
    {u"art.psb", "8BPS\x00\x02\x00\x00"sv},
};

// For each type, the right password must decrypt with no question and restore the plain bytes
// under the unsuffixed name. A wrong one must raise exactly one question, answered No, and leave
// the encrypted file as it was.
TEST(PasswordCheck, EveryListedTypePassesTheRightPasswordAndCatchesAWrongOne) {
  for (const TypeCase& type : kTypes) {
    SCOPED_TRACE(std::string(type.name.begin(), type.name.end()));
    const Bytes plain = FileStart(type.head);
    // Without a signature for the name, the wrong-password half would have nothing to check
    // against.
    ASSERT_NE(SignatureForName(type.name), nullptr);

    Bench right(kRight);
    right.Add(u"C:\\in\\" + type.name, plain, kRight);
    ButtonDecryptClick(right.context);
    EXPECT_EQ(test::CountOf(right.window.log, Kind::kQuestion), 0u);
    ASSERT_TRUE(right.platform.HasFile(u"C:\\in\\" + type.name));
    EXPECT_EQ(right.platform.Bytes(u"C:\\in\\" + type.name), plain);

    Bench wrong(kWrong);
    // The file is encrypted with kRight, but this bench decrypts with kWrong.
    const std::u16string entry = wrong.Add(u"C:\\in\\" + type.name, plain, kRight);
    // The ciphertext is copied before the action so it can be compared afterwards.
    const Bytes encrypted = wrong.files.File(entry).bytes;
    ButtonDecryptClick(wrong.context);
    const std::u16string extension(LastExtension(type.name));
    // The logged answer is No because answerYes is left unset here.
    EXPECT_EQ(test::Only(wrong.window.log, {Kind::kQuestion}),
              test::ActionLog{ActionEvent::Question(Question(extension, entry), false)});
    // One block read, nothing written, nothing renamed.
    EXPECT_EQ(wrong.files.CountCalls(FileCall::Kind::kRead), 1u);
    EXPECT_EQ(wrong.Writes(), 0u);
    ASSERT_TRUE(wrong.platform.HasFile(entry));
    EXPECT_EQ(wrong.files.File(entry).bytes, encrypted);
    // A refused file does not advance the batch position, and the window is closed last.
    EXPECT_EQ(wrong.window.batchPosition, 0u);
    EXPECT_EQ(wrong.window.log.back(), ActionEvent::Close());
  }
}

// The extensions are folded to lower case by adding 32 to 'A'..'Z' (for example "XLSX" becomes
// "xlsx"). Every extension of every known signature must then appear among the cases above.
TEST(PasswordCheck, EveryExtensionOfTheTableHasACaseAbove) {
  std::set<std::u16string> tested;
  for (const TypeCase& type : kTypes) {
    std::u16string extension(LastExtension(type.name));
    for (char16_t& c : extension) c = c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
    tested.insert(extension);
  }
  for (const FileSignature& signature : KnownFileSignatures()) {
    for (std::u16string_view extension : signature.extensions) {
      EXPECT_EQ(tested.count(std::u16string(extension)), 1u) << std::string(extension.begin(), extension.end());
    }
  }
}

// A leading dot still yields an extension (".pdf" gives "pdf"), and a trailing dot yields none. An
// extension in the folder part does not count. Lookup folds case, so "PDF" is listed, and "tar.gz"
// is taken by its last extension "gz".
TEST(PasswordCheck, TheTypeIsTheLastExtensionOfTheFilePart) {
  struct Case {
    std::u16string name;
    std::u16string extension;
    bool listed;
  };
  const Case cases[] = {
      {u"C:\\Docs\\report.PDF", u"PDF", true},
      {u"C:\\Docs\\backup.tar.gz", u"gz", true},
      {u"C:\\Docs\\report.pdf.txt", u"txt", false},
      {u"C:\\Docs.pdf\\report", u"", false},
      {u"C:\\Docs\\x.pdf/report", u"", false},
      {u"C:report.pdf", u"pdf", true},
      {u"C:\\Docs\\report.", u"", false},
      {u"C:\\Docs\\.pdf", u"pdf", true},
      {u"C:\\Docs\\report.pdff", u"pdff", false},
      {u"C:\\Docs\\report.df", u"df", false},
      // Only Latin letters are folded: a Cyrillic "р" is no "p".
      {u"C:\\Docs\\report.рdf", u"рdf", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LastExtension(c.name), c.extension);
    EXPECT_EQ(SignatureForName(c.name) != nullptr, c.listed);
  }
}

// The type is listed but the content lacks its signature, so the right password still raises the
// question. Yes then decrypts anyway, counts the file in the batch and shows no message.
TEST(PasswordCheck, AListedTypeWithoutItsSignatureDecryptsAfterYes) {
  // A text file that someone named .pdf, with the right password.
  Bench bench(kRight);
  const Bytes plain = FileStart("Plain notes, not a PDF");
  const std::u16string entry = bench.Add(u"C:\\in\\notes.pdf", plain, kRight);
  bench.window.answerYes = true;
  ButtonDecryptClick(bench.context);
  EXPECT_EQ(test::Only(bench.window.log, {Kind::kQuestion}),
            test::ActionLog{ActionEvent::Question(Question(u"pdf", entry), true)});
  ASSERT_TRUE(bench.platform.HasFile(u"C:\\in\\notes.pdf"));
  EXPECT_EQ(bench.platform.Bytes(u"C:\\in\\notes.pdf"), plain);
  EXPECT_EQ(bench.window.batchPosition, 1u);
  EXPECT_TRUE(bench.window.Messages().empty());
}

// Open over three files: the first two were encrypted with another password, so each gets a
// question, is answered No and is skipped. The third is decrypted, moved to its plain name and
// opened by the shell. Only that one advances the batch position, to 1.
TEST(PasswordCheck, OpenAfterNoOpensNothingAndGoesOn) {
  Bench bench(kRight);
  const Bytes pdf = FileStart("%PDF-1.4\n");
  const std::u16string first = bench.Add(u"C:\\in\\a.pdf", pdf, u"другой");
  const std::u16string second = bench.Add(u"C:\\in\\b.png", FileStart("\x89PNG\r\n\x1A\n"), u"другой");
  const std::u16string third = bench.Add(u"C:\\in\\c.pdf", pdf, kRight);
  const Bytes firstEncrypted = bench.files.File(first).bytes;
  ButtonOpenClick(bench.context);

  EXPECT_EQ(test::Only(bench.window.log, {Kind::kQuestion, Kind::kMove, Kind::kShellOpen}),
            (test::ActionLog{ActionEvent::Question(Question(u"pdf", first), false),
                             ActionEvent::Question(Question(u"png", second), false),
                             ActionEvent::Move(third, u"C:\\in\\c.pdf", true), ActionEvent::ShellOpen(u"C:\\in\\c.pdf")}));
  // The refused first file keeps its exact ciphertext.
  EXPECT_EQ(bench.files.File(first).bytes, firstEncrypted);
  EXPECT_EQ(bench.platform.Bytes(u"C:\\in\\c.pdf"), pdf);
  EXPECT_EQ(bench.window.batchPosition, 1u);
  EXPECT_TRUE(bench.window.Messages().empty());
  // Nothing but the third file was written.
  for (const FileCall& call : bench.files.Calls()) EXPECT_TRUE(call.kind != FileCall::Kind::kWrite || call.path == third);
}

// The entry's first block is plain and a journal sits beside it, so the journal decides what to do
// and no question is asked.
TEST(PasswordCheck, WorkAnEarlierRunBeganIsLeftToItsJournal) {
  // An interrupted decryption: the first block is plain already, so decrypting it again
  // would give noise; the journal, not the signature, decides.
  Bench bench(kRight);
  // The journal store is put into the context so the action can find the journal beside the entry.
  test::FakeJournalStore journals{bench.files};
  bench.context.journals = &journals;
  const std::u16string entry = u"C:\\in\\a.pdf.fxen";
  // The bytes are added as they are, not enciphered, so the block the check would read is already
  // plain.
  bench.files.Add(entry, FileStart("%PDF-1.4\n"));
  bench.files.Add(test::FakeJournalStore::BesidePath(entry), Bytes(300, 0xAB));
  bench.window.entries.push_back(entry);
  ButtonDecryptClick(bench.context);
  EXPECT_EQ(test::CountOf(bench.window.log, Kind::kQuestion), 0u);
}

TEST(PasswordCheck, NoQuestionWhereTheCheckHasNothingToGoOn) {
  // A type without a signature, whatever the password.
  Bench unlisted(kWrong);
  // A .txt name has no signature, so even the wrong password decrypts without a question and the
  // plain name is written.
  unlisted.Add(u"C:\\in\\a.txt", FileStart("text"), kRight);
  ButtonDecryptClick(unlisted.context);
  EXPECT_EQ(test::CountOf(unlisted.window.log, Kind::kQuestion), 0u);
  EXPECT_TRUE(unlisted.platform.HasFile(u"C:\\in\\a.txt"));

  // A first block that cannot be read: the transform meets it and reports it.
  Bench unreadable(kWrong);
  const std::u16string entry = unreadable.Add(u"C:\\in\\a.pdf", FileStart("%PDF-"), kRight);
  // Reading block 0 fails. The action reports it with a message instead of asking, and every
  // handle it opened is closed again.
  unreadable.files.File(entry).badReadBlocks = {0};
  ButtonDecryptClick(unreadable.context);
  EXPECT_EQ(test::CountOf(unreadable.window.log, Kind::kQuestion), 0u);
  EXPECT_FALSE(unreadable.window.Messages().empty());
  EXPECT_EQ(unreadable.files.OpenHandles(), 0);
}

}  // namespace
}  // namespace ferrox
