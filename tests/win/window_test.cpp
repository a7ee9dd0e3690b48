// The real main window, created in this process, examined through Win32 calls.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>  // DROPFILES

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "build_config.h"
#include "platform/win32/application.h"
#include "platform/win32/settings_win32.h"
#include "platform/win32/unique_handle.h"
#include "tests/support/png_writer.h"
#include "ui/layout.h"
#include "ui/win32/Unit1.h"
#include "ui/win32/control_ids.h"
#include "ui/win32/style.h"

namespace ferrox {
namespace {

using win32::FromWide;
using win32::Wide;

// Dispatches what is queued. A destroyed main window posts WM_QUIT; tests create many
// windows on one thread, so it is dropped here.
void Pump() {
  // One message at a time is taken from the thread's queue. PeekMessageW with PM_REMOVE never
  // waits, so the loop ends as soon as the queue is empty. Messages posted while another is being
  // dispatched are picked up by the same call.
  MSG message;
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    // Skipping WM_QUIT, instead of returning, lets the rest of the queue still be dispatched. It
    // also keeps a quit left by one destroyed window from ending the message handling of the next
    // test.
    if (message.message == WM_QUIT) continue;
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}

std::u16string WindowText(HWND window) {
  // GetWindowTextLengthW counts no terminating zero, so one unit is added for it. An empty title
  // gives a one-unit buffer and a copied count of 0.
  std::vector<wchar_t> buffer(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1);
  const int copied = ::GetWindowTextW(window, buffer.data(), static_cast<int>(buffer.size()));
  // The result is built from the count GetWindowTextW actually copied, so the buffer's terminating
  // zero is never part of the string.
  return FromWide(buffer.data(), static_cast<std::size_t>(copied));
}

// Returns true only when every bit in `bits` is set. HasStyle(w, WS_CAPTION | WS_SYSMENU) is false
// if either style is missing, and WS_CAPTION alone needs both of its two bits.
bool HasStyle(HWND window, LONG bits) { return (::GetWindowLongW(window, GWL_STYLE) & bits) == bits; }
bool Shown(HWND window) { return HasStyle(window, WS_VISIBLE); }

// A control's rectangle in the client coordinates of its parent.
ControlRect RectOf(HWND control) {
  // GetWindowRect gives screen coordinates; both corners are then converted below.
  RECT r;
  ::GetWindowRect(control, &r);
  ::MapWindowPoints(nullptr, ::GetParent(control), reinterpret_cast<POINT*>(&r), 2);
  // Corners become left, top, width and height. For example, corners (10, 20) and (110, 60) give
  // {10, 20, 100, 40}.
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

// One call to the replaced message box: its owner, text, caption and MB_ flags, kept for the tests
// to compare.
struct RecordedBox {
  HWND owner;
  std::u16string text;
  std::u16string caption;
  UINT type;
};

// Stands where the message box stands while it lives; every box returns IDOK at once.
class MessageBoxRecorder {
 public:
  // The lambda captures `this`, so the recorder must stay where it is, which is why copying is
  // deleted. It must also outlive every box shown while it is installed. The function it replaces
  // is kept for the destructor.
  MessageBoxRecorder() {
    previous_ = win32::ReplaceMessageBox(
        [this](HWND owner, const std::u16string& text, const std::u16string& caption, UINT type) {
          boxes.push_back({owner, text, caption, type});
          // onShow runs inside the box call, before IDOK is returned. A test can therefore act
          // while the code that showed the box is still waiting for it, as the close-during-batch
          // test does.
          if (onShow) onShow();
          return IDOK;
        });
  }
  // Puts back the function that was current at construction. Recorders that overlap must therefore
  // end in the reverse order of their creation.
  ~MessageBoxRecorder() { win32::ReplaceMessageBox(std::move(previous_)); }
  MessageBoxRecorder(const MessageBoxRecorder&) = delete;
  MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

  std::vector<RecordedBox> boxes;
  std::function<void()> onShow;

 private:
  win32::MessageBoxFunction previous_;
};

// A hooks double: FormCreate calls onCreate when it is set, and every WM_COPYDATA payload is kept
// and answered with copyResult.
class RecordingHooks : public FormHooks {
 public:
  void FormCreate(TFormFerrox& form) override {
    if (onCreate) onCreate(form);
  }
  bool CopyData(TFormFerrox& form, const void* data, std::size_t size) override {
    // The payload is copied into a string of exactly `size` bytes. Embedded zeros are kept, and
    // nothing depends on a terminator.
    copied.emplace_back(static_cast<const char*>(data), size);
    // The form handed to the hook must be the one the global FormFerrox points at.
    EXPECT_EQ(&form, FormFerrox);
    return copyResult;
  }
  std::function<void(TFormFerrox&)> onCreate;
  std::vector<std::string> copied;
  bool copyResult = true;
};

// Which button actions ran, in order, for the doubles below.
std::vector<std::string>& ActionLog() {
  // A function-local static, so all three action doubles append to one list. TearDown empties it,
  // and tests that check it several times clear it before each check.
  static std::vector<std::string> log;
  return log;
}
void RecordCrypt(ActionContext&) { ActionLog().push_back("crypt"); }
void RecordDecrypt(ActionContext&) { ActionLog().push_back("decrypt"); }
void RecordOpen(ActionContext&) { ActionLog().push_back("open"); }

// A drop handle as the shell builds it: DROPFILES, then the wide paths, each ending in
// a zero, and one more zero (two for an empty list, so that nothing reads past it).
HDROP MakeDrop(const std::vector<std::u16string>& paths) {
  // Starts at 2 so that an empty list still ends in two zeros, and each path adds its length plus
  // its own zero. For the paths "ab" and "c" this gives 2 + 3 + 2 = 7 units, of which "ab\0c\0\0"
  // uses six.
  std::size_t units = 2;
  for (const auto& path : paths) units += path.size() + 1;
  // GHND memory is movable and zero-filled, so every terminating zero is already in place and only
  // the paths need copying. Nothing here frees the block; the empty-drop check later expects the
  // window's handling to release it.
  HGLOBAL memory = ::GlobalAlloc(GHND, sizeof(DROPFILES) + units * sizeof(wchar_t));
  auto* header = static_cast<DROPFILES*>(::GlobalLock(memory));
  // pFiles is the byte offset of the first path from the start of the block, so the paths begin
  // right after the header.
  header->pFiles = sizeof(DROPFILES);
  // fWide marks the paths as UTF-16, which is why char16_t units can be copied in directly.
  header->fWide = TRUE;
  auto* out = reinterpret_cast<char16_t*>(reinterpret_cast<BYTE*>(header) + sizeof(DROPFILES));
  for (const auto& path : paths) {
    std::copy(path.begin(), path.end(), out);
    // Steps over the path and one more unit, leaving the zero already there as its terminator.
    out += path.size() + 1;
  }
  ::GlobalUnlock(memory);
  // The HGLOBAL itself is passed as the HDROP that DragQueryFileW and the window read.
  return static_cast<HDROP>(memory);
}

// Each test starts with a fresh main window in the default style. hooks_ is declared before form_,
// so any form still held is destroyed before the hooks it points at.
class MainWindow : public ::testing::Test {
 protected:
  void SetUp() override { Open(); }
  // The form goes first. Pump then drains what its destruction queued, including the dropped
  // WM_QUIT. Only after that are the system style and an empty action log put back for the next
  // test.
  void TearDown() override {
    form_.reset();
    Pump();
    // With false, a name that fails shows no message box, as
    // UnknownStyleShowsAnErrorAndKeepsTheLook checks.
    TrySetStyle(kWindowsStyleName, false);
    ActionLog().clear();
  }

  // Replaces the current window with a new one in `style`. The old window is destroyed and its
  // messages drained first, so no two main windows overlap.
  void Open(std::u16string_view style = kAmakritsStyleName) {
    form_.reset();
    Pump();
    // ASSERT inside a void helper only returns from Open. A caller's loop keeps running, but the
    // fatal failure is still recorded.
    ASSERT_TRUE(TrySetStyle(style, false));
    form_ = std::make_unique<TFormFerrox>(::GetModuleHandleW(nullptr), &hooks_);
    ASSERT_TRUE(form_->Create());
    form_->Show(SW_SHOWNORMAL);
    // Dispatches what creating and showing queued, so the window is settled before the test looks
    // at it.
    Pump();
  }

  // The order is crypt, decrypt, open, matching the three recording doubles.
  void UseRecordingActions() { form_->SetButtonActions({&RecordCrypt, &RecordDecrypt, &RecordOpen}); }

  // SendMessageW is synchronous, so the form has handled the drop when Drop returns. The handle is
  // not freed here.
  void Drop(const std::vector<std::u16string>& paths) {
    ::SendMessageW(form_->Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(paths)), 0);
  }

  std::vector<std::u16string> Entries() {
    std::vector<std::u16string> entries;
    // Entries are read by index from 0 to EntryCount, in list order.
    for (std::size_t i = 0; i < form_->EntryCount(); ++i) entries.push_back(form_->Entry(i));
    return entries;
  }

  HWND C(int id) { return form_->Control(id); }
  // IsWindowEnabled returns a BOOL, which is compared with FALSE to give a bool.
  bool Enabled(int id) { return ::IsWindowEnabled(C(id)) != FALSE; }
  // Encrypt, Decrypt, Open enabled, as the real controls say.
  std::vector<bool> Buttons() { return {Enabled(kIdButtonCrypt), Enabled(kIdButtonDecrypt), Enabled(kIdButtonOpen)}; }

  RecordingHooks hooks_;
  std::unique_ptr<TFormFerrox> form_;
};

TEST_F(MainWindow, SettingsAndStatesAfterCreation) {
  const HWND window = form_->Handle();
  EXPECT_EQ(FormFerrox, form_.get());
  EXPECT_EQ(::FindWindowW(kMainWindowClassName, nullptr), window);
  // The caption is a fixed text followed by a string from the build configuration.
  EXPECT_EQ(WindowText(window), std::u16string(u"Ferrox версия 3.0.1 от ") + FERROX_MAKER_ADDRESS);

  RECT client;
  ::GetClientRect(window, &client);
  // The client origin is always 0, 0, so right and bottom are the client width and height.
  EXPECT_EQ(client.right, 750);
  EXPECT_EQ(client.bottom, 326);
  RECT outer;
  ::GetWindowRect(window, &outer);
  // The window is centred on the screen to within one pixel, which allows for halving odd widths
  // and heights.
  EXPECT_NEAR((outer.left + outer.right) / 2, ::GetSystemMetrics(SM_CXSCREEN) / 2, 1);
  EXPECT_NEAR((outer.top + outer.bottom) / 2, ::GetSystemMetrics(SM_CYSCREEN) / 2, 1);
  EXPECT_TRUE(HasStyle(window, WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_THICKFRAME));
  EXPECT_FALSE(HasStyle(window, WS_MAXIMIZEBOX));
  EXPECT_NE(::GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);

  // Controls: states, places and settings.
  EXPECT_EQ(form_->States(), InitialControlStates());
  // On an empty list, Encrypt and Decrypt start enabled and Open does not.
  EXPECT_EQ(Buttons(), (std::vector<bool>{true, true, false}));
  EXPECT_TRUE(Enabled(kIdListBoxFiles));
  EXPECT_TRUE(Shown(C(kIdListBoxFiles)));
  EXPECT_TRUE(Shown(C(kIdEditPassword)));
  for (int id : {kIdButtonCrypt, kIdButtonDecrypt, kIdButtonOpen, kIdStatusBar1}) EXPECT_TRUE(Shown(C(id))) << id;
  EXPECT_FALSE(Shown(C(kIdProgressBarFile)));
  EXPECT_FALSE(Shown(C(kIdProgressBarAll)));
  EXPECT_FALSE(form_->IsBusy());
  // Each control must stand exactly where the shared layout function puts it for a 750 by 326
  // client area.
  const WindowLayout layout = LayoutForClientSize(750, 326);
  EXPECT_EQ(RectOf(C(kIdListBoxFiles)), layout.listBoxFiles);
  EXPECT_EQ(RectOf(C(kIdEditPassword)), layout.editPassword);
  EXPECT_EQ(RectOf(C(kIdButtonCrypt)), layout.buttonCrypt);
  EXPECT_EQ(RectOf(C(kIdButtonDecrypt)), layout.buttonDecrypt);
  EXPECT_EQ(RectOf(C(kIdButtonOpen)), layout.buttonOpen);
  EXPECT_EQ(RectOf(C(kIdProgressBarFile)), layout.progressBarFile);
  EXPECT_EQ(RectOf(C(kIdProgressBarAll)), layout.progressBarAll);
  EXPECT_EQ(RectOf(C(kIdStatusBar1)), layout.statusBar1);
  EXPECT_EQ(WindowText(C(kIdButtonCrypt)), u"Шифровать");
  EXPECT_EQ(WindowText(C(kIdButtonDecrypt)), u"Расшифровать");
  EXPECT_EQ(WindowText(C(kIdButtonOpen)), u"Открыть");
  for (int id : {kIdButtonCrypt, kIdButtonDecrypt, kIdButtonOpen}) EXPECT_FALSE(HasStyle(C(id), WS_TABSTOP)) << id;

  const HWND list = C(kIdListBoxFiles);
  EXPECT_EQ(form_->EntryCount(), 0u);
  EXPECT_FALSE(HasStyle(list, LBS_SORT));
  EXPECT_FALSE(HasStyle(list, LBS_MULTIPLESEL));
  EXPECT_FALSE(HasStyle(list, LBS_EXTENDEDSEL));
  EXPECT_FALSE(HasStyle(list, WS_HSCROLL));
  // The item height is checked because the screenshot test and the item-rectangle clicks in other
  // tests rely on the list's rows.
  EXPECT_EQ(::SendMessageW(list, LB_GETITEMHEIGHT, 0, 0), 13);

  const HWND edit = C(kIdEditPassword);
  EXPECT_EQ(::GetFocus(), edit);
  EXPECT_TRUE(HasStyle(edit, ES_PASSWORD));
  EXPECT_EQ(::SendMessageW(edit, EM_GETPASSWORDCHAR, 0, 0), L'*');
  // The limit is compared as unsigned long long so that a large value is not read as negative.
  EXPECT_GE(static_cast<unsigned long long>(::SendMessageW(edit, EM_GETLIMITTEXT, 0, 0)), 0x7FFFFFFEull);
  std::u16string password = form_->PasswordText();
  EXPECT_EQ(password, win32::kBuiltInDefaultPassword);
  // The length check keeps the equality above from passing on two empty strings.
  EXPECT_EQ(password.size(), 17u);
  EXPECT_TRUE(form_->PasswordMasked());

  // Two empty 50-pixel panels.
  const HWND status = C(kIdStatusBar1);
  int rights[4] = {};
  // SB_GETPARTS with room for four right edges returns the part count. Two parts with edges 50 and
  // 100 make two panels 50 pixels wide.
  EXPECT_EQ(::SendMessageW(status, SB_GETPARTS, 4, reinterpret_cast<LPARAM>(rights)), 2);
  EXPECT_EQ(rights[0], 50);
  EXPECT_EQ(rights[1], 100);
  // The low word of SB_GETTEXTLENGTHW is the text length; the high word carries drawing flags and
  // is ignored.
  for (WPARAM part : {0, 1}) EXPECT_EQ(LOWORD(::SendMessageW(status, SB_GETTEXTLENGTHW, part, 0)), 0);

  // The minimum outer size holds when the window is made smaller.
  ::SetWindowPos(window, nullptr, 0, 0, 100, 100, SWP_NOMOVE | SWP_NOZORDER);
  ::GetWindowRect(window, &outer);
  // A 100 by 100 request comes back as 400 by 200, so the minimum is enforced on the outer
  // rectangle, not on the client area.
  EXPECT_EQ(outer.right - outer.left, 400);
  EXPECT_EQ(outer.bottom - outer.top, 200);
}

// Carries the window whose tooltip is sought in, and the tooltip found out, through
// EnumThreadWindows.
struct TooltipSearch {
  HWND owner;
  HWND tooltip;
};

// EnumThreadWindows visits this thread's top-level windows. A tooltip control is one, owned by the
// window it serves, so the class name and the owner pick it out. If several match, the last one
// wins.
BOOL CALLBACK FindOwnedTooltip(HWND window, LPARAM data) {
  auto* s = reinterpret_cast<TooltipSearch*>(data);
  wchar_t name[64] = {};
  ::GetClassNameW(window, name, 64);
  if (std::wstring(name) == TOOLTIPS_CLASSW && ::GetWindow(window, GW_OWNER) == s->owner) s->tooltip = window;
  // Returning TRUE keeps the enumeration going over every window.
  return TRUE;
}

TEST_F(MainWindow, HintBelongsToThePasswordFieldAlone) {
  TooltipSearch search{form_->Handle(), nullptr};
  ::EnumThreadWindows(::GetCurrentThreadId(), FindOwnedTooltip, reinterpret_cast<LPARAM>(&search));
  ASSERT_NE(search.tooltip, nullptr);
  // Exactly one tool, so no other control carries a hint.
  ASSERT_EQ(::SendMessageW(search.tooltip, TTM_GETTOOLCOUNT, 0, 0), 1);
  wchar_t text[128] = {};
  TOOLINFOW tool{};
  tool.cbSize = TTTOOLINFOW_V2_SIZE;
  // The control copies the tool's text into this buffer, and 128 units hold the expected hint.
  tool.lpszText = text;
  ASSERT_TRUE(::SendMessageW(search.tooltip, TTM_ENUMTOOLSW, 0, reinterpret_cast<LPARAM>(&tool)));
  // uId holds the window handle of the tool, which must be the password field.
  EXPECT_EQ(reinterpret_cast<HWND>(tool.uId), C(kIdEditPassword));
  EXPECT_EQ(std::wstring(text), L"Кликните дважды чтобы увидеть пароль");
}

// The bytes of a value: the text's code units, with or without its terminating zero.
std::vector<BYTE> StoredText(const std::u16string& text, bool terminated = true) {
  // c_str() guarantees the terminating zero, so including it reads within the string. u"ab" gives
  // 6 bytes with the terminator and 4 without.
  const auto* bytes = reinterpret_cast<const BYTE*>(text.c_str());
  return {bytes, bytes + (text.size() + (terminated ? 1 : 0)) * sizeof(char16_t)};
}

TEST_F(MainWindow, DefaultPasswordComesFromTheUserSettingWhenPresent) {
  HKEY opened = nullptr;
  // KEY_SET_VALUE is enough both for writing each case and for deleting the value afterwards.
  ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, win32::kSettingsKeyPath, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                              &opened, nullptr),
            ERROR_SUCCESS);
  win32::UniqueRegistryKey key(opened);
  // Read by the expandable case; %FERROX_NOT_SET% stays unexpanded because no such variable is
  // set.
  ASSERT_TRUE(::SetEnvironmentVariableW(L"FERROX_TEST_PART", L"из окружения"));
  const std::u16string secret = u"секрет";
  auto unreadable = [](const std::u16string& what) {
    return u"Пароль по умолчанию не прочитан: значение DefaultPassword в разделе реестра "
           u"HKEY_CURRENT_USER\\Software\\Ferrox " + what + u". Поле пароля оставлено пустым.";
  };
  // u"секрет" is 6 units, so 14 bytes with its terminator. Dropping the last byte leaves 13, which
  // cannot be whole UTF-16 units.
  std::vector<BYTE> odd = StoredText(secret);
  odd.pop_back();
  // Four bytes for a REG_DWORD value; only its type matters to the case.
  const std::vector<BYTE> number = {0x2A, 0, 0, 0};
  // 1000 units, 2002 bytes with the terminator, to show that a long value is not cut.
  const std::u16string longText(1000, u'щ');
  struct Case {
    const char* name;
    DWORD type;
    std::vector<BYTE> stored;
    std::u16string expected;
    std::optional<std::u16string> problem;
  };
  const Case cases[] = {
      {"text", REG_SZ, StoredText(u"другой пароль"), u"другой пароль", std::nullopt},
      {"empty text", REG_SZ, StoredText(u""), u"", std::nullopt},
      {"no bytes", REG_SZ, {}, u"", std::nullopt},
      {"no terminator", REG_SZ, StoredText(secret, false), secret, std::nullopt},
      {"long text", REG_SZ, StoredText(longText), longText, std::nullopt},
      {"expandable", REG_EXPAND_SZ, StoredText(u"%FERROX_TEST_PART%-пароль-%FERROX_NOT_SET%"),
       u"из окружения-пароль-%FERROX_NOT_SET%", std::nullopt},
      // Present but not text: an empty field and a message that names the setting.
      {"odd size", REG_SZ, odd, u"", unreadable(u"содержит нечётное число байтов")},
      {"odd size, expandable", REG_EXPAND_SZ, odd, u"", unreadable(u"содержит нечётное число байтов")},
      {"binary", REG_BINARY, StoredText(secret), u"",
       unreadable(u"имеет тип REG_BINARY, а не REG_SZ или REG_EXPAND_SZ")},
      {"number", REG_DWORD, number, u"", unreadable(u"имеет тип REG_DWORD, а не REG_SZ или REG_EXPAND_SZ")},
      {"several texts", REG_MULTI_SZ, StoredText(secret + u'\0'), u"",
       unreadable(u"имеет тип REG_MULTI_SZ, а не REG_SZ или REG_EXPAND_SZ")},
  };
  // Each case overwrites the one value and then opens a new window, so the setting is read during
  // that window's creation.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(::RegSetValueExW(key.Get(), win32::kDefaultPasswordValueName, 0, c.type, c.stored.data(),
                               static_cast<DWORD>(c.stored.size())),
              ERROR_SUCCESS);
    // Created before Open so that a box shown at creation is caught. It is destroyed at the end of
    // each round, before the next case.
    MessageBoxRecorder recorder;
    Open();
    EXPECT_EQ(form_->PasswordText(), c.expected);
    if (c.problem) {
      // ASSERT ends the test here, so boxes[0] is never read from an empty list.
      ASSERT_EQ(recorder.boxes.size(), 1u);
      EXPECT_EQ(recorder.boxes[0].text, *c.problem);
      // The type must be exactly MB_OK | MB_ICONERROR, not merely contain the icon.
      EXPECT_EQ(recorder.boxes[0].type, static_cast<UINT>(MB_OK | MB_ICONERROR));
    } else {
      EXPECT_TRUE(recorder.boxes.empty());
    }
  }
  // Absent value, then absent key: the built-in text, without a word.
  ::RegDeleteValueW(key.Get(), win32::kDefaultPasswordValueName);
  // The key handle is released before the second round deletes the key itself.
  key = win32::UniqueRegistryKey();
  // In the first round only the value is absent; in the second the whole key is gone.
  for (bool keyToo : {false, true}) {
    SCOPED_TRACE(keyToo ? "no key" : "no value");
    if (keyToo) {
      // The key may hold the list of unfinished work too.
      ASSERT_EQ(::RegDeleteTreeW(HKEY_CURRENT_USER, win32::kSettingsKeyPath), ERROR_SUCCESS);
    }
    MessageBoxRecorder recorder;
    Open();
    EXPECT_EQ(form_->PasswordText(), win32::kBuiltInDefaultPassword);
    EXPECT_TRUE(recorder.boxes.empty());
  }
  ::SetEnvironmentVariableW(L"FERROX_TEST_PART", nullptr);
}

