// fxen from the outside: each case runs the real program in a folder of its own and checks
// its exit status, what it said and the files left behind. Expected ciphertexts are built
// here with the engine's single-block cipher, so the format itself is checked, not only
// that a round trip gives the original back.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <iterator>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "engine/default_password.h"
#include "engine/journaled_transform.h"
#include "engine/key_state.h"
#include "engine/rc6.h"
#include "engine/utf8.h"
#include "platform/posix/file_access_posix.h"
#include "platform/posix/journal_store_posix.h"
#include "tests/cli/run_fxen.h"

namespace ferrox::test {
namespace {

namespace fs = std::filesystem;

// Deterministic filler: the seed is spread by a multiply plus one, then each byte takes the low 8
// bits of the state after three shift-xor steps. Equal size and seed always give equal bytes, so a
// case can build the same content twice, as with Bytes(1000, 9).
std::string Bytes(std::size_t size, std::uint32_t seed) {
  std::string bytes(size, '\0');
  std::uint32_t x = seed * 2654435761u + 1;
  for (char& b : bytes) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = static_cast<char>(x);
  }
  return bytes;
}

// Builds the expected .fxen content without fxen: every whole block is encrypted in place under
// the password and a shorter tail stays plain. For kA that means the 62 blocks counted on kA are
// encrypted and the last 8 bytes are copied unchanged.
std::string Enc(std::string bytes, const std::u16string& password) {
  // The key is prepared and expanded on every call, because RoundKeys is shared and the previous
  // call may have used another password, such as u"right" before kPw.
  PrepareKey(password);
  ExpandKey();
  for (std::size_t k = 0; k + kBlockSize <= bytes.size(); k += kBlockSize) {
    auto* block = reinterpret_cast<std::uint8_t*>(bytes.data() + k);
    Rc6EncryptBlock(RoundKeys, block);
  }
  return bytes;
}

// Reverses Enc with the same walk over whole blocks, leaving the tail untouched. The --force case
// uses it to predict what decrypting under the wrong password yields.
std::string Dec(std::string bytes, const std::u16string& password) {
  PrepareKey(password);
  ExpandKey();
  for (std::size_t k = 0; k + kBlockSize <= bytes.size(); k += kBlockSize) {
    Rc6DecryptBlock(RoundKeys, reinterpret_cast<std::uint8_t*>(bytes.data() + k));
  }
  return bytes;
}

const std::string kA = Bytes(1000, 1);  // 62 blocks and an 8-byte tail
const std::string kB = Bytes(48, 2);
// Fifteen bytes is one short of a block, so no block could be encrypted and fxen must refuse the
// file.
const std::string kShort = Bytes(15, 3);
// Cyrillic plus a character outside the Basic Multilingual Plane, so the UTF-16 key holds a
// surrogate pair; kPwUtf8 is the same text in the form fxen receives through the environment.
const std::u16string kPw = u"секрет 🔑";
const std::string kPwUtf8 = "секрет 🔑";

// In a case's before list the bytes must be set, because the loop that writes the files
// dereferences them.
struct File {
  std::string name;
  std::optional<std::string> bytes;  // nothing: no file of that name afterwards
};

// One fxen run: the before files are written, then setup runs, then fxen runs with the arguments,
// environment and standard input. After that, the exit status, the error text, the after files and
// check are compared in that order.
struct Case {
  std::string title;
  std::vector<File> before;
  std::vector<std::string> arguments;
  std::map<std::string, std::string> environment;
  std::string input;
  // Compared with RunFxen's status, where a kill shows as 128 plus the signal number.
  int exitStatus;
  std::string errPattern;  // searched for in standard error; empty: nothing written there
  std::vector<File> after;
  std::function<void(const fs::path&)> setup = nullptr;
  std::string from = {};  // the sub-folder fxen runs in; empty: the case's folder
  std::function<void(const fs::path&)> check = nullptr;
};

// Reads the whole file as bytes; a file that cannot be opened reads as an empty string instead of
// failing.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const std::map<std::string, std::string> kEnv = {{"FXEN_PW", kPwUtf8}};

// Several fxen runs of one case share the home that holds the list of unfinished work.
fs::path HomeOf(const fs::path& folder) { return folder.string() + ".home"; }
// The per-user folder under HOME where the tests expect fxen's list of unfinished work; RunFxen
// sets HOME to the same folder.home path.
fs::path PerUserFolder(const fs::path& folder) { return HomeOf(folder) / ".local/state/ferrox"; }
// Mirrors the file's path under pending: for /t/3/big.bin the entry is
// /t/3.home/.local/state/ferrox/pending/t/3/big.bin.pending. The home is found from the file's
// parent, so the file must lie directly in the case folder.
fs::path ListEntryOf(const fs::path& file) {
  return PerUserFolder(file.parent_path()).string() + "/pending" + file.string() + ".pending";
}
// For /t/3/a.txt this gives /t/3/.a.txt.fxjournal, a hidden name beside the file.
fs::path JournalBeside(const fs::path& file) { return file.parent_path() / ("." + file.filename().string() + ".fxjournal"); }

// Large enough that fxen is still at work when the list entry appears.
const std::string& Big() {
  // 32 << 20 bytes is 32 MiB, built once and shared by the setup that writes the file and by the
  // expected encrypted bytes.
  static const std::string big = Bytes(32 << 20, 4);
  return big;
}

// fxen encrypting `name`, given relative to its folder, killed once its work is on the
// list. The list entry names the file by its absolute path.
void InterruptEncryption(const fs::path& folder, const std::string& name) {
  const fs::path entry = ListEntryOf(folder / name);
  // killWhenExists is the list entry, so RunFxen kills fxen as soon as the entry appears. The home
  // is left empty, which RunFxen turns into the same folder.home that the case's own run later
  // gets from HomeOf.
  const FxenRun run = RunFxen(folder, {{"encrypt", "--pass-env", "FXEN_PW", name}, kEnv, "", {}, entry});
  // Any status other than a SIGKILL means fxen finished or failed before the entry appeared; its
  // error text is printed to show which.
  ASSERT_EQ(run.exitStatus, 128 + SIGKILL) << run.err;
  const std::string bytes = ReadFile(entry);
  std::u16string absolute = Utf8ToUtf16((folder / name).string()).value();
  // The path's UTF-16 code units are taken byte for byte as they lie in memory, to compare with
  // the tail of the entry.
  const std::string absoluteLe(reinterpret_cast<const char*>(absolute.data()), absolute.size() * 2);
  EXPECT_TRUE(bytes.ends_with(absoluteLe)) << "the list entry does not hold the absolute path";
}

// Host for driving the engine directly: it always answers with kPw, ignores progress, and fails
// the test on any message, since this encryption is expected to need none.
class PasswordHost : public TransformHost {
 public:
  std::u16string PasswordText() override { return kPw; }
  void SetFileProgressMaximum(std::uint32_t) override {}
  void SetFileProgressPosition(std::uint32_t) override {}
  void StepFileProgress(std::uint32_t) override {}
  void ShowMessage(const std::u16string&) override { ADD_FAILURE() << "a message while encrypting"; }
  void ProcessPendingMessages() override {}
};

// What a kill between the rename and the end of the journal leaves: the file encrypted
// under its new name, its journal and its list entry still there.
void EncryptAndRenameWithoutEnding(const fs::path& folder, const std::string& name) {
  // The journal store works over the same per-user folder that fxen later reads, so fxen finds the
  // list entry this run leaves.
  posix::PosixJournalStore journals(PerUserFolder(folder).string());
  posix::PosixFileAccess files;
  PasswordHost host;
  const std::u16string path = Utf8ToUtf16((folder / name).string()).value();
  // The engine transforms the file under its old name; the rename is done by hand afterwards,
  // which leaves the state that a kill just after the rename would leave.
  ASSERT_EQ(TransformWithJournal(path, path + u".fxen", TransformDirection::kEncrypt, host, files, journals),
            JournaledOutcome::kDone);
  fs::rename(folder / name, folder / (name + ".fxen"));
  // These asserts confirm that the journal and list entry really remain at this point, because the
  // case that follows relies on them.
  ASSERT_TRUE(fs::exists(JournalBeside(folder / name)));
  ASSERT_TRUE(fs::exists(ListEntryOf(folder / name)));
}

void ExpectNoWorkLeft(const fs::path& folder, const std::string& name) {
  EXPECT_FALSE(fs::exists(JournalBeside(folder / name)));
  EXPECT_FALSE(fs::exists(ListEntryOf(folder / name)));
}

std::vector<Case> Cases() {
  // Computed once and shared by every case that expects kA encrypted under kPw.
  const std::string encA = Enc(kA, kPw);
  return {
      {"encrypts in place and renames", {{"a.txt", kA}}, {"encrypt", "--pass-env", "FXEN_PW", "a.txt"}, kEnv, "", 0,
       "", {{"a.txt", {}}, {"a.txt.fxen", encA}}},
      {"decrypts and renames back", {{"a.txt.fxen", encA}}, {"decrypt", "--pass-env", "FXEN_PW", "a.txt.fxen"}, kEnv,
       "", 0, "", {{"a.txt", kA}, {"a.txt.fxen", {}}}},
      {"a plain file of another size: DECRYPT_ name beside it",
       {{"a.txt.fxen", encA}, {"a.txt", kB}},
       {"decrypt", "--pass-env", "FXEN_PW", "a.txt.fxen"}, kEnv, "", 0, "",
       {{"a.txt", kB}, {"DECRYPT_a.txt", kA}, {"a.txt.fxen", {}}}},
      {"a plain file of the same size: nothing changes",
       {{"a.txt.fxen", encA}, {"a.txt", Bytes(1000, 9)}},
       {"decrypt", "--pass-env", "FXEN_PW", "a.txt.fxen"}, kEnv, "", 1,
       "^fxen: a\\.txt\\.fxen: left as it was, because a\\.txt already exists\n$",
       {{"a.txt", Bytes(1000, 9)}, {"a.txt.fxen", encA}}},
      {"the encrypted name taken: nothing changes",
       {{"a.txt", kA}, {"a.txt.fxen", kB}},
       {"encrypt", "--pass-env", "FXEN_PW", "a.txt"}, kEnv, "", 1, "a\\.txt\\.fxen already exists",
       {{"a.txt", kA}, {"a.txt.fxen", kB}}},
      {"under 16 bytes: refused", {{"s.bin", kShort}}, {"encrypt", "--pass-env", "FXEN_PW", "s.bin"}, kEnv, "", 1,
       "^fxen: s\\.bin: shorter than 16 bytes, cannot be encrypted\n$", {{"s.bin", kShort}, {"s.bin.fxen", {}}}},
      {"one failure does not stop the others",
       {{"a.txt", kA}, {"s.bin", kShort}, {"b.txt", kB}},
       {"encrypt", "--pass-env", "FXEN_PW", "a.txt", "s.bin", "missing.txt", "b.txt"}, kEnv, "", 1,
       "^fxen: missing\\.txt: No such file.*\nfxen: s\\.bin: shorter",
       {{"a.txt.fxen", encA}, {"s.bin", kShort}, {"b.txt.fxen", Enc(kB, kPw)}}},
      {"a path given twice is worked on once",
       {{"a.txt", kA}}, {"encrypt", "--pass-env", "FXEN_PW", "a.txt", "./a.txt", "a.txt"}, kEnv, "", 0, "",
       {{"a.txt.fxen", encA}, {"a.txt.fxen.fxen", {}}}},
      {"a name starting with a dash after --", {{"-a.txt", kA}}, {"encrypt", "--pass-env", "FXEN_PW", "--", "-a.txt"},
       kEnv, "", 0, "", {{"-a.txt.fxen", encA}}},
      {"a name starting with a dash without --: usage", {{"-a.txt", kA}},
       {"encrypt", "--pass-env", "FXEN_PW", "-a.txt"}, kEnv, "", 2, "fxen --help", {{"-a.txt", kA}}},
      {"an encrypted file is encrypted once more, with a warning", {{"a.txt.fxen", encA}},
       {"encrypt", "--pass-env", "FXEN_PW", "a.txt.fxen"}, kEnv, "", 0,
       "^fxen: a\\.txt\\.fxen: warning: the name ends in \\.fxen already; it is encrypted once more\n$",
       {{"a.txt.fxen.fxen", Enc(encA, kPw)}}},
      // A .pdf whose decrypted start lacks "%PDF": a wrong password, most likely.
      {"a decrypted start unlike its type: refused with 3", {{"d.pdf.fxen", Enc(kA, u"right")}},
       {"decrypt", "--pass-env", "FXEN_PW", "d.pdf.fxen"}, kEnv, "", 3,
       "^fxen: d\\.pdf\\.fxen: the decrypted start does not look like a \\.pdf file; the password may be wrong; "
       "not decrypted \\(--force decrypts it anyway\\)\n$",
       {{"d.pdf.fxen", Enc(kA, u"right")}, {"d.pdf", {}}}},
      {"--force decrypts it anyway", {{"d.pdf.fxen", Enc(kA, u"right")}},
       {"decrypt", "--force", "--pass-env", "FXEN_PW", "d.pdf.fxen"}, kEnv, "", 0, "decrypting it anyway",
       {{"d.pdf", Dec(Enc(kA, u"right"), kPw)}, {"d.pdf.fxen", {}}}},
      {"decrypt refuses a name without the suffix", {{"a.txt", kA}}, {"decrypt", "--pass-env", "FXEN_PW", "a.txt"},
       kEnv, "", 1, "a\\.txt: the name does not end in \\.fxen", {{"a.txt", kA}}},
      {"the suffix test is case-sensitive", {{"a.FXEN", kA}}, {"decrypt", "--pass-env", "FXEN_PW", "a.FXEN"}, kEnv, "",
       1, "does not end in", {{"a.FXEN", kA}}},
      {"a symbolic link is refused, its target left alone", {{"a.txt", kA}},
       {"encrypt", "--pass-env", "FXEN_PW", "link"}, kEnv, "", 1, "link: is a symbolic link",
       {{"a.txt", kA}, {"link.fxen", {}}, {"a.txt.fxen", {}}},
       [](const fs::path& d) { fs::create_symlink("a.txt", d / "link"); }},
      {"a folder is refused", {}, {"encrypt", "--pass-env", "FXEN_PW", "sub"}, kEnv, "", 1, "sub: is a folder", {},
       [](const fs::path& d) { fs::create_directory(d / "sub"); }},
      {"a pipe is refused", {}, {"encrypt", "--pass-env", "FXEN_PW", "fifo"}, kEnv, "", 1,
       "fifo: is not a regular file", {}, [](const fs::path& d) { ::mkfifo((d / "fifo").c_str(), 0600); }},
      {"several hard links: a warning, and the work is done", {{"a.txt", kA}},
       {"encrypt", "--pass-env", "FXEN_PW", "a.txt"}, kEnv, "", 0, "a\\.txt: warning: the file has 2 names",
       {{"a.txt.fxen", encA}, {"other", encA}},
       [](const fs::path& d) { fs::create_hard_link(d / "a.txt", d / "other"); }},
      {"--quiet keeps the warning back", {{"a.txt", kA}}, {"encrypt", "-q", "--pass-env", "FXEN_PW", "a.txt"}, kEnv,
       "", 0, "", {{"a.txt.fxen", encA}}, [](const fs::path& d) { fs::create_hard_link(d / "a.txt", d / "other"); }},
      {"--verbose names each finished file", {{"a.txt", kA}}, {"encrypt", "-v", "--pass-env", "FXEN_PW", "a.txt"},
       kEnv, "", 0, "^fxen: a\\.txt -> a\\.txt\\.fxen\n$", {{"a.txt.fxen", encA}}},
      {"no progress line when standard error is no terminal", {{"a.txt", kA}},
       {"encrypt", "--pass-env", "FXEN_PW", "a.txt"}, kEnv, "", 0, "", {{"a.txt.fxen", encA}}},
      {"--progress forces it", {{"a.txt", kA}}, {"encrypt", "--progress", "--pass-env", "FXEN_PW", "a.txt"}, kEnv, "",
       0, "\ra\\.txt  100%\n$", {{"a.txt.fxen", encA}}},
      {"unset variable: usage, nothing touched", {{"a.txt", kA}}, {"encrypt", "--pass-env", "NOPE", "a.txt"}, {}, "",
       2, "environment variable NOPE is not set", {{"a.txt", kA}}},
      {"password file: first line, CR LF dropped", {{"a.txt", kA}, {"pw", "пароль\r\nsecond line\n"}},
       {"encrypt", "--pass-file", "pw", "a.txt"}, {}, "", 0, "", {{"a.txt.fxen", Enc(kA, u"пароль")}}},
      {"password from standard input", {{"a.txt", kA}}, {"encrypt", "--pass-file", "-", "a.txt"}, {}, "пароль\n", 0,
       "", {{"a.txt.fxen", Enc(kA, u"пароль")}}},
      {"password from a descriptor", {{"a.txt", kA}}, {"encrypt", "--pass-fd", "0", "a.txt"}, {}, "x y", 0, "",
       {{"a.txt.fxen", Enc(kA, u"x y")}}},
      {"an empty password from a file is the desktop program's empty password", {{"a.txt", kA}, {"pw", "\n"}},
       {"encrypt", "--pass-file", "pw", "a.txt"}, {}, "", 0, "", {{"a.txt.fxen", Enc(kA, u"")}}},
      {"a password that is not UTF-8: usage", {{"a.txt", kA}, {"pw", "\xC3\x28"}},
       {"encrypt", "--pass-file", "pw", "a.txt"}, {}, "", 2, "not valid UTF-8", {{"a.txt", kA}}},
      {"a missing password file: usage", {{"a.txt", kA}}, {"encrypt", "--pass-file", "nope", "a.txt"}, {}, "", 2,
       "cannot read the password: nope: No such file", {{"a.txt", kA}}},
      {"the built-in default password", {{"a.txt", kA}}, {"encrypt", "--default-password", "a.txt"}, {}, "", 0, "",
       {{"a.txt.fxen", Enc(kA, std::u16string(kBuiltInDefaultPassword))}}},
      {"two password sources: usage", {{"a.txt", kA}},
       {"encrypt", "--default-password", "--pass-env", "FXEN_PW", "a.txt"}, kEnv, "", 2, "excludes",
       {{"a.txt", kA}}},
      {"no terminal and no password option: fails at once with a hint", {{"a.txt", kA}}, {"encrypt", "a.txt"}, {}, "",
       2, "no terminal .*--pass-env", {{"a.txt", kA}}},
      {"no command: usage", {}, {}, {}, "", 2, "subcommand is required", {}},
      {"no files: usage", {}, {"decrypt", "--pass-env", "FXEN_PW"}, kEnv, "", 2, "FILE is required", {}},
      {"nothing to do needs no password", {}, {"encrypt", "missing"}, {}, "", 1, "^fxen: missing: No such file", {}},
      {"messages in Russian when the locale asks", {{"s.bin", kShort}},
       {"encrypt", "--pass-env", "FXEN_PW", "s.bin", "sub"}, {{"FXEN_PW", "x"}, {"LANGUAGE", "ru"}}, "", 1,
       "^fxen: sub: это папка\nfxen: s\\.bin: файл меньше 16 байт и не может быть зашифрован\n$", {},
       [](const fs::path& d) { fs::create_directory(d / "sub"); }},
      {"an interrupted encryption is finished when the file is named from another folder", {},
       {"encrypt", "--pass-env", "FXEN_PW", "../big.bin"}, kEnv, "", 0, "",
       {{"big.bin", {}}, {"big.bin.fxen", Enc(Big(), kPw)}},
       [](const fs::path& d) {
         // Written in setup rather than in before, because the file must already exist when
         // InterruptEncryption runs below.
         std::ofstream(d / "big.bin", std::ios::binary) << Big();
         // The case runs fxen from this sub-folder and names the file as ../big.bin, so the
         // resumed work has to be matched through the absolute path in the list entry.
         fs::create_directory(d / "other");
         // Leaves a half-encrypted big.bin, its journal and its list entry for the case's own run
         // to finish.
         InterruptEncryption(d, "big.bin");
       },
       "other", [](const fs::path& d) { ExpectNoWorkLeft(d, "big.bin"); }},
      {"killed after the rename: the journal left behind is cleaned up", {{"a.txt", kA}},
       {"encrypt", "--pass-env", "FXEN_PW", "a.txt"}, kEnv, "", 0, "", {{"a.txt", {}}, {"a.txt.fxen", encA}},
       [](const fs::path& d) { EncryptAndRenameWithoutEnding(d, "a.txt"); }, "",
       [](const fs::path& d) { ExpectNoWorkLeft(d, "a.txt"); }},
      {"decrypting a file whose encryption was interrupted: refused, the work kept", {},
       {"decrypt", "--pass-env", "FXEN_PW", "big.bin"}, kEnv, "", 1,
       "^fxen: big\\.bin: its encryption was interrupted; to finish it, run fxen encrypt with the same password\n$",
       {{"big.bin.fxen", {}}},
       [](const fs::path& d) {
         // Creates the same interrupted state, but this case then asks to decrypt big.bin. The
         // check below requires the journal and the entry to survive the refusal.
         std::ofstream(d / "big.bin", std::ios::binary) << Big();
         InterruptEncryption(d, "big.bin");
       },
       "",
       [](const fs::path& d) {
         EXPECT_TRUE(fs::exists(JournalBeside(d / "big.bin")));
         EXPECT_TRUE(fs::exists(ListEntryOf(d / "big.bin")));
       }},
  };
}

using FxenCases = FxenFolderTest;

// Each case gets its own numbered folder under folder_ and its own home beside it, so no case sees
// another's files or list entries.
TEST_F(FxenCases, ExitStatusMessageAndFilesAfterwards) {
  int index = 0;
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.title);
    const fs::path folder = folder_ / std::to_string(index++);
    fs::create_directories(folder);
    // The files are written before setup, since links and interruptions need them in place.
    for (const File& f : c.before) std::ofstream(folder / f.name, std::ios::binary) << *f.bytes;
    if (c.setup) c.setup(folder);
    // HomeOf(folder) makes this run share the home that setup used. The from field changes only
    // where fxen runs; expected files stay relative to the case folder.
    const FxenRun run = RunFxen(c.from.empty() ? folder : folder / c.from, {c.arguments, c.environment, c.input, HomeOf(folder)});
    EXPECT_EQ(run.exitStatus, c.exitStatus) << run.err;
    if (c.errPattern.empty()) {
      EXPECT_EQ(run.err, "");
    } else {
      // regex_search means an unanchored pattern may match anywhere in the error text, while
      // patterns with ^ and $ fix the whole text, trailing newline included.
      EXPECT_TRUE(std::regex_search(run.err, std::regex(c.errPattern))) << run.err;
    }
    for (const File& f : c.after) {
      SCOPED_TRACE(f.name);
      const fs::path path = folder / f.name;
      if (!f.bytes) {
        // symlink_status is used so that a dangling link left under the name also counts as
        // something there.
        EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
      } else {
        // A failed ASSERT here ends the whole test, so the cases after it do not run.
        ASSERT_TRUE(fs::is_regular_file(path));
        EXPECT_TRUE(ReadFile(path) == *f.bytes);
      }
    }
    // The extra check runs last, after status, errors and files have been compared.
    if (c.check) c.check(folder);
  }
}

// Help and version must print to standard output with status 0 and leave standard error empty. The
// decrypt help must mention --pass-env and must not mention --password.
TEST_F(FxenCases, HelpAndVersionGoToStandardOutput) {
  const FxenRun help = RunFxen(folder_, {{"--help"}, {}, ""});
  EXPECT_EQ(help.exitStatus, 0);
  EXPECT_NE(help.out.find("encrypt"), std::string::npos);
  EXPECT_EQ(help.err, "");
  const FxenRun sub = RunFxen(folder_, {{"decrypt", "--help"}, {}, ""});
  EXPECT_EQ(sub.exitStatus, 0);
  EXPECT_NE(sub.out.find("--pass-env"), std::string::npos);
  EXPECT_EQ(sub.out.find("--password"), std::string::npos);
  const FxenRun version = RunFxen(folder_, {{"--version"}, {}, ""});
  EXPECT_EQ(version.exitStatus, 0);
  EXPECT_TRUE(std::regex_match(version.out, std::regex("fxen [0-9]+\\.[0-9]+\\.[0-9]+\n")));
}

}  // namespace
}  // namespace ferrox::test
