/*
 * Tests ParseCommandLine with a table of argument lists, each giving either the options expected
 * or the status of a refusal. Successful rows are checked field by field: command, password source
 * kind and name, files, and progress mode. A second test covers the quiet and verbose flags and
 * the number read for --pass-fd, which the table does not check.
 */
#include "cli/arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ferrox::cli {
namespace {

// Default member values let refusal rows give only arguments and status, and let successful rows
// leave out trailing fields that keep their defaults.
struct ArgumentsCase {
  std::vector<std::string> arguments;
  int exitStatus;  // 0 with options, or the status of a refusal
  Command command = Command::kEncrypt;
  PasswordSourceKind source = PasswordSourceKind::kTerminal;
  std::string sourceName = {};
  std::vector<std::string> files = {};
  ProgressMode progress = ProgressMode::kWhenTerminal;
};

TEST(CliArguments, CommandsPasswordSourcesAndRefusals) {
  using K = PasswordSourceKind;
  // In the --pass-fd row the source name is empty; the descriptor value itself is checked in
  // QuietVerboseAndDescriptor.
  const ArgumentsCase cases[] = {
      {{"encrypt", "a", "b"}, 0, Command::kEncrypt, K::kTerminal, "", {"a", "b"}},
      {{"decrypt", "a.fxen"}, 0, Command::kDecrypt, K::kTerminal, "", {"a.fxen"}},
      {{"decrypt", "--pass-env", "V", "a.fxen"}, 0, Command::kDecrypt, K::kEnvironment, "V", {"a.fxen"}},
      {{"decrypt", "--pass-env=V", "a.fxen"}, 0, Command::kDecrypt, K::kEnvironment, "V", {"a.fxen"}},
      {{"encrypt", "--pass-file", "-", "a"}, 0, Command::kEncrypt, K::kFile, "-", {"a"}},
      {{"encrypt", "--pass-fd", "3", "a"}, 0, Command::kEncrypt, K::kDescriptor, "", {"a"}},
      {{"encrypt", "--default-password", "a"}, 0, Command::kEncrypt, K::kBuiltInDefault, "", {"a"}},
      {{"encrypt", "--no-progress", "a"}, 0, Command::kEncrypt, K::kTerminal, "", {"a"}, ProgressMode::kNever},
      {{"encrypt", "--progress", "a"}, 0, Command::kEncrypt, K::kTerminal, "", {"a"}, ProgressMode::kAlways},
      // After "--" everything is a file, dashes and all.
      {{"encrypt", "--", "-q", "--pass-env"}, 0, Command::kEncrypt, K::kTerminal, "", {"-q", "--pass-env"}},
      {{"encrypt", "a", "--", "--", "b", "--"}, 0, Command::kEncrypt, K::kTerminal, "", {"a", "--", "b", "--"}},
      {{"encrypt", "-q", "--", ""}, 0, Command::kEncrypt, K::kTerminal, "", {""}},
      {{"encrypt", "--"}, 2},
      {{"--", "encrypt", "a"}, 2},
      {{"encrypt", "-x"}, 2},
      {{"encrypt", "-q--x", "a"}, 2},  // the cluster's rest would be read as a file "---x"
      {{"encrypt", "-q-", "--progress", "a"}, 2},  // the cluster's rest would be read as "--"
      {{"encrypt"}, 2},
      {{}, 2},
      {{"sign", "a"}, 2},
      {{"encrypt", "--pass-env", "A", "--pass-file", "p", "a"}, 2},
      {{"encrypt", "--pass-fd", "-1", "a"}, 2},
      {{"encrypt", "--pass-fd", "x", "a"}, 2},
      // An empty source is never a fall-back to the prompt, nor the next word as its value.
      {{"decrypt", "--pass-file=", "x", "a.fxen"}, 2},
      {{"decrypt", "--pass-env=", "a.fxen"}, 2},
      {{"decrypt", "--pass-env", "", "a.fxen"}, 2},
      {{"encrypt", "--pass-fd=", "3", "a"}, 2},
      {{"encrypt", "-q", "-v", "a"}, 2},
      {{"encrypt", "--progress", "--no-progress", "a"}, 2},
      // No option takes the password itself.
      {{"encrypt", "--password", "secret", "a"}, 2},
      {{"encrypt", "-p", "secret", "a"}, 2},
  };
  for (const ArgumentsCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const ParsedCommandLine parsed = ParseCommandLine(c.arguments);
    // A refusal must give no options, the expected status (2 in every refusal row here) and text
    // marked as an error.
    if (c.exitStatus != 0) {
      EXPECT_FALSE(parsed.options.has_value());
      EXPECT_EQ(parsed.exitStatus, c.exitStatus);
      EXPECT_TRUE(parsed.textIsError);
      continue;
    }
    // Streams the parser's text so that an unexpected refusal shows its reason.
    ASSERT_TRUE(parsed.options.has_value()) << parsed.text;
    EXPECT_EQ(parsed.options->command, c.command);
    EXPECT_EQ(parsed.options->password.kind, c.source);
    EXPECT_EQ(parsed.options->password.name, c.sourceName);
    EXPECT_EQ(parsed.options->files, c.files);
    EXPECT_EQ(parsed.options->progress, c.progress);
  }
}

TEST(CliArguments, QuietVerboseAndDescriptor) {
  // A short flag followed by a separate descriptor word; the word must be read as the number 7.
  const ParsedCommandLine quiet = ParseCommandLine({"encrypt", "-q", "--pass-fd", "7", "a"});
  ASSERT_TRUE(quiet.options);
  EXPECT_TRUE(quiet.options->quiet);
  EXPECT_FALSE(quiet.options->verbose);
  EXPECT_EQ(quiet.options->password.descriptor, 7);
  // The long spelling sets verbose just as the short one would.
  const ParsedCommandLine verbose = ParseCommandLine({"decrypt", "--verbose", "a.fxen"});
  ASSERT_TRUE(verbose.options);
  EXPECT_TRUE(verbose.options->verbose);
}

}  // namespace
}  // namespace ferrox::cli
