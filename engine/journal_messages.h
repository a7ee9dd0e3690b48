#pragma once
// Texts about a file's journal: what stops a resume, and what keeps the work from
// starting. A path follows the texts that end in a space directly.
namespace ferrox::messages {

inline constexpr char16_t kJournalOtherDirectionEncrypt[] =
    u"Шифрование этого файла было прервано. Чтобы закончить его, введите тот же пароль и нажмите «Шифровать»: ";
inline constexpr char16_t kJournalOtherDirectionDecrypt[] =
    u"Расшифровка этого файла была прервана. Чтобы закончить её, введите тот же пароль и нажмите «Расшифровать»: ";
inline constexpr char16_t kJournalWrongPassword[] =
    u"Пароль не тот, с которым начата прерванная работа над файлом. Файл не изменён: ";
inline constexpr char16_t kJournalOtherFile[] =
    u"Журнал рядом с файлом относится к другому файлу или к другой его версии. Файл не изменён: ";
inline constexpr char16_t kJournalDamaged[] =
    u"Журнал прерванной работы над файлом повреждён, и продолжить её нельзя. Файл не изменён: ";
inline constexpr char16_t kJournalMissing[] =
    u"Работа над файлом была прервана, но её журнал пропал, и продолжить её нельзя. Файл не изменён: ";
inline constexpr char16_t kJournalUnreadable[] =
    u"Журнал прерванной работы над файлом не открывается. Файл не изменён: ";
inline constexpr char16_t kJournalCannotCreate[] = u"Не удалось создать журнал для файла. Файл не изменён: ";
inline constexpr char16_t kJournalWriteFailed[] = u"Ошибка записи журнала файла на шаге ";
inline constexpr char16_t kDataFlushFailed[] = u"Ошибка сохранения файла на диск на шаге ";
// Followed by the first and the last byte of the range, then the path.
inline constexpr char16_t kJournalUnitChanged[] =
    u"Часть файла изменена другой программой, пока работа была прервана, и продолжить её нельзя. Файл не изменён. Байты ";
inline constexpr char16_t kJournalRangeTo[] = u"–";
inline constexpr char16_t kJournalRangeOfFile[] = u" файла ";
// After a failure whose undo failed too, when the journal can still finish the work.
inline constexpr char16_t kLeftUnfinished[] =
    u"Файл обработан не полностью, но журнал сохранён. Чтобы закончить работу, введите тот же пароль и нажмите ту же кнопку ещё раз: ";

}  // namespace ferrox::messages
