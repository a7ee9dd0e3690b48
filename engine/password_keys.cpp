/*
 * Reads the password field once, derives the key block and round keys from it, and wipes its local
 * copy.
 */
#include "engine/password_keys.h"

#include <string>

#include "engine/key_state.h"
#include "engine/secure_wipe.h"

namespace ferrox {

void DeriveKeysFromPasswordField(TransformHost& host) {
  std::u16string password = host.PasswordText();
  PrepareKey(password);
  SecureWipe(password);
  ExpandKey();
}

}  // namespace ferrox
