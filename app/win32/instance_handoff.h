#pragma once
// The single-instance hand-off: the named mutex that marks a running instance, and the
// WM_COPYDATA record by which a later instance gives its path to the running window.
#include <string>

namespace ferrox::win32 {

// Creates (or attaches to) the instance mutex and keeps its handle until the process
// ends. True when another instance had created it already. One atomic call decides
// this, so instances started together cannot all count as first.
bool AnotherInstanceRuns();

// Hands `path` to a running instance's main window, looking for one for up to about two
// seconds while a first instance may still be creating it. True only when a window took
// the path; false when none was found or every one found refused (being busy).
bool HandOverToRunningInstance(const std::u16string& path);

}  // namespace ferrox::win32
