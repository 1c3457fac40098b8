#pragma once

namespace tsr
{

/** The update feed's Ed25519 public key as the program carries it: the base64 of its 44-byte
    DER SubjectPublicKeyInfo. Built in on purpose: nothing outside the program can change
    which key a release must be signed with. Its private half stays with the publisher. */
constexpr const char* updateFeedPublicKey = "MCowBQYDK2VwAyEAtF9UoZY1nScRNxKiqZ0u/wZbgik/04wN0gcr3mwkbCo=";

} // namespace tsr
