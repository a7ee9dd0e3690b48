#pragma once
// The keys of one journal, all derived from the key of the file it serves and the
// journal's random salt, so that a journal is worth nothing without the password:
//  - the sealed salt, RC6 of the salt under the file's key, lets a resume refuse another
//    password before it writes anything (it tells a guesser no more than one block of a
//    known file encrypted under that password would);
//  - the journal key, two further blocks of RC6 under the file's key, authenticates the
//    header and every record with CMAC over RC6, so that a forged or altered journal is
//    never obeyed.
#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/rc6.h"

namespace ferrox {

using Block16 = std::array<std::uint8_t, 16>;

// RC6 of the salt under the file's round keys.
Block16 SealSalt(const RoundKeyTable& fileKeys, const Block16& salt);

// A fresh random salt.
Block16 RandomSalt();

class JournalKeys {
 public:
  JournalKeys(const RoundKeyTable& fileKeys, const Block16& salt);
  ~JournalKeys();
  JournalKeys(const JournalKeys&) = delete;
  JournalKeys& operator=(const JournalKeys&) = delete;

  // CMAC (NIST SP 800-38B) with RC6 under the journal key.
  Block16 Mac(const std::uint8_t* data, std::size_t length) const;

 private:
  RoundKeyTable keys_{};
  Block16 subkey1_{};
  Block16 subkey2_{};
};

// Compares two check values in time that does not depend on where they differ.
bool SameCheckValue(const Block16& a, const Block16& b);

}  // namespace ferrox
