// The command line of a start, as any program or shortcut may pass it: the splitting,
// the arguments start-up takes, the mode it plans, and the path it would hand over.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "actions/naming.h"
#include "app/command_line.h"
#include "app/handoff_record.h"
#include "app/startup_mode.h"
#include "tests/fuzz/fuzz_support.h"

namespace ferrox::fuzz {
namespace {

void CheckSplitting(const std::vector<std::u16string>& arguments) {
  std::u16string quotedAgain = u"ferrox.exe";
  for (const std::u16string& argument : arguments) {
    Require(!argument.empty(), "no argument is empty");
    Require(argument.find(u'"') == std::u16string::npos, "quotes never reach an argument");
    quotedAgain += u" \"" + argument + u"\"";
  }
  Require(SplitArguments(quotedAgain) == arguments, "each argument quoted again splits back into itself");
}

void SetButtons(ControlStates& states, bool crypt, bool decrypt, bool open) {
  states.cryptEnabled = crypt;
  states.decryptEnabled = decrypt;
  states.openEnabled = open;
}

// Stands for the system's full-path call: a path is taken as relative to a folder.
std::u16string InFolder(const std::u16string& path) { return u"C:\\folder\\" + path; }

// The modes of start-up, row by row as the user sees them; the path listed is made full
// first, when a way to do so is given, unless it is empty.
StartupPlan ExpectedPlan(const StartupArguments& taken, bool madeFull) {
  const auto full = [madeFull](const std::u16string& path) { return madeFull && !path.empty() ? InFolder(path) : path; };
  StartupPlan plan;
  if (taken.first == u"/u") {
    plan.mode = StartupMode::kRemove;
  } else if (taken.count == 0) {
    plan.mode = StartupMode::kInstall;
  } else if (taken.first == u"/c") {
    plan.entry = full(taken.second);
    SetButtons(plan.states, true, false, false);
  } else if (taken.first == u"/d") {
    if (CarriesEncryptedSuffix(full(taken.second))) {
      plan.entry = full(taken.second);
      SetButtons(plan.states, false, true, true);
    } else {
      plan.mode = StartupMode::kStopSilently;
    }
  } else {
    plan.entry = full(taken.first);
    SetButtons(plan.states, !CarriesEncryptedSuffix(*plan.entry), true, true);
  }
  return plan;
}

void CheckPlan(const std::vector<std::u16string>& arguments, bool madeFull) {
  const StartupArguments taken = TakeStartupArguments(arguments);
  Require(taken.count == arguments.size(), "the count is that of the arguments");
  Require(taken.first == (arguments.size() > 0 ? arguments[0] : u""), "argument 1 or the empty text");
  Require(taken.second == (arguments.size() > 1 ? arguments[1] : u""), "argument 2 or the empty text");

  const StartupPlan plan = madeFull ? PlanStartup(taken, InFolder) : PlanStartup(taken);
  Require(plan == ExpectedPlan(taken, madeFull), "the mode, the entry and the buttons follow the table of modes");

  const std::optional<std::u16string> handed = HandOffPath(plan);
  if (!handed) return;
  Require(plan.entry && *handed == *plan.entry, "a later instance hands over the entry it would list");
  Require(!handed->empty(), "no empty path is handed over");
  const std::u16string record = HandOffRecordText(*handed);
  Require(HandOffRecordSize(record) == 2 * (handed->size() + 1), "the record holds the path and one NUL");
  // A quoted NUL can end the path early; a path that starts with one is refused.
  const std::u16string readable = handed->substr(0, handed->find(u'\0'));
  const std::optional<std::u16string> received = ParseHandOffRecord(record.data(), HandOffRecordSize(record));
  Require(readable.empty() ? !received : received == readable, "the receiver reads the path up to its first NUL");
}

}  // namespace
}  // namespace ferrox::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ferrox;
  fuzz::FuzzInput input(data, size);
  const bool madeFull = input.Flag();
  const std::vector<std::u16string> arguments = SplitArguments(input.RestAsText());
  fuzz::CheckSplitting(arguments);
  fuzz::CheckPlan(arguments, madeFull);
  return 0;
}
