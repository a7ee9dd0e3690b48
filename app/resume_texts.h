#pragma once
// The message at start-up about work that an earlier run left unfinished. Each file is
// told on its own lines: the path, then what was being done and how far it had come.
namespace ferrox::messages {

inline constexpr char16_t kUnfinishedHeading[] = u"Работа над файлами была прервана и не закончена:\n";
inline constexpr char16_t kUnfinishedEncrypting[] = u"шифрование";
inline constexpr char16_t kUnfinishedDecrypting[] = u"расшифровка";
// Followed by the percentage and kUnfinishedPercent.
inline constexpr char16_t kUnfinishedDone[] = u", сделано ";
inline constexpr char16_t kUnfinishedPercent[] = u"%";
inline constexpr char16_t kUnfinishedUnknown[] = u", сколько сделано, неизвестно";
inline constexpr char16_t kUnfinishedAdvice[] =
    u"\nФайлы добавлены в список. Чтобы закончить работу, введите тот же пароль и нажмите ту же кнопку: "
    u"«Шифровать» для шифрования, «Расшифровать» для расшифровки. Работа продолжится с того места, где "
    u"остановилась.";

}  // namespace ferrox::messages