TEST_F(MainWindow, FormCreateRunsInsideCreationWithTheControlsThere) {
  bool ran = false;
  // Set before Open, so the hook runs during the creation of the next window.
  hooks_.onCreate = [&](TFormFerrox& form) {
    ran = true;
    EXPECT_EQ(&form, FormFerrox);
    EXPECT_NE(form.Handle(), nullptr);
    // Not yet visible: FormCreate runs before Show.
    EXPECT_FALSE(::IsWindowVisible(form.Handle()));
    EXPECT_NE(form.Control(kIdListBoxFiles), nullptr);
    form.AppendEntry(u"C:\\x\\a.txt.fxen");
    ControlStates states = form.States();
    // The states derived from the appended path are applied inside creation. A .fxen entry makes
    // Decrypt and Open enabled and Encrypt disabled, and the check after Open shows that creation
    // keeps them.
    ApplyBarePath(states, form.Entry(0));
    form.SetStates(states);
  };
  Open();
  EXPECT_TRUE(ran);
  EXPECT_EQ(Entries(), (std::vector<std::u16string>{u"C:\\x\\a.txt.fxen"}));
  EXPECT_EQ(Buttons(), (std::vector<bool>{false, true, true}));
}

TEST_F(MainWindow, CopyDataGoesToTheHooks) {
  const std::string record = "handed over";
  // Only the byte count and the pointer reach the hooks; the bytes are not modified.
  COPYDATASTRUCT data{7, static_cast<DWORD>(record.size()), const_cast<char*>(record.data())};
  // The hook's copyResult (true, then false) is what the window returns to the sender.
  EXPECT_EQ(::SendMessageW(form_->Handle(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)), TRUE);
  hooks_.copyResult = false;
  EXPECT_EQ(::SendMessageW(form_->Handle(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)), FALSE);
  EXPECT_EQ(hooks_.copied, (std::vector<std::string>{record, record}));

  // A second form, made without hooks, answers WM_COPYDATA with FALSE. It lives alongside form_
  // until the end of the test.
  TFormFerrox bare(::GetModuleHandleW(nullptr), nullptr);
  ASSERT_TRUE(bare.Create());
  EXPECT_EQ(::SendMessageW(bare.Handle(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)), FALSE);
}

