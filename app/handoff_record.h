#pragma once
// The record a later instance hands to the running one with WM_COPYDATA: one path as
// UTF-16 text with its terminating NUL; the message's cbData is the text's size in
// bytes, the NUL included.
#include <cstddef>
#include <optional>
#include <string>

#include "app/startup_mode.h"

namespace ferrox {

// The path this instance would list itself ("/c" and its path, "/d" and a path that
// carries the suffix, or a bare path); nothing when it would install, remove or stop, or
// when the path is empty ("/c" alone), which the running instance would refuse.
std::optional<std::u16string> HandOffPath(const StartupPlan& plan);

// The record's text: the path followed by one NUL. Its size in bytes is cbData.
std::u16string HandOffRecordText(const std::u16string& path);
std::size_t HandOffRecordSize(const std::u16string& recordText);

// The path in a received record of `size` bytes at `data`, never reading past them:
// the text up to the first NUL; all whole code units when there is no NUL; an odd last
// byte is ignored. Nothing when that text is empty (no data, no whole code unit, or a
// NUL first): such a record names no file and is not listed.
std::optional<std::u16string> ParseHandOffRecord(const void* data, std::size_t size);

}  // namespace ferrox
