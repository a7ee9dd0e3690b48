#pragma once
// What the window tells Windows while a batch keeps it from ending the session.
namespace ferrox::messages {

// Shown on the shutdown and log-off screen next to the program's name.
inline constexpr char16_t kShutdownBlockReason[] = u"Идёт шифрование или расшифровка файлов. Дождитесь конца работы.";

}  // namespace ferrox::messages
