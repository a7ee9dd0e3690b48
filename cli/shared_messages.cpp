#include "cli/shared_messages.h"

#include "actions/action_messages.h"
#include "actions/naming.h"
#include "cli/console.h"
#include "cli/translate.h"
#include "engine/messages.h"
#include "engine/utf8.h"

namespace ferrox::cli {
namespace {

enum class Follows { kPath, kPosition, kNothing };
enum class Target { kNone, kEncrypted, kPlain, kDuplicate };

struct KnownText {
  const char16_t* shared;
  const char* english;
  Follows follows;
  Target target;
};

const KnownText kKnownTexts[] = {
    {messages::kOpenFailed, N_("{file}: cannot open"), Follows::kPath, Target::kNone},
    {messages::kEncryptReadFailed, N_("{file}: cannot read the block ending at byte {position}"), Follows::kPosition,
     Target::kNone},
    {messages::kDecryptReadFailed, N_("{file}: cannot read the block ending at byte {position}"), Follows::kPosition,
     Target::kNone},
    {messages::kEncryptWriteFailed, N_("{file}: cannot write the block ending at byte {position}"),
     Follows::kPosition, Target::kNone},
    {messages::kDecryptWriteFailed, N_("{file}: cannot write the block ending at byte {position}"),
     Follows::kPosition, Target::kNone},
    {messages::kCloseFailed, N_("{file}: cannot close the file after byte {position}"), Follows::kPosition,
     Target::kNone},
    {messages::kTooShortToEncrypt, N_("{file}: shorter than 16 bytes, cannot be encrypted"), Follows::kPath,
     Target::kNone},
    {messages::kTooShortToDecrypt, N_("{file}: shorter than 16 bytes, cannot be decrypted"), Follows::kPath,
     Target::kNone},
    {messages::kEncryptedRenameFailed, nullptr, Follows::kNothing, Target::kEncrypted},
    {messages::kDecryptedRenameFailed, nullptr, Follows::kNothing, Target::kPlain},
    {messages::kDuplicateRenameFailed, nullptr, Follows::kNothing, Target::kDuplicate},
};

std::u16string TargetName(Target target, const MessageFacts& facts) {
  switch (target) {
    case Target::kEncrypted:
      return EncryptedName(facts.entry);
    case Target::kPlain:
      return PlainName(facts.entry);
    case Target::kDuplicate:
      return DuplicateName(PlainName(facts.entry), facts.folderSeparators);
    case Target::kNone:
      break;
  }
  return {};
}

std::string WithReason(std::string text, int systemError) {
  if (systemError != 0) text += ": " + SystemErrorText(systemError);
  return text;
}

}  // namespace

std::string PathText(const std::u16string& path) {
  const std::optional<std::string> text = Utf16ToUtf8(path);
  return text ? *text : std::string(Translate("(a name that is not valid text)"));
}

std::string ConsoleTextOf(const std::u16string& shared, const MessageFacts& facts) {
  const std::string file = PathText(facts.entry);
  for (const KnownText& known : kKnownTexts) {
    const std::u16string_view prefix(known.shared);
    if (!std::u16string_view(shared).starts_with(prefix)) continue;
    const std::u16string rest = shared.substr(prefix.size());
    if (known.follows == Follows::kNothing && !rest.empty()) continue;
    if (known.target != Target::kNone) {
      const std::string name = PathText(TargetName(known.target, facts));
      // No rename was tried: the name was found taken before any byte changed.
      if (facts.systemError == 0) {
        return Fill(Translate("{file}: left as it was, because {name} already exists"),
                    {{"file", file}, {"name", name}});
      }
      return WithReason(Fill(Translate("{file}: cannot rename to {name}"), {{"file", file}, {"name", name}}),
                        facts.systemError);
    }
    const std::string filled = Fill(Translate(known.english), {{"file", file}, {"position", PathText(rest)}});
    const bool hasReason = known.follows == Follows::kPosition || known.shared == messages::kOpenFailed ||
                           known.shared == messages::kCloseFailed;
    return hasReason ? WithReason(filled, facts.systemError) : filled;
  }
  return PathText(shared);
}

}  // namespace ferrox::cli
