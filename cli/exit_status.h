#pragma once
// The console tool's exit statuses.
namespace ferrox::cli {

inline constexpr int kExitDone = 0;
inline constexpr int kExitSomeFileFailed = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitPasswordRefused = 3;
inline constexpr int kExitInterrupted = 130;

}  // namespace ferrox::cli
