#pragma once

namespace ferrox {

enum class TransformDirection { kEncrypt, kDecrypt };

}  // namespace ferrox
