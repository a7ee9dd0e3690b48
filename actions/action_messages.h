#pragma once
// The batch actions' fixed texts: window captions while an action runs and the messages
// the actions show themselves (the transform shows its own). A path follows the texts
// that end in a space directly.
namespace ferrox::messages {

// Three full stops, not an ellipsis character.
inline constexpr char16_t kEncryptCaption[] = u"Шифрование...";
inline constexpr char16_t kDecryptCaption[] = u"Расшифровка...";

inline constexpr char16_t kEncryptedRenameFailed[] = u"Ошибка переименования шифрованного файла";
inline constexpr char16_t kDecryptedRenameFailed[] = u"Ошибка переименования дешифрованного файла";
inline constexpr char16_t kDuplicateRenameFailed[] = u"Ошибка переименования дубля дешифрованного файла";

// The format has no room for a file without a whole 16-byte block: nothing of it would
// change, so it is refused rather than renamed as if it had been encrypted.
inline constexpr char16_t kTooShortToEncrypt[] = u"Файл меньше 16 байт и не может быть зашифрован: ";
inline constexpr char16_t kTooShortToDecrypt[] = u"Файл меньше 16 байт и не может быть расшифрован: ";

// The question asked when a decrypted first block lacks its type's signature: the
// first part, the extension of the plain name with its full stop, the second part,
// then the path of the encrypted file on a line of its own.
inline constexpr char16_t kUnlikeTypeBefore[] = u"Начало расшифрованного файла не похоже на файл ";
inline constexpr char16_t kUnlikeTypeAfter[] = u"; возможно, пароль неверен. Всё равно расшифровать?\n";

}  // namespace ferrox::messages