TEST_F(MainWindow, DropsAppendAsTheyCameAndTheLastPathSetsTheButtons) {
  // 3 + 120 + 6 + 150 + 9 = 288 units, longer than MAX_PATH. It contains ".fxen" only in a folder
  // name.
  const std::u16string longPath =
      u"C:\\" + std::u16string(120, u'д') + u".fxen\\" + std::u16string(150, u'e') + u"\\file.txt";
  ASSERT_GT(longPath.size(), 260u);
  struct Case {
    std::vector<std::u16string> drop;
    std::vector<bool> buttons;  // Encrypt, Decrypt, Open
  };
  // The cases show that only the last path counts, and that it enables Decrypt and Open when it
  // contains ".fxen" in lower case anywhere: "a.fxen.txt" and the long path do, "A.TXT.FXEN" and
  // "C:\docs" do not.
  const Case cases[] = {
      {{u"C:\\docs\\plain.txt", u"C:\\docs\\secret.txt.fxen"}, {false, true, true}},
      {{u"C:\\docs\\secret.txt.fxen", u"C:\\docs\\plain.txt"}, {true, false, false}},
      {{u"C:\\docs\\a.fxen.txt"}, {false, true, true}},
      {{u"C:\\docs\\A.TXT.FXEN"}, {true, false, false}},
      {{u"C:\\docs"}, {true, false, false}},
      {{longPath}, {false, true, true}},
      {{u"C:\\docs\\plain.txt", u"C:\\docs\\plain.txt"}, {true, false, false}},
  };
  // Entries accumulate over all cases, because a drop appends and never replaces.
  std::vector<std::u16string> expected;
  for (const Case& c : cases) {
    Drop(c.drop);
    expected.insert(expected.end(), c.drop.begin(), c.drop.end());
    EXPECT_EQ(Entries(), expected);
    // The size printed on failure tells the long path apart from the short ones.
    EXPECT_EQ(Buttons(), c.buttons) << c.drop.back().size();
  }

  // A drop of nothing changes nothing, and its handle is released all the same. (Wine's
  // shell counts an empty list as one empty path, so there the count is checked first.)
  form_->N3Click();
  // N3Click clears the list, which leaves all three buttons disabled before the empty drop.
  const ControlStates before = form_->States();
  const HDROP empty = MakeDrop({});
  // An index of 0xFFFFFFFF asks DragQueryFileW for the number of paths instead of a path.
  const UINT emptyCount = ::DragQueryFileW(empty, 0xFFFFFFFF, nullptr, 0);
  ::SendMessageW(form_->Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(empty), 0);
  // GlobalSize returns 0 once the block is freed, showing the window released the handle even
  // though it added nothing.
  EXPECT_EQ(::GlobalSize(empty), 0u);
  if (emptyCount == 0) {
    EXPECT_EQ(form_->EntryCount(), 0u);
    EXPECT_EQ(form_->States(), before);
    EXPECT_EQ(Buttons(), (std::vector<bool>{false, false, false}));
  } else {
    std::cout << "[   NOTE   ] this system's DragQueryFileW counts " << emptyCount
              << " item(s) in an empty drop; the zero-item case cannot be built here\n";
    // Clears the list again, since the window took the empty path it was given.
    form_->N3Click();
  }

  // After Clear a drop enables buttons again.
  Drop({u"C:\\b.txt.fxen"});
  EXPECT_EQ(Buttons(), (std::vector<bool>{false, true, true}));
}

