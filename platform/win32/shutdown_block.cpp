/*
 * Keeps the two shutdown-reason calls in one function-local static pair that tests may swap. The
 * constructor shows the reason only for a non-null window and records whether that worked. The
 * destructor withdraws the reason only in that case, and only while the window still exists.
 */
#include "platform/win32/shutdown_block.h"

#include <utility>

#include "platform/win32/unique_handle.h"

namespace ferrox::win32 {
namespace {

ShutdownReasonCalls& Calls() {
  static ShutdownReasonCalls calls{&::ShutdownBlockReasonCreate, &::ShutdownBlockReasonDestroy};
  return calls;
}

}  // namespace

ShutdownReasonCalls ReplaceShutdownReasonCalls(ShutdownReasonCalls replacement) {
  if (replacement.create == nullptr) replacement.create = &::ShutdownBlockReasonCreate;
  if (replacement.destroy == nullptr) replacement.destroy = &::ShutdownBlockReasonDestroy;
  return std::exchange(Calls(), replacement);
}

ShutdownBlock::ShutdownBlock(HWND window, const std::u16string& reason)
    : window_(window), shown_(window != nullptr && Calls().create(window, Wide(reason)) != FALSE) {}

ShutdownBlock::~ShutdownBlock() {
  if (shown_ && ::IsWindow(window_)) Calls().destroy(window_);
}

}  // namespace ferrox::win32
