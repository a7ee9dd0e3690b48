#pragma once
// Child-window and menu-item identifiers of the main window. Other processes (the
// end-to-end tests, UI automation) find the controls by these numbers, so they never
// change once released.

namespace ferrox {

inline constexpr int kIdListBoxFiles = 101;
inline constexpr int kIdEditPassword = 102;
inline constexpr int kIdButtonCrypt = 103;
inline constexpr int kIdButtonDecrypt = 104;
inline constexpr int kIdButtonOpen = 105;
inline constexpr int kIdProgressBarFile = 106;
inline constexpr int kIdProgressBarAll = 107;
inline constexpr int kIdStatusBar1 = 108;

// PopupMenu1, the list's context menu: N1 "Удалить", N2 a separator, N3 "Очистить".
inline constexpr unsigned kIdMenuN1 = 201;
inline constexpr unsigned kIdMenuN3 = 203;

}  // namespace ferrox