// Logs WM_ENABLE and WM_SHOWWINDOW of the controls, to see the order of the changes.
class StateChangeLog {
 public:
  // Every watched control is subclassed with the same id and a pointer to `events`. The log must
  // therefore stay in place and end before the form's controls are destroyed.
  explicit StateChangeLog(TFormFerrox& form) {
    for (int id : {kIdListBoxFiles, kIdEditPassword, kIdButtonCrypt, kIdButtonDecrypt, kIdButtonOpen,
                   kIdProgressBarFile, kIdProgressBarAll}) {
      const HWND control = form.Control(id);
      ::SetWindowSubclass(control, &Proc, kId, reinterpret_cast<DWORD_PTR>(&events));
      controls_.push_back(control);
    }
  }
  ~StateChangeLog() {
    // Removing the subclasses with the same procedure and id leaves the controls as they were.
    for (HWND control : controls_) ::RemoveWindowSubclass(control, &Proc, kId);
  }
  StateChangeLog(const StateChangeLog&) = delete;
  StateChangeLog& operator=(const StateChangeLog&) = delete;

  std::vector<std::string> events;

 private:
  // The subclass id, distinct from the 99 used for the Enter watcher.
  static constexpr UINT_PTR kId = 77;
  static std::string Name(HWND control) {
    switch (::GetDlgCtrlID(control)) {
      case kIdListBoxFiles:
        return "list";
      case kIdEditPassword:
        return "password";
      case kIdButtonCrypt:
        return "crypt";
      case kIdButtonDecrypt:
        return "decrypt";
      case kIdButtonOpen:
        return "open";
      case kIdProgressBarFile:
        return "fileBar";
      case kIdProgressBarAll:
        return "batchBar";
      default:
        return "?";
    }
  }
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
    auto* log = reinterpret_cast<std::vector<std::string>*>(data);
    if (message == WM_ENABLE) log->push_back(Name(window) + (wParam ? " enabled" : " disabled"));
    // lParam is 0 only when the change comes from a ShowWindow call, not from the parent being
    // shown, hidden or minimized.
    if (message == WM_SHOWWINDOW && lParam == 0) log->push_back(Name(window) + (wParam ? " shown" : " hidden"));
    // Every message still goes on to the control, so logging changes nothing in its behaviour.
    return ::DefSubclassProc(window, message, wParam, lParam);
  }
  std::vector<HWND> controls_;
};

TEST_F(MainWindow, BusyLayoutStepsInOrderAndDropsStillArrive) {
  ControlStates all = form_->States();
  // Open is enabled first, so all three buttons have an enabled state to lose and each one is
  // logged.
  all.openEnabled = true;
  form_->SetStates(all);
  {
    StateChangeLog log(*form_);
    form_->EnterBusyMode();
    // The expected sequence pins down the order: inputs are disabled, the password field hides,
    // the bars show, and then the buttons hide.
    EXPECT_EQ(log.events, (std::vector<std::string>{
                              "list disabled", "crypt disabled", "open disabled", "password hidden", "decrypt disabled",
                              "fileBar shown", "batchBar shown", "crypt hidden", "decrypt hidden", "open hidden"}));
  }
  EXPECT_TRUE(form_->IsBusy());
  ControlStates busy = all;
  ApplyBusyMode(busy);
  // The window's states must match the shared ApplyBusyMode rule applied to the same start.
  EXPECT_EQ(form_->States(), busy);
  EXPECT_FALSE(Enabled(kIdListBoxFiles));
  EXPECT_FALSE(Shown(C(kIdEditPassword)));
  for (int id : {kIdButtonCrypt, kIdButtonDecrypt, kIdButtonOpen}) {
    EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_FALSE(Shown(C(id))) << id;
  }
  EXPECT_TRUE(Shown(C(kIdProgressBarFile)));
  EXPECT_TRUE(Shown(C(kIdProgressBarAll)));
  // The bars stand where the password field and the buttons were.
  const WindowLayout layout = LayoutForClientSize(750, 326);
  EXPECT_EQ(RectOf(C(kIdProgressBarFile)), layout.progressBarFile);
  EXPECT_EQ(RectOf(C(kIdProgressBarAll)), layout.progressBarAll);

  // A drop is taken: the entry joins, the hidden buttons change, nothing shows.
  Drop({u"C:\\late.txt"});
  EXPECT_EQ(Entries(), (std::vector<std::u16string>{u"C:\\late.txt"}));
  EXPECT_TRUE(Enabled(kIdButtonCrypt));
  EXPECT_FALSE(Shown(C(kIdButtonCrypt)));
  // The list's menu is out of reach, and no button starts a second batch.
  UseRecordingActions();
  ::SendMessageW(form_->Handle(), WM_COMMAND, MAKEWPARAM(kIdMenuN3, 0), 0);
  // Clear from the menu command is ignored while busy, so the entry is still there.
  EXPECT_EQ(form_->EntryCount(), 1u);
  ::SendMessageW(C(kIdButtonCrypt), BM_CLICK, 0, 0);
  // Even with Encrypt enabled, its click starts no action during a batch.
  EXPECT_TRUE(ActionLog().empty());
}

