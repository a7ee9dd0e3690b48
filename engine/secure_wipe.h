#pragma once
// Wiping of secrets (password text, key block, round keys). The stores go through a
// volatile pointer so that the compiler cannot drop them as dead.
#include <cstddef>
#include <string>

namespace ferrox {

void SecureWipe(void* data, std::size_t size);

// Overwrites the whole buffer of the string (its capacity, not just its length),
// then leaves it empty.
void SecureWipe(std::u16string& text);

}  // namespace ferrox
