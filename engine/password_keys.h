#pragma once
// The keys of one file: the password field's text, read once, mixed into the key block
// and expanded into the round keys of the engine state.
#include "engine/transform_host.h"

namespace ferrox {

// Reads the password text from the host, derives KeyBlock and RoundKeys from it, and
// wipes the copy of the text it was given.
void DeriveKeysFromPasswordField(TransformHost& host);

}  // namespace ferrox
