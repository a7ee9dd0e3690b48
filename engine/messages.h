#pragma once
// The transform's fixed message texts; a path or a decimal byte position follows directly.
namespace ferrox::messages {

inline constexpr char16_t kOpenFailed[] = u"Ошибка открытия файла ";
inline constexpr char16_t kEncryptReadFailed[] = u"Ошибка чтения блока файла на шаге ";
inline constexpr char16_t kDecryptReadFailed[] = u"Ошибка чтения блока шифрованного файла на шаге ";
inline constexpr char16_t kEncryptWriteFailed[] = u"Ошибка записи шифрованного блока в файл на шаге ";
inline constexpr char16_t kDecryptWriteFailed[] = u"Ошибка записи дешифрованного блока в файл на шаге ";
inline constexpr char16_t kCloseFailed[] = u"Ошибка закрытия файла на шаге ";

// What became of a file whose transform was undone, shown after the failure that
// caused it. When the undo fails too, the text is
//   kNotRestored + path + k...From + position + kRangeTo + position + kRestAsItWas
//   + kKeepFileAndPassword,
// or, when the file could not even be opened again,
//   kNotRestored + path + k...Whole + kKeepFileAndPassword.
inline constexpr char16_t kLeftAsItWas[] = u"Файл оставлен без изменений: ";
inline constexpr char16_t kNotRestored[] = u"Не удалось вернуть файл в прежний вид: ";
inline constexpr char16_t kEncryptedFrom[] = u"\nЗашифрованными могли остаться байты с позиции ";
inline constexpr char16_t kDecryptedFrom[] = u"\nРасшифрованными могли остаться байты с позиции ";
inline constexpr char16_t kRangeTo[] = u" до позиции ";
inline constexpr char16_t kRestAsItWas[] = u", остальное в прежнем виде.";
inline constexpr char16_t kEncryptedWhole[] = u"\nФайл остался зашифрованным целиком.";
inline constexpr char16_t kDecryptedWhole[] = u"\nФайл остался расшифрованным целиком.";
inline constexpr char16_t kKeepFileAndPassword[] = u"\nНе изменяйте файл и сохраните пароль: без него файл не восстановить.";

}  // namespace ferrox::messages
