// The engine built by the Windows compiler gives the published answers too.
#include <gtest/gtest.h>

#include "engine/key_state.h"
#include "engine/rc6.h"
#include "tests/support/hex.h"

namespace ferrox {
namespace {

TEST(EngineOnWindows, PublishedVectorAndKeyDerivation) {
  const auto key = test::FromHex("0123456789abcdef0112233445566778899aabbccddeeff01032547698badcfe");
  auto block = test::FromHex("02132435465768798a9bacbdcedfe0f1");
  RoundKeyTable keys{};
  Rc6KeySchedule(key.data(), key.size(), keys);
  Rc6EncryptBlock(keys, block.data());
  EXPECT_EQ(test::ToHex(block), "c8241816f0d7e48920ad16a1674e5d48");

  PrepareKey(u"ж");
  EXPECT_EQ(KeyBlock[0], 0x36);
  EXPECT_EQ(KeyBlock[1], 0x04);
  EXPECT_EQ(KeyBlock[2], 0x36);
  EXPECT_EQ(KeyBlock[3], 0x04);
  EXPECT_EQ(KeyBlock[4], 0x00);
}

}  // namespace
}  // namespace ferrox
