#include "engine/secure_wipe.h"

namespace ferrox {

void SecureWipe(void* data, std::size_t size) {
  volatile unsigned char* bytes = static_cast<volatile unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = 0;
}

void SecureWipe(std::u16string& text) {
  // Short strings live inside the object, long ones on the heap; either way data()
  // points at a buffer of capacity() + 1 code units.
  SecureWipe(text.data(), (text.capacity() + 1) * sizeof(char16_t));
  text.clear();
}

}  // namespace ferrox
