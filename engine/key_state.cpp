#include "engine/key_state.h"

#include "engine/byte_order.h"
#include "engine/secure_wipe.h"

namespace ferrox {

std::u16string CurrentPassword;
std::array<std::uint8_t, kKeyBlockSize> KeyBlock{};
RoundKeyTable RoundKeys{};

namespace {

// Defined after the state it wipes, so it is destroyed before that state.
struct EngineStateWiper {
  ~EngineStateWiper() { WipeEngineState(); }
} engineStateWiper;

}  // namespace

void PrepareKey(const std::u16string& password) {
  if (&password != &CurrentPassword) {
    SecureWipe(CurrentPassword);
    CurrentPassword = password;
  }
  SecureWipe(KeyBlock.data(), KeyBlock.size());
  MixPasswordIntoKey();
}

void MixPasswordIntoKey() {
  // The text is extended by repeating itself from its start up to the next multiple of
  // 64 code units: X[i] = u[i mod n]. Of each group of 64 only the code-unit pairs at
  // 4k and 4k + 1 (k = 0..7) are used, and pair k goes into the even word 2k.
  const std::size_t n = CurrentPassword.size();
  if (n == 0) return;
  const std::size_t extended = (n + kPasswordGroupLength - 1) / kPasswordGroupLength * kPasswordGroupLength;
  for (std::size_t group = 0; group < extended; group += kPasswordGroupLength) {
    for (std::size_t k = 0; k < kKeyBlockWords / 2; ++k) {
      const std::uint32_t low = CurrentPassword[(group + 4 * k) % n];
      const std::uint32_t high = CurrentPassword[(group + 4 * k + 1) % n];
      const std::uint32_t v = low + 65536u * high;
      std::uint8_t* word = KeyBlock.data() + 4 * (2 * k);
      Store32Le(word, RotateLeft(Load32Le(word), v % 32u) ^ v);
    }
  }
}

void ExpandKey() { Rc6KeySchedule(KeyBlock.data(), KeyBlock.size(), RoundKeys); }

bool EncryptBlock(std::uint8_t* block) {
  Rc6EncryptBlock(RoundKeys, block);
  return true;
}

bool DecryptBlock(std::uint8_t* block) {
  Rc6DecryptBlock(RoundKeys, block);
  return true;
}

void WipeEngineState() {
  SecureWipe(CurrentPassword);
  SecureWipe(KeyBlock.data(), KeyBlock.size());
  SecureWipe(RoundKeys.data(), sizeof(RoundKeys));
}

}  // namespace ferrox
