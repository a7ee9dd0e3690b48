/*
 * Ties each Win32 handle to a single owner through UniqueResource, whose Traits type supplies the
 * empty value, the validity test and the close call; four traits sets cover kernel, find, registry
 * and GDI handles. Ownership can move but not be copied, and a valid handle is closed on Reset or
 * destruction. Two inline helpers view UTF-16 text as either char16_t or wchar_t without
 * converting it.
 */
#pragma once
// Owners for Win32 handles. A kernel handle counts as invalid both when it is NULL and
// when it is INVALID_HANDLE_VALUE, since different calls use different failure values.
#include <windows.h>

#include <cstddef>
#include <string>
#include <utility>

namespace ferrox::win32 {

template <typename Traits>
class UniqueResource {
 public:
  using Handle = typename Traits::Handle;

  UniqueResource() = default;
  explicit UniqueResource(Handle handle) : handle_(handle) {}
  ~UniqueResource() { Reset(); }
  UniqueResource(const UniqueResource&) = delete;
  UniqueResource& operator=(const UniqueResource&) = delete;
  UniqueResource(UniqueResource&& other) noexcept : handle_(other.Release()) {}
  // The handle held so far is closed before the other's is taken over, and the other is left
  // empty.
  UniqueResource& operator=(UniqueResource&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }

  Handle Get() const { return handle_; }
  // Validity is decided by the traits, so for kernel handles INVALID_HANDLE_VALUE counts as empty
  // and is never passed to CloseHandle.
  bool Valid() const { return Traits::Valid(handle_); }
  explicit operator bool() const { return Valid(); }
  Handle Release() { return std::exchange(handle_, Traits::Invalid()); }
  // With no argument this closes any valid handle and leaves the owner empty.
  void Reset(Handle handle = Traits::Invalid()) {
    if (Traits::Valid(handle_)) Traits::Close(handle_);
    handle_ = handle;
  }

 private:
  Handle handle_ = Traits::Invalid();
};

struct KernelHandleTraits {
  using Handle = HANDLE;
  static Handle Invalid() { return nullptr; }
  static bool Valid(Handle h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
  static void Close(Handle h) { ::CloseHandle(h); }
};
using UniqueHandle = UniqueResource<KernelHandleTraits>;

struct FindHandleTraits {
  using Handle = HANDLE;
  // Find handles fail as INVALID_HANDLE_VALUE rather than NULL, so that is their empty value;
  // Valid still rejects both.
  static Handle Invalid() { return INVALID_HANDLE_VALUE; }
  static bool Valid(Handle h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
  static void Close(Handle h) { ::FindClose(h); }
};
using UniqueFindHandle = UniqueResource<FindHandleTraits>;

struct RegistryKeyTraits {
  using Handle = HKEY;
  static Handle Invalid() { return nullptr; }
  static bool Valid(Handle h) { return h != nullptr; }
  static void Close(Handle h) { ::RegCloseKey(h); }
};
using UniqueRegistryKey = UniqueResource<RegistryKeyTraits>;

struct GdiObjectTraits {
  using Handle = HGDIOBJ;
  static Handle Invalid() { return nullptr; }
  static bool Valid(Handle h) { return h != nullptr; }
  static void Close(Handle h) { ::DeleteObject(h); }
};
using UniqueGdiObject = UniqueResource<GdiObjectTraits>;

// Win32 strings are UTF-16 like the portable code's; only the character type differs.
inline const wchar_t* Wide(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }
// The length is counted in code units and needs no terminator, so text with embedded nulls is kept
// whole.
inline std::u16string FromWide(const wchar_t* text, std::size_t length) {
  return std::u16string(reinterpret_cast<const char16_t*>(text), length);
}

}  // namespace ferrox::win32
