#pragma once
// The transform's fixed message texts; a path or a decimal byte position follows directly.
namespace ferrox::messages {

inline constexpr char16_t kOpenFailed[] = u"Ошибка открытия файла ";
inline constexpr char16_t kEncryptReadFailed[] = u"Ошибка чтения блока файла на шаге ";
inline constexpr char16_t kDecryptReadFailed[] = u"Ошибка чтения блока шифрованного файла на шаге ";
inline constexpr char16_t kEncryptWriteFailed[] = u"Ошибка записи шифрованного блока в файл на шаге ";
inline constexpr char16_t kDecryptWriteFailed[] = u"Ошибка записи дешифрованного блока в файл на шаге ";
inline constexpr char16_t kCloseFailed[] = u"Ошибка закрытия файла на шаге ";

}  // namespace ferrox::messages