TEST_F(MainWindow, DeleteAndClear) {
  for (const char16_t* path : {u"C:\\a", u"C:\\b", u"C:\\c"}) form_->AppendEntry(path);
  const HWND list = C(kIdListBoxFiles);
  const auto menu = [&](unsigned id) { ::SendMessageW(form_->Handle(), WM_COMMAND, MAKEWPARAM(id, 0), 0); };

  // Nothing selected: Delete does nothing. A right click selects nothing either.
  RECT item;
  ::SendMessageW(list, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&item));
  ::SendMessageW(list, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(item.left + 5, item.top + 3));
  // LB_ERR means no item is selected.
  EXPECT_EQ(::SendMessageW(list, LB_GETCURSEL, 0, 0), LB_ERR);
  // kIdMenuN1 is Delete, which needs a selected item; with none, all three entries stay.
  menu(kIdMenuN1);
  EXPECT_EQ(form_->EntryCount(), 3u);

  ::SendMessageW(list, LB_SETCURSEL, 1, 0);
  menu(kIdMenuN1);
  EXPECT_EQ(Entries(), (std::vector<std::u16string>{u"C:\\a", u"C:\\c"}));
  // After deleting, Encrypt and Decrypt are enabled and Open is not, as on a fresh window.
  EXPECT_EQ(Buttons(), (std::vector<bool>{true, true, false}));

  // Clear disables Decrypt, Open and Encrypt, in that order; on an empty list too.
  ControlStates all = form_->States();
  all.openEnabled = true;
  // All three buttons are enabled, so Clear has three changes to log.
  form_->SetStates(all);
  {
    StateChangeLog log(*form_);
    menu(kIdMenuN3);
    EXPECT_EQ(log.events, (std::vector<std::string>{"decrypt disabled", "open disabled", "crypt disabled"}));
  }
  EXPECT_EQ(form_->EntryCount(), 0u);
  // Enabled again before clearing an already empty list, to show that Clear disables the buttons
  // there too.
  form_->SetStates(all);
  menu(kIdMenuN3);
  EXPECT_EQ(Buttons(), (std::vector<bool>{false, false, false}));
  // Deleting on an empty list changes nothing.
  menu(kIdMenuN1);
  EXPECT_EQ(form_->EntryCount(), 0u);
  // A path handed over after Clear joins the list; the buttons stay disabled.
  form_->AppendEntry(u"C:\\handed.txt");
  EXPECT_EQ(Buttons(), (std::vector<bool>{false, false, false}));
}

TEST_F(MainWindow, EnterClicksTheFirstEnabledOfEncryptOpenDecrypt) {
  UseRecordingActions();
  const HWND edit = C(kIdEditPassword);
  const std::u16string password = form_->PasswordText();
  struct Case {
    bool crypt, decrypt, open;
    const char* expected;  // nullptr: no action
  };
  // Encrypt wins over Open, and Open over Decrypt. For example, {false, true, true} runs "open",
  // and all disabled runs nothing.
  const Case cases[] = {
      {false, false, false, nullptr}, {true, false, false, "crypt"}, {false, true, false, "decrypt"},
      {false, false, true, "open"},   {true, true, false, "crypt"},  {true, false, true, "crypt"},
      {false, true, true, "open"},    {true, true, true, "crypt"},
  };
  // The main Enter key and the keypad's (the extended-key bit set): the same code.
  const LPARAM keyData[] = {0x001C0001, 0x011C0001};
  for (const Case& c : cases) {
    for (LPARAM data : keyData) {
      ControlStates states = form_->States();
      states.cryptEnabled = c.crypt;
      states.decryptEnabled = c.decrypt;
      states.openEnabled = c.open;
      form_->SetStates(states);
      // Cleared for each key variant, so each expectation sees only its own press.
      ActionLog().clear();
      ::SendMessageW(edit, WM_KEYDOWN, VK_RETURN, data);
      const std::vector<std::string> expected =
          c.expected ? std::vector<std::string>{c.expected} : std::vector<std::string>{};
      // data >> 24 is 0 for the main key and 1 for the keypad one, which names the failing
      // variant.
      EXPECT_EQ(ActionLog(), expected) << c.crypt << c.decrypt << c.open << " keypad " << (data >> 24);
    }
  }

  // Other keys go to the field as usual.
  form_->SetStates(InitialControlStates());
  ActionLog().clear();
  const int end = ::GetWindowTextLengthW(edit);
  ::SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(end), end);
  ::SendMessageW(edit, WM_CHAR, L'x', 1);
  EXPECT_TRUE(ActionLog().empty());
  EXPECT_EQ(form_->PasswordText(), password + u"x");
  // Enter in the list does nothing.
  ::SendMessageW(C(kIdListBoxFiles), WM_KEYDOWN, VK_RETURN, 0x001C0001);
  EXPECT_TRUE(ActionLog().empty());
}

// Notes each Enter character (WM_CHAR or WM_SYSCHAR) that reaches the subclassed window.
LRESULT CALLBACK NoteEnterCharacters(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                     DWORD_PTR seen) {
  // Both '\r' and '\n' count, since either would be a character produced by the Enter key.
  if ((message == WM_CHAR || message == WM_SYSCHAR) && (wParam == L'\r' || wParam == L'\n')) {
    reinterpret_cast<std::vector<UINT>*>(seen)->push_back(message);
  }
  return ::DefSubclassProc(window, message, wParam, lParam);
}

// Real key presses through the input queue: the modifiers make no difference (with Alt
// held the key comes as a system key), the key is used up (the field gets no character
// from it, and no system character that would beep) and the focus stays put.
TEST_F(MainWindow, EnterWithModifiersThroughTheInputQueue) {
  // SendInput goes to the foreground window's focus, so the window is brought forward and the
  // field focused before any key is sent.
  UseRecordingActions();
  const HWND edit = C(kIdEditPassword);
  ::SetForegroundWindow(form_->Handle());
  ::SetFocus(edit);
  Pump();
  ASSERT_EQ(::GetFocus(), edit);
  const std::u16string password = form_->PasswordText();
  // Enter characters that reach the field: a WM_CHAR would type into it, a WM_SYSCHAR
  // (Alt held) would end in the system's beep.
  std::vector<UINT> enterCharacters;
  const SUBCLASSPROC watch = NoteEnterCharacters;
  // The watcher is installed after the focus is settled and removed at the end with the same
  // procedure and id.
  ASSERT_TRUE(::SetWindowSubclass(edit, watch, 99, reinterpret_cast<DWORD_PTR>(&enterCharacters)));
  for (WORD modifier : {WORD{0}, WORD{VK_SHIFT}, WORD{VK_CONTROL}, WORD{VK_MENU}}) {
    std::vector<INPUT> inputs;
    // Each call adds one key event; `up` selects the release.
    auto key = [&](WORD vk, bool up) {
      INPUT input{};
      input.type = INPUT_KEYBOARD;
      input.ki.wVk = vk;
      input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
      inputs.push_back(input);
    };
    // The modifier is pressed before Enter and released after it, so Enter goes down and up while
    // the modifier is held.
    if (modifier != 0) key(modifier, false);
    key(VK_RETURN, false);
    key(VK_RETURN, true);
    if (modifier != 0) key(modifier, true);
    ActionLog().clear();
    // SendInput returns the number of events it inserted, and anything short of all of them means
    // the input was blocked.
    ASSERT_EQ(::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)), inputs.size());
    // Waits up to 200 rounds of 10 ms, about two seconds, for the input to come through and run
    // the action.
    for (int i = 0; i < 200 && ActionLog().empty(); ++i) {
      ::Sleep(10);
      Pump();
    }
    // A last pump collects any character message generated after the action ran, so the check
    // below can see it.
    Pump();
    EXPECT_EQ(ActionLog(), (std::vector<std::string>{"crypt"})) << modifier;
    EXPECT_EQ(form_->PasswordText(), password);
    EXPECT_EQ(::GetFocus(), edit);
    EXPECT_TRUE(enterCharacters.empty()) << modifier;
    // Emptied after each modifier, so a failure names the modifier that caused it.
    enterCharacters.clear();
  }
  ::RemoveWindowSubclass(edit, watch, 99);
}

