#pragma once
// The engine's one key state per process: the password text of the file being worked
// on, the 64-byte key block derived from it, and the RC6 round keys expanded from that.
// For every file: PrepareKey(password text), ExpandKey(), then one block operation per
// block. Not reentrant; used from the user-interface thread only. The block arithmetic
// of a file may run elsewhere, reading RoundKeys, while no key is being prepared.
#include <array>
#include <cstdint>
#include <string>

#include "engine/rc6.h"

namespace ferrox {

inline constexpr std::size_t kKeyBlockSize = 64;
inline constexpr std::size_t kKeyBlockWords = kKeyBlockSize / 4;
// The password text is taken in groups of this many code units.
inline constexpr std::size_t kPasswordGroupLength = 64;

extern std::u16string CurrentPassword;
extern std::array<std::uint8_t, kKeyBlockSize> KeyBlock;
extern RoundKeyTable RoundKeys;

// Stores the text in CurrentPassword, clears KeyBlock and mixes the text into it.
void PrepareKey(const std::u16string& password);
// Mixes CurrentPassword into KeyBlock (which PrepareKey has just cleared).
void MixPasswordIntoKey();
// Fills RoundKeys from KeyBlock with the RC6 schedule for a 64-byte key.
void ExpandKey();
// Encrypt or decrypt one 16-byte block in place with RoundKeys; always true.
bool EncryptBlock(std::uint8_t* block);
bool DecryptBlock(std::uint8_t* block);

// Overwrites the password text, the key block and the round keys. Runs by itself when
// the program ends normally; call it before any way out that skips static destructors.
void WipeEngineState();

}  // namespace ferrox
