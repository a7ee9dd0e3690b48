/*
 * Turns the engine's and the actions' shared texts into console lines. ConsoleTextOf first tries
 * the two texts whose facts sit inside them: an undo that failed, and a decrypted start unlike its
 * type. It then takes the first kKnownTexts entry whose shared text is a prefix. The file is
 * always named from MessageFacts, and what follows the prefix only ever fills {position}. Rename
 * failures build their target name from the entry, not from the text. A text matching none of
 * these is passed on converted to UTF-8.
 */
#include "cli/shared_messages.h"

#include "actions/action_messages.h"
#include "actions/naming.h"
#include "cli/console.h"
#include "cli/translate.h"
#include "engine/journal_messages.h"
#include "engine/messages.h"
#include "engine/utf8.h"

namespace ferrox::cli {
namespace {

// What follows a shared prefix: a path, which the line replaces by the entry; a byte position,
// which goes into {position}; or nothing, in which case the text must end with the prefix.
enum class Follows { kPath, kPosition, kNothing };
// Which name a rename failure reports; kNone for every other message.
enum class Target { kNone, kEncrypted, kPlain, kDuplicate };

struct KnownText {
  const char16_t* shared;
  const char* english;
  Follows follows;
  Target target;
};

// Searched in order, and the first matching prefix wins, so a shared text that begins with another
// must come before it. Entries with a target have no English text, since ConsoleTextOf words those
// lines itself.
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
    {messages::kLeftAsItWas, N_("{file}: left as it was"), Follows::kPath, Target::kNone},
    {messages::kJournalOtherDirectionEncrypt,
     N_("{file}: its encryption was interrupted; to finish it, run fxen encrypt with the same password"),
     Follows::kPath, Target::kNone},
    {messages::kJournalOtherDirectionDecrypt,
     N_("{file}: its decryption was interrupted; to finish it, run fxen decrypt with the same password"),
     Follows::kPath, Target::kNone},
    {messages::kJournalWrongPassword,
     N_("{file}: not the password the interrupted work began with; the file was not changed"), Follows::kPath,
     Target::kNone},
    {messages::kJournalOtherFile,
     N_("{file}: the journal beside it belongs to another file or another version of it; the file was not changed"),
     Follows::kPath, Target::kNone},
    {messages::kJournalDamaged,
     N_("{file}: the journal of the interrupted work is damaged, so the work cannot go on; the file was not changed"),
     Follows::kPath, Target::kNone},
    {messages::kJournalMissing,
     N_("{file}: the work was interrupted but its journal is gone, so it cannot go on; the file was not changed"),
     Follows::kPath, Target::kNone},
    {messages::kJournalUnreadable,
     N_("{file}: the journal of the interrupted work cannot be opened; the file was not changed"), Follows::kPath,
     Target::kNone},
    {messages::kJournalCannotCreate, N_("{file}: cannot create its journal; the file was not changed"),
     Follows::kPath, Target::kNone},
    {messages::kLeftUnfinished,
     N_("{file}: not completely done, but its journal is kept; run the same command again to finish"),
     Follows::kPath, Target::kNone},
    {messages::kJournalWriteFailed, N_("{file}: cannot write the journal at byte {position}"), Follows::kPosition,
     Target::kNone},
    {messages::kDataFlushFailed, N_("{file}: cannot save the file to the disk at byte {position}"),
     Follows::kPosition, Target::kNone},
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
      // The duplicate name is made from the plain name, using the platform's separators.
      return DuplicateName(PlainName(facts.entry), facts.folderSeparators);
    case Target::kNone:
      break;
  }
  return {};
}

