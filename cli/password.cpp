/*
 * Gets the password from the source the options name and turns every failure into a message and an
 * exit status. ObtainPassword picks the reader. Environment and file names are first converted to
 * UTF-16 by FromName. Each reader's SecretText then goes through Explain, which keeps a read
 * secret with status 0 and gives every other status a text through Failure. The caller tells
 * success by an empty error.
 */
#include "cli/password.h"

#include "cli/exit_status.h"
#include "cli/translate.h"
#include "engine/default_password.h"
#include "engine/utf8.h"

namespace ferrox::cli {
namespace {

PasswordOutcome Failure(SecretText secret, std::string error) {
  // An interruption exits with 130, like the rest of the tool; any other refusal counts as a usage
  // error, 2.
  const int status = secret.status == SecretStatus::kInterrupted ? kExitInterrupted : kExitUsage;
  return {std::move(secret), std::move(error), status};
}

PasswordOutcome Explain(SecretText secret, const PasswordSource& source) {
  if (secret.status == SecretStatus::kRead) return {std::move(secret), {}, 0};
  std::string error;
  switch (secret.status) {
    case SecretStatus::kNoTerminal:
      error = Translate(
          "no terminal to ask for the password on; give it with --pass-env VAR (or --pass-file PATH, --pass-fd N)");
      break;
    case SecretStatus::kInterrupted:
      error = Translate("interrupted");
      break;
    case SecretStatus::kNotText:
      error = Translate("the password is not valid UTF-8 text");
      break;
    case SecretStatus::kUnset:
      error = Fill(Translate("environment variable {name} is not set"), {{"name", source.name}});
      break;
    case SecretStatus::kFailed:
    case SecretStatus::kRead:
      error = Fill(Translate("cannot read the password: {reason}"), {{"reason", secret.reason}});
      break;
  }
  return Failure(std::move(secret), std::move(error));
}

SecretText FromName(const std::string& utf8Name, SecretText (*read)(const std::u16string&)) {
  const std::optional<std::u16string> name = Utf8ToUtf16(utf8Name);
  // Explain reports this as "cannot read the password: the name is not valid UTF-8".
  if (!name) return SecretText(SecretStatus::kFailed, Translate("the name is not valid UTF-8"));
  return read(*name);
}

PasswordOutcome AskOnTerminal(Command command) {
  SecretText first = ReadPasswordFromTerminal(Translate("Password: "));
  // Decryption asks only once. A failed read is explained without a source name, since the
  // terminal has none.
  if (first.status != SecretStatus::kRead || command == Command::kDecrypt) return Explain(std::move(first), {});
  if (first.text.empty()) {
    // Possible with the desktop program, but there a typed-in nothing is visible.
    return Failure(std::move(first), Translate("an empty password is refused at the prompt; give it with --pass-env"));
  }
  SecretText second = ReadPasswordFromTerminal(Translate("Repeat the password: "));
  if (second.status != SecretStatus::kRead) return Explain(std::move(second), {});
  // The first secret is kept with status kRead, so Failure gives exit status 2.
  if (second.text != first.text) return Failure(std::move(first), Translate("the passwords do not match"));
  return {std::move(first), {}, 0};
}

}  // namespace

PasswordOutcome ObtainPassword(const Options& options) {
  const PasswordSource& source = options.password;
  switch (source.kind) {
    case PasswordSourceKind::kTerminal:
      return AskOnTerminal(options.command);
    case PasswordSourceKind::kEnvironment:
      return Explain(FromName(source.name, ReadPasswordFromEnvironment), source);
    case PasswordSourceKind::kFile:
      return Explain(FromName(source.name, ReadPasswordFromFile), source);
    case PasswordSourceKind::kDescriptor:
      return Explain(ReadPasswordFromDescriptor(source.descriptor), source);
    case PasswordSourceKind::kBuiltInDefault:
      break;
  }
  // No reader is involved here: the built-in default counts as read, with status 0.
  SecretText builtIn(SecretStatus::kRead);
  builtIn.text = kBuiltInDefaultPassword;
  return {std::move(builtIn), {}, 0};
}

}  // namespace ferrox::cli