TEST_F(MainWindow, ButtonsClickLikeSpeedButtons) {
  UseRecordingActions();
  const HWND edit = C(kIdEditPassword);
  ::SetFocus(edit);
  // BM_CLICK clicks an enabled button; a disabled one ignores it.
  ::SendMessageW(C(kIdButtonOpen), BM_CLICK, 0, 0);
  ::SendMessageW(C(kIdButtonDecrypt), BM_CLICK, 0, 0);
  EXPECT_EQ(ActionLog(), (std::vector<std::string>{"decrypt"}));
  // A mouse click runs the action and leaves the focus where it was.
  ActionLog().clear();
  const HWND crypt = C(kIdButtonCrypt);
  ::SendMessageW(crypt, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
  EXPECT_EQ(::GetFocus(), edit);
  EXPECT_TRUE(ActionLog().empty());
  ::SendMessageW(crypt, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
  EXPECT_EQ(ActionLog(), (std::vector<std::string>{"crypt"}));
  EXPECT_EQ(::GetFocus(), edit);
  // Released outside the button: no click.
  ActionLog().clear();
  ::SendMessageW(crypt, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
  ::SendMessageW(crypt, WM_LBUTTONUP, 0, MAKELPARAM(-50, 10));
  EXPECT_TRUE(ActionLog().empty());
}

TEST_F(MainWindow, TabMovesBetweenPasswordAndList) {
  const HWND edit = C(kIdEditPassword);
  const HWND list = C(kIdListBoxFiles);
  ASSERT_EQ(::GetFocus(), edit);
  ::SendMessageW(edit, WM_KEYDOWN, VK_TAB, 0x000F0001);
  EXPECT_EQ(::GetFocus(), list);
  ::SendMessageW(list, WM_KEYDOWN, VK_TAB, 0x000F0001);
  EXPECT_EQ(::GetFocus(), edit);
  // The text is unchanged, so no tab character reached the field.
  EXPECT_EQ(form_->PasswordText(), win32::kBuiltInDefaultPassword);
}

// While the list's menu is open (its own modal loop), a timer looks at it and closes it.
struct MenuProbe {
  static inline bool opened = false;
  static inline std::vector<std::wstring> items;
  // Runs from the menu's own modal loop, which dispatches WM_TIMER. "#32768" is the system class
  // of popup menu windows.
  static void CALLBACK Look(HWND, UINT, UINT_PTR, DWORD) {
    const HWND menuWindow = ::FindWindowW(L"#32768", nullptr);
    if (menuWindow != nullptr && ::IsWindowVisible(menuWindow)) {
      opened = true;
      // MN_GETHMENU asks the menu window for the menu it shows, whose item texts are read by
      // position.
      const auto menu = reinterpret_cast<HMENU>(::SendMessageW(menuWindow, MN_GETHMENU, 0, 0));
      for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
        wchar_t text[64] = {};
        ::GetMenuStringW(menu, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
        items.push_back(text);
      }
    }
    ::EndMenu();
  }
  // Sends WM_CONTEXTMENU as from `source`; says whether a menu opened.
  static bool Open(HWND form, HWND source) {
    opened = false;
    items.clear();
    // A thread timer with no window fires only while a message loop runs. If no menu opens,
    // SendMessageW returns before the timer fires and KillTimer removes it.
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 100, &Look);
    // A point in the source's client area (a right click on the title bar would open
    // the system menu, which every window has).
    POINT point{20, 20};
    ::ClientToScreen(source, &point);
    ::SendMessageW(form, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(source), MAKELPARAM(point.x, point.y));
    ::KillTimer(nullptr, timer);
    // True only if a visible menu window was seen while the message was being handled.
    return opened;
  }
};

TEST_F(MainWindow, ContextMenuBelongsToTheIdleListAlone) {
  for (const char16_t* path : {u"C:\\a", u"C:\\b"}) form_->AppendEntry(path);
  EXPECT_TRUE(MenuProbe::Open(form_->Handle(), C(kIdListBoxFiles)));
  // The separator reads as an empty string between Delete and Clear.
  EXPECT_EQ(MenuProbe::items, (std::vector<std::wstring>{L"Удалить", L"", L"Очистить"}));
  // Opening it selected nothing and changed nothing.
  EXPECT_EQ(::SendMessageW(C(kIdListBoxFiles), LB_GETCURSEL, 0, 0), LB_ERR);
  EXPECT_EQ(form_->EntryCount(), 2u);
  // The window itself and the password field open no menu; only the list does.
  EXPECT_FALSE(MenuProbe::Open(form_->Handle(), form_->Handle()));
  EXPECT_FALSE(MenuProbe::Open(form_->Handle(), C(kIdEditPassword)));
  form_->EnterBusyMode();
  // Once busy, the list opens no menu either.
  EXPECT_FALSE(MenuProbe::Open(form_->Handle(), C(kIdListBoxFiles)));
}

TEST_F(MainWindow, DoubleClickTogglesTheMasking) {
  const HWND edit = C(kIdEditPassword);
  const std::u16string password = form_->PasswordText();
  // Each double-click flips the masking, starting from masked: off, on, off.
  const std::pair<wchar_t, bool> expected[] = {{L'\0', false}, {L'*', true}, {L'\0', false}};
  for (const auto& [character, masked] : expected) {
    ::SendMessageW(edit, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(10, 10));
    ::SendMessageW(edit, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
    EXPECT_EQ(::SendMessageW(edit, EM_GETPASSWORDCHAR, 0, 0), character);
    EXPECT_EQ(form_->PasswordMasked(), masked);
    EXPECT_EQ(form_->PasswordText(), password);
  }
}

TEST_F(MainWindow, ResizingMovesTheControlsWithTheirEdges) {
  const HWND window = form_->Handle();
  struct Size {
    int width, height;
  };
  for (const Size size : {Size{1000, 500}, Size{760, 330}, Size{750, 326}, Size{1200, 700}}) {
    // The wanted client size is turned into an outer size with the window's own styles, so the
    // client area comes out exact.
    RECT outer{0, 0, size.width, size.height};
    ::AdjustWindowRectEx(&outer, static_cast<DWORD>(::GetWindowLongW(window, GWL_STYLE)), FALSE,
                         static_cast<DWORD>(::GetWindowLongW(window, GWL_EXSTYLE)));
    ::SetWindowPos(window, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                   SWP_NOMOVE | SWP_NOZORDER);
    RECT client;
    ::GetClientRect(window, &client);
    ASSERT_EQ(client.right, size.width);
    ASSERT_EQ(client.bottom, size.height);
    const WindowLayout layout = LayoutForClientSize(size.width, size.height);
    EXPECT_EQ(RectOf(C(kIdListBoxFiles)), layout.listBoxFiles);
    // The list's bottom edge is always 130 pixels above the client bottom.
    EXPECT_EQ(RectOf(C(kIdListBoxFiles)).Bottom(), size.height - 130);
    EXPECT_EQ(RectOf(C(kIdEditPassword)), layout.editPassword);
    EXPECT_EQ(RectOf(C(kIdButtonCrypt)), layout.buttonCrypt);
    // Decrypt and Open keep their distances from the right and bottom edges. At 750 by 326,
    // Decrypt starts at x 255, y 260, and Open at x 502, 6 pixels after Decrypt's right edge.
    EXPECT_EQ(RectOf(C(kIdButtonDecrypt)), (ControlRect{size.width - 495, size.height - 66, 241, 41}));
    EXPECT_EQ(RectOf(C(kIdButtonOpen)), (ControlRect{size.width - 248, size.height - 66, 241, 41}));
    EXPECT_EQ(RectOf(C(kIdProgressBarFile)), layout.progressBarFile);
    EXPECT_EQ(RectOf(C(kIdProgressBarAll)), layout.progressBarAll);
    EXPECT_EQ(RectOf(C(kIdStatusBar1)), layout.statusBar1);
  }
}

TEST_F(MainWindow, UnknownStyleShowsAnErrorAndKeepsTheLook) {
  MessageBoxRecorder boxes;
  // The caption of the error box is taken from the application title.
  win32::SetApplicationTitle(u"Заголовок");
  EXPECT_FALSE(TrySetStyle(u"Нет такого"));
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_NE(boxes.boxes[0].text.find(u"Нет такого"), std::u16string::npos);
  EXPECT_EQ(boxes.boxes[0].caption, u"Заголовок");
  // Only the icon bits are compared, leaving the other flags free.
  EXPECT_EQ(boxes.boxes[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
  // The failed call kept the style that was active before.
  EXPECT_TRUE(ActiveStyle().themed);
  EXPECT_FALSE(TrySetStyle(u"amakrits", false));
  EXPECT_EQ(boxes.boxes.size(), 1u);
  // An empty title is put back for the next tests.
  win32::SetApplicationTitle(u"");
}

// A fresh folder under the system's temporary folder, removed with what it holds.
class TempFolder {
 public:
  TempFolder() {
    wchar_t base[MAX_PATH + 1] = {};
    ::GetTempPathW(MAX_PATH + 1, base);
    // The counter grows with each folder made, so folders in one run never share a name, and the
    // process id keeps parallel runs apart.
    path_ = std::filesystem::path(base) /
            (L"ferrox-window-" + std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(++counter_));
    // Anything left under the same name is removed first.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ignored;
    // The error_code overload reports failure instead of throwing, so the destructor cannot throw.
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  std::u16string File(const std::wstring& name) const {
    const std::wstring full = (path_ / name).wstring();
    return FromWide(full.c_str(), full.size());
  }

 private:
  static inline int counter_ = 0;
  std::filesystem::path path_;
};

std::vector<char> Pattern(std::size_t size, int seed) {
  std::vector<char> bytes(size);
  // Byte i is (i * 131 + seed) >> 3, cut to a char. For seed 1, byte 0 is 0 and byte 1 is 132 >> 3
  // = 16.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + static_cast<std::size_t>(seed)) >> 3);
  return bytes;
}

void WriteFile(const std::u16string& path, const std::vector<char>& bytes) {
  // The cast relies on wchar_t and char16_t both being 16-bit on Windows.
  std::ofstream out(std::filesystem::path(reinterpret_cast<const wchar_t*>(path.c_str())), std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<char> ReadFile(const std::u16string& path) {
  std::ifstream in(std::filesystem::path(reinterpret_cast<const wchar_t*>(path.c_str())), std::ios::binary);
  // A file that cannot be opened reads as an empty vector.
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Exists(const std::u16string& path) {
  return std::filesystem::exists(std::filesystem::path(reinterpret_cast<const wchar_t*>(path.c_str())));
}

// Runs the queue until the window is gone; says whether the message loop was told to end.
bool PumpUntilDestroyed(HWND window) {
  bool quit = false;
  // Up to 200 rounds of about 5 ms each, stopping as soon as the window is destroyed.
  for (int round = 0; round < 200 && ::IsWindow(window); ++round) {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        quit = true;
        continue;
      }
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
    // Sleeps only while the window still exists, so the loop ends without a last wait.
    if (::IsWindow(window)) ::Sleep(5);
  }
  MSG message;
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) quit = quit || message.message == WM_QUIT;
  return quit;
}

TEST_F(MainWindow, BatchFromTheWindowEncryptsRenamesAndCloses) {
  TempFolder folder;
  const std::u16string first = folder.File(L"отчёт.txt");
  const std::u16string second = folder.File(L"data.bin");
  const std::vector<char> firstBytes = Pattern(1000, 1);
  // 65543 bytes, so the size is not a multiple of 16.
  const std::vector<char> secondBytes = Pattern(64 * 1024 + 7, 2);
  WriteFile(first, firstBytes);
  WriteFile(second, secondBytes);
  MessageBoxRecorder boxes;

  Drop({first, second});
  // Two plain files make Encrypt the only enabled button.
  ASSERT_EQ(Buttons(), (std::vector<bool>{true, false, false}));
  ::SetWindowTextW(C(kIdEditPassword), L"пароль");
  const HWND window = form_->Handle();
  ::SendMessageW(C(kIdEditPassword), WM_KEYDOWN, VK_RETURN, 0x001C0001);

  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_TRUE(form_->IsBusy());
  EXPECT_EQ(WindowText(window), u"Шифрование...");
  // The batch bar is at 2 once both files are done, while the window is still busy.
  EXPECT_EQ(form_->BatchProgressPosition(), 2u);
  for (const auto& [path, plain] : {std::pair{first, firstBytes}, std::pair{second, secondBytes}}) {
    EXPECT_FALSE(Exists(path));
    const std::vector<char> encrypted = ReadFile(path + u".fxen");
    ASSERT_EQ(encrypted.size(), plain.size());
    // The largest multiple of 16 not above the size: 992 for 1000 bytes and 65536 for 65543.
    const std::size_t whole = plain.size() / 16 * 16;
    // The first 16 bytes must differ from the plain text.
    EXPECT_FALSE(std::equal(plain.begin(), plain.begin() + 16, encrypted.begin()));
    // The bytes after the last whole 16-byte block are equal to the plain ones, and the sizes
    // match.
    EXPECT_TRUE(std::equal(plain.begin() + static_cast<std::ptrdiff_t>(whole), plain.end(),
                           encrypted.begin() + static_cast<std::ptrdiff_t>(whole)));
  }
  // The window destroys itself after the batch and asks the message loop to end.
  EXPECT_TRUE(PumpUntilDestroyed(window));
  EXPECT_FALSE(::IsWindow(window));

  // Back again from a second window: Decrypt restores names and bytes.
  Open();
  Drop({first + u".fxen", second + u".fxen"});
  ASSERT_EQ(Buttons(), (std::vector<bool>{false, true, true}));
  ::SetWindowTextW(C(kIdEditPassword), L"пароль");
  ::SendMessageW(C(kIdButtonDecrypt), BM_CLICK, 0, 0);
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_EQ(WindowText(form_->Handle()), u"Расшифровка...");
  EXPECT_EQ(ReadFile(first), firstBytes);
  EXPECT_EQ(ReadFile(second), secondBytes);
  EXPECT_TRUE(PumpUntilDestroyed(form_->Handle()));
}

TEST_F(MainWindow, CloseDuringABatchWaitsForTheActionToReturn) {
  TempFolder folder;
  const std::u16string missing = folder.File(L"missing.txt");
  const std::u16string present = folder.File(L"present.txt");
  WriteFile(present, Pattern(48, 3));
  // The missing file comes first, so its error box is shown before the present file is handled.
  form_->AppendEntry(missing);
  form_->AppendEntry(present);
  const HWND window = form_->Handle();
  bool stillThere = false;
  MessageBoxRecorder boxes;
  // Runs while the error box is up, with the action still waiting on it.
  boxes.onShow = [&] {
    // The user closes the window while the first file's message is up.
    ::SendMessageW(window, WM_CLOSE, 0, 0);
    Pump();
    // The window must still exist and be visible right after the close request.
    stillThere = ::IsWindow(window) && ::IsWindowVisible(window);
  };
  ::SendMessageW(C(kIdButtonCrypt), BM_CLICK, 0, 0);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  // The text names the full path of the file that failed to open.
  EXPECT_EQ(boxes.boxes[0].text, u"Ошибка открытия файла " + missing);
  EXPECT_EQ(boxes.boxes[0].owner, window);
  EXPECT_TRUE(stillThere);
  // The action went on through its entries.
  EXPECT_TRUE(Exists(present + u".fxen"));
  // The close takes effect only after the action has returned.
  EXPECT_TRUE(PumpUntilDestroyed(window));
}

TEST_F(MainWindow, AnEmptyListLeavesTheWindowIdle) {
  MessageBoxRecorder boxes;
  const std::u16string caption = WindowText(form_->Handle());
  ::SendMessageW(C(kIdEditPassword), WM_KEYDOWN, VK_RETURN, 0x001C0001);
  ::SendMessageW(C(kIdButtonDecrypt), BM_CLICK, 0, 0);
  Pump();
  EXPECT_TRUE(::IsWindow(form_->Handle()));
  EXPECT_FALSE(form_->IsBusy());
  // The caption is unchanged, so no batch started.
  EXPECT_EQ(WindowText(form_->Handle()), caption);
  EXPECT_EQ(form_->States(), InitialControlStates());
  EXPECT_TRUE(boxes.boxes.empty());
}

// The window as the screen shows it, as RGB rows, with the client area's offset.
struct Screenshot {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  POINT clientOrigin{};
  std::vector<std::uint8_t> rgb;

  COLORREF ClientPixel(int x, int y) const {
    // Rows are `width` pixels of 3 bytes, and the client offset is added. With width 10 and origin
    // (2, 3), client pixel (1, 1) is at ((1 + 3) * 10 + 1 + 2) * 3 = 129.
    const std::size_t at = (static_cast<std::size_t>(y + clientOrigin.y) * width + (x + clientOrigin.x)) * 3;
    return RGB(rgb[at], rgb[at + 1], rgb[at + 2]);
  }
};

Screenshot Capture(HWND window) {
  ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  Pump();
  ::GdiFlush();
  ::Sleep(100);
  RECT outer;
  ::GetWindowRect(window, &outer);
  POINT origin{0, 0};
  ::ClientToScreen(window, &origin);
  Screenshot shot;
  shot.width = static_cast<std::uint32_t>(outer.right - outer.left);
  shot.height = static_cast<std::uint32_t>(outer.bottom - outer.top);
  // The client area's offset inside the outer rectangle, which ClientPixel adds.
  shot.clientOrigin = {origin.x - outer.left, origin.y - outer.top};

  HDC screen = ::GetDC(nullptr);
  HDC memory = ::CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = static_cast<LONG>(shot.width);
  // A negative height stores the top row first, matching the RGB rows.
  info.bmiHeader.biHeight = -static_cast<LONG>(shot.height);  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  // The bitmap is selected out again at the end, before the owning object releases it.
  win32::UniqueGdiObject bitmap(::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  const HGDIOBJ old = ::SelectObject(memory, bitmap.Get());
  ::BitBlt(memory, 0, 0, static_cast<int>(shot.width), static_cast<int>(shot.height), screen, outer.left, outer.top,
           SRCCOPY);
  ::GdiFlush();
  const auto* pixels = static_cast<const std::uint8_t*>(bits);
  shot.rgb.resize(static_cast<std::size_t>(shot.width) * shot.height * 3);
  // The DIB holds blue, green, red and one unused byte per pixel; they are reordered to red,
  // green, blue.
  for (std::size_t i = 0; i < static_cast<std::size_t>(shot.width) * shot.height; ++i) {
    shot.rgb[i * 3] = pixels[i * 4 + 2];
    shot.rgb[i * 3 + 1] = pixels[i * 4 + 1];
    shot.rgb[i * 3 + 2] = pixels[i * 4];
  }
  ::SelectObject(memory, old);
  ::DeleteDC(memory);
  ::ReleaseDC(nullptr, screen);
  return shot;
}

std::string ArtifactPath(const std::string& name) {
  std::string dir = FERROX_ARTIFACT_DIR;
  // A path of the build machine; under Wine its root is drive Z:.
  if (!dir.empty() && dir[0] == '/') dir = "Z:" + dir;
  std::filesystem::create_directories(dir);
  return dir + "/" + name;
}

TEST_F(MainWindow, ScreenshotsOfTheIdleAndTheBusyWindow) {
  for (const char16_t* path :
       {u"C:\\Users\\Анна\\Документы\\Отчёт за квартал.docx", u"C:\\Users\\Анна\\Документы\\Смета 2024.xlsx",
        u"D:\\Фото\\Отпуск\\IMG_2041.jpg", u"D:\\Архив\\переписка.zip"}) {
    form_->AppendEntry(path);
  }
  ::SendMessageW(C(kIdListBoxFiles), LB_SETCURSEL, 1, 0);
  const HWND window = form_->Handle();
  const Screenshot idle = Capture(window);
  ASSERT_TRUE(test::WritePng(ArtifactPath("main_window_idle.png"), idle.width, idle.height, idle.rgb));
  // The look is the style's: list surface, the accent line of an enabled button, the
  // plain face of the disabled one.
  const StyleColors& style = ActiveStyle();
  const WindowLayout layout = LayoutForClientSize(750, 326);
  EXPECT_EQ(idle.ClientPixel(700, 150), style.surface);
  // Two pixels above the bottom edge of an enabled button is the accent line.
  EXPECT_EQ(idle.ClientPixel(layout.buttonCrypt.left + 4, layout.buttonCrypt.Bottom() - 2), style.accent);
  EXPECT_EQ(idle.ClientPixel(layout.buttonOpen.left + 4, layout.buttonOpen.Bottom() - 2), style.buttonDisabled);
  EXPECT_EQ(idle.ClientPixel(4, 250), style.window);

  form_->EnterBusyMode();
  form_->SetCaption(u"Шифрование...");
  form_->SetFileProgressMaximum(100);
  form_->SetFileProgressPosition(0);
  // From 0 out of 100, a step of 62 fills 62 %. The check at 55 % expects the accent, and the one
  // at 70 % does not.
  form_->StepFileProgress(62);
  form_->SetBatchProgressMaximum(4);
  // 1 of 4 is a quarter. The accent is expected at a fifth of the width and not at half of it.
  form_->SetBatchProgressPosition(1);
  const Screenshot busy = Capture(window);
  ASSERT_TRUE(test::WritePng(ArtifactPath("main_window_busy.png"), busy.width, busy.height, busy.rgb));
  // The file bar filled to 62 %, the batch bar to a quarter.
  const ControlRect fileBar = layout.progressBarFile;
  const ControlRect batchBar = layout.progressBarAll;
  EXPECT_EQ(busy.ClientPixel(fileBar.left + fileBar.width * 55 / 100, fileBar.top + fileBar.height / 2), style.accent);
  EXPECT_NE(busy.ClientPixel(fileBar.left + fileBar.width * 70 / 100, fileBar.top + fileBar.height / 2), style.accent);
  EXPECT_EQ(busy.ClientPixel(batchBar.left + batchBar.width / 5, batchBar.top + batchBar.height / 2), style.accent);
  EXPECT_NE(busy.ClientPixel(batchBar.left + batchBar.width / 2, batchBar.top + batchBar.height / 2), style.accent);

  // The system's look with the window's own colours, for comparison.
  Open(kWindowsStyleName);
  for (const char16_t* path : {u"C:\\Users\\Анна\\Документы\\Отчёт за квартал.docx", u"D:\\Архив\\переписка.zip"}) {
    form_->AppendEntry(path);
  }
  const Screenshot plain = Capture(form_->Handle());
  ASSERT_TRUE(test::WritePng(ArtifactPath("main_window_windows_look.png"), plain.width, plain.height, plain.rgb));
  // In the system look, that point of the list is black.
  EXPECT_EQ(plain.ClientPixel(700, 150), RGB(0, 0, 0));
}

// Counts WM_APP messages that reach CountingWindowProc.
int dispatched = 0;

LRESULT CALLBACK CountingWindowProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_APP) ++dispatched;
  return ::DefWindowProcW(w, m, wp, lp);
}

TEST(ApplicationObject, PendingMessagesAndTheQuitMessage) {
  // Posted messages are dispatched; a quit met on the way stays for the main loop.
  dispatched = 0;
  // A message-only window of the STATIC class, its procedure then replaced by the counting one.
  const HWND sink = ::CreateWindowExW(0, L"STATIC", nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ASSERT_NE(sink, nullptr);
  ::SetWindowLongPtrW(sink, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountingWindowProc));
  ::PostMessageW(sink, WM_APP, 0, 0);
  ::PostMessageW(sink, WM_APP, 0, 0);
  ::PostQuitMessage(7);
  win32::ProcessPendingMessages();
  // Both posted messages were dispatched despite the quit.
  EXPECT_EQ(dispatched, 2);
  ::PostMessageW(sink, WM_APP, 0, 0);
  // RunMessageLoop returns 7, the code given to PostQuitMessage, so the quit survived
  // ProcessPendingMessages.
  EXPECT_EQ(win32::RunMessageLoop(), 7);
  ::DestroyWindow(sink);
  // Clears what destroying the window queued.
  Pump();

  MessageBoxRecorder boxes;
  win32::SetApplicationTitle(u"Программа");
  win32::ShowSimpleMessage(nullptr, u"Текст");
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, u"Текст");
  EXPECT_EQ(boxes.boxes[0].caption, u"Программа");
  // A simple message has the plain MB_OK type, with no icon.
  EXPECT_EQ(boxes.boxes[0].type, static_cast<UINT>(MB_OK));
  win32::SetApplicationTitle(u"");
}

}  // namespace
}  // namespace ferrox