// The undo of a failed transform failed as well: which bytes may still be changed.
//   kNotRestored path (kEncryptedFrom|kDecryptedFrom) from kRangeTo to kRestAsItWas kKeepFileAndPassword
//   kNotRestored path (kEncryptedWhole|kDecryptedWhole) kKeepFileAndPassword
std::optional<std::string> NotRestoredText(std::u16string_view shared, const std::string& file) {
  const std::u16string_view prefix(messages::kNotRestored);
  const std::u16string_view keep(messages::kKeepFileAndPassword);
  // Both ends must match. This and every later mismatch return nullopt, which leaves the text to
  // the table.
  if (!shared.starts_with(prefix) || !shared.ends_with(keep)) return std::nullopt;
  std::u16string_view rest = shared.substr(prefix.size(), shared.size() - prefix.size() - keep.size());
  // The path runs up to the first line end. The part compared after it begins at that line end.
  const std::size_t lineEnd = rest.find(u'\n');
  if (lineEnd == std::u16string_view::npos) return std::nullopt;
  rest.remove_prefix(lineEnd);
  // The state says which transform the uncertain bytes are in, for both the whole-file form and
  // the range form.
  const bool encrypted = rest.starts_with(messages::kEncryptedFrom) || rest == messages::kEncryptedWhole;
  const std::string state = encrypted ? Translate("encrypted") : Translate("decrypted");
  if (rest == messages::kEncryptedWhole || rest == messages::kDecryptedWhole) {
    return Fill(Translate("{file}: could not be put back as it was: the whole file is still {state}; do not change "
                          "it and keep the password, without which it cannot be restored"),
                {{"file", file}, {"state", state}});
  }
  const std::u16string_view from = encrypted ? messages::kEncryptedFrom : messages::kDecryptedFrom;
  const std::u16string_view to(messages::kRangeTo);
  const std::u16string_view tail(messages::kRestAsItWas);
  if (!rest.starts_with(from) || !rest.ends_with(tail)) return std::nullopt;
  rest = rest.substr(from.size(), rest.size() - from.size() - tail.size());
  // The start and the end of the range sit on either side of kRangeTo and go into the line as they
  // stand.
  const std::size_t split = rest.find(to);
  if (split == std::u16string_view::npos) return std::nullopt;
  return Fill(Translate("{file}: could not be put back as it was: bytes {from} to {to} may still be {state}, the rest "
                        "is as it was; do not change the file and keep the password, without which it cannot be "
                        "restored"),
              {{"file", file},
               {"from", PathText(std::u16string(rest.substr(0, split)))},
               {"to", PathText(std::u16string(rest.substr(split + to.size())))},
               {"state", state}});
}

// The question about a decrypted start that does not look like its type:
//   kUnlikeTypeBefore extension kUnlikeTypeAfter path
std::optional<std::string> UnlikeTypeText(std::u16string_view shared, const std::string& file) {
  const std::u16string_view before(messages::kUnlikeTypeBefore);
  const std::u16string_view after(messages::kUnlikeTypeAfter);
  if (!shared.starts_with(before)) return std::nullopt;
  // The extension sits between the two parts; the path after the second part is not used.
  shared.remove_prefix(before.size());
  const std::size_t split = shared.find(after);
  if (split == std::u16string_view::npos) return std::nullopt;
  return Fill(Translate("{file}: the decrypted start does not look like a {type} file; the password may be wrong"),
              {{"file", file},
               {"type", PathText(std::u16string(shared.substr(0, split)))}});
}

std::string WithReason(std::string text, int systemError) {
  // Zero means no call failed, so no reason is added.
  if (systemError != 0) text += ": " + SystemErrorText(systemError);
  return text;
}

}  // namespace

std::string PathText(const std::u16string& path) {
  const std::optional<std::string> text = Utf16ToUtf8(path);
  // A path with an unpaired surrogate cannot become UTF-8, so it is named by this translated mark
  // instead.
  return text ? *text : std::string(Translate("(a name that is not valid text)"));
}

std::string ConsoleTextOf(const std::u16string& shared, const MessageFacts& facts) {
  // The file is named as the user gave it, not as the message does.
  const std::string file = PathText(facts.entry);
  // These two are tried before the table because their facts sit inside the text, not after a
  // prefix.
  if (std::optional<std::string> text = NotRestoredText(shared, file)) return *text;
  if (std::optional<std::string> text = UnlikeTypeText(shared, file)) return *text;
  for (const KnownText& known : kKnownTexts) {
    const std::u16string_view prefix(known.shared);
    if (!std::u16string_view(shared).starts_with(prefix)) continue;
    const std::u16string rest = shared.substr(prefix.size());
    // A kNothing entry matches only the whole text; a longer text goes on to the next entry.
    if (known.follows == Follows::kNothing && !rest.empty()) continue;
    if (known.target != Target::kNone) {
      const std::string name = PathText(TargetName(known.target, facts));
      // No rename was tried: the name was found taken before any byte changed.
      if (facts.systemError == 0) {
        return Fill(Translate("{file}: left as it was, because {name} already exists"),
                    {{"file", file}, {"name", name}});
      }
      // A failed rename carries the system's reason when there is one.
      return WithReason(Fill(Translate("{file}: cannot rename to {name}"), {{"file", file}, {"name", name}}),
                        facts.systemError);
    }
    const std::string filled = Fill(Translate(known.english), {{"file", file}, {"position", PathText(rest)}});
    // Only byte-position failures and a failed open carry the system's reason; the journal and
    // size messages do not.
    const bool hasReason = known.follows == Follows::kPosition || known.shared == messages::kOpenFailed;
    return hasReason ? WithReason(filled, facts.systemError) : filled;
  }
  // Passed on in the shared wording, only converted to UTF-8.
  return PathText(shared);
}

}  // namespace ferrox::cli
