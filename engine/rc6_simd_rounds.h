#pragma once
// The RC6 rounds written once for every vector width. Each vector file supplies an Ops
// type with its instruction set's operations, declared in an unnamed namespace: the
// templates below instantiated with it then have internal linkage, so no copy built for
// one instruction set can be picked by the linker for code that runs without it.
//
// Ops provides: Vec; kLanes (blocks per vector); kWideGroups (groups in flight in the main
// loop); Load(blocks, words[4]) and Store(blocks, words[4])
// moving kLanes blocks between memory and four vectors of A, B, C and D words; Add, Sub,
// Xor; Broadcast(word); Mix(x), giving Mixed {value, amount}: value = rotl(x * (2x + 1), 5)
// and amount, in whatever form suits the set, the rotation by (value mod 32) that
// RotateLeft(x, amount) and RotateRight(x, amount) perform.
#include <cstddef>
#include <cstdint>

namespace ferrox::simd {

inline constexpr int kVectorRounds = 20;

// Two groups of blocks in flight hide the latency of the multiplies where there are
// registers for them. 32-bit code has only eight vector registers, which one group fills.
#if defined(__i386__) || defined(_M_IX86)
inline constexpr std::size_t kWideGroupsForThisMode = 2;
#else
inline constexpr std::size_t kWideGroupsForThisMode = 2;
#endif
inline constexpr std::size_t kVectorBlockBytes = 16;

template <class Ops>
inline void EncryptRound(typename Ops::Vec& a, typename Ops::Vec b, typename Ops::Vec& c, typename Ops::Vec d,
                         const std::uint32_t* keys) {
  const typename Ops::Mixed t = Ops::Mix(b);
  const typename Ops::Mixed u = Ops::Mix(d);
  a = Ops::Add(Ops::RotateLeft(Ops::Xor(a, t.value), u.amount), Ops::Broadcast(keys[0]));
  c = Ops::Add(Ops::RotateLeft(Ops::Xor(c, u.value), t.amount), Ops::Broadcast(keys[1]));
}

template <class Ops>
inline void DecryptRound(typename Ops::Vec& a, typename Ops::Vec b, typename Ops::Vec& c, typename Ops::Vec d,
                         const std::uint32_t* keys) {
  const typename Ops::Mixed t = Ops::Mix(b);
  const typename Ops::Mixed u = Ops::Mix(d);
  c = Ops::Xor(Ops::RotateRight(Ops::Sub(c, Ops::Broadcast(keys[1])), t.amount), u.value);
  a = Ops::Xor(Ops::RotateRight(Ops::Sub(a, Ops::Broadcast(keys[0])), u.amount), t.value);
}

// kGroups * kLanes blocks at data. Words: [0] A, [1] B, [2] C, [3] D.
template <class Ops, std::size_t kGroups>
inline void EncryptStep(const std::uint32_t* s, std::uint8_t* data) {
  typename Ops::Vec w[kGroups][4];
  for (std::size_t g = 0; g < kGroups; ++g) {
    Ops::Load(data + g * Ops::kLanes * kVectorBlockBytes, w[g]);
    w[g][1] = Ops::Add(w[g][1], Ops::Broadcast(s[0]));
    w[g][3] = Ops::Add(w[g][3], Ops::Broadcast(s[1]));
  }
  // Four rounds per pass bring the roles of the four words back to where they started.
  for (int i = 1; i <= kVectorRounds; i += 4) {
    for (std::size_t g = 0; g < kGroups; ++g) {
      auto& v = w[g];
      EncryptRound<Ops>(v[0], v[1], v[2], v[3], s + 2 * i);
      EncryptRound<Ops>(v[1], v[2], v[3], v[0], s + 2 * i + 2);
      EncryptRound<Ops>(v[2], v[3], v[0], v[1], s + 2 * i + 4);
      EncryptRound<Ops>(v[3], v[0], v[1], v[2], s + 2 * i + 6);
    }
  }
  for (std::size_t g = 0; g < kGroups; ++g) {
    w[g][0] = Ops::Add(w[g][0], Ops::Broadcast(s[42]));
    w[g][2] = Ops::Add(w[g][2], Ops::Broadcast(s[43]));
    Ops::Store(data + g * Ops::kLanes * kVectorBlockBytes, w[g]);
  }
}

template <class Ops, std::size_t kGroups>
inline void DecryptStep(const std::uint32_t* s, std::uint8_t* data) {
  typename Ops::Vec w[kGroups][4];
  for (std::size_t g = 0; g < kGroups; ++g) {
    Ops::Load(data + g * Ops::kLanes * kVectorBlockBytes, w[g]);
    w[g][2] = Ops::Sub(w[g][2], Ops::Broadcast(s[43]));
    w[g][0] = Ops::Sub(w[g][0], Ops::Broadcast(s[42]));
  }
  for (int i = kVectorRounds; i >= 1; i -= 4) {
    for (std::size_t g = 0; g < kGroups; ++g) {
      auto& v = w[g];
      DecryptRound<Ops>(v[3], v[0], v[1], v[2], s + 2 * i);
      DecryptRound<Ops>(v[2], v[3], v[0], v[1], s + 2 * i - 2);
      DecryptRound<Ops>(v[1], v[2], v[3], v[0], s + 2 * i - 4);
      DecryptRound<Ops>(v[0], v[1], v[2], v[3], s + 2 * i - 6);
    }
  }
  for (std::size_t g = 0; g < kGroups; ++g) {
    w[g][3] = Ops::Sub(w[g][3], Ops::Broadcast(s[1]));
    w[g][1] = Ops::Sub(w[g][1], Ops::Broadcast(s[0]));
    Ops::Store(data + g * Ops::kLanes * kVectorBlockBytes, w[g]);
  }
}

// As many whole vectors of blocks as fit; returns the number of blocks done.
template <class Ops, bool kEncrypt>
std::size_t RunBlocks(const std::uint32_t* roundKeys, std::uint8_t* data, std::size_t blockCount) {
  constexpr std::size_t kWideBlocks = Ops::kLanes * Ops::kWideGroups;
  std::size_t done = 0;
  for (; blockCount - done >= kWideBlocks; done += kWideBlocks) {
    if constexpr (kEncrypt) {
      EncryptStep<Ops, Ops::kWideGroups>(roundKeys, data + done * kVectorBlockBytes);
    } else {
      DecryptStep<Ops, Ops::kWideGroups>(roundKeys, data + done * kVectorBlockBytes);
    }
  }
  for (; blockCount - done >= Ops::kLanes; done += Ops::kLanes) {
    if constexpr (kEncrypt) {
      EncryptStep<Ops, 1>(roundKeys, data + done * kVectorBlockBytes);
    } else {
      DecryptStep<Ops, 1>(roundKeys, data + done * kVectorBlockBytes);
    }
  }
  return done;
}

}  // namespace ferrox::simd
