// The build's identity: a digest of the system's sources, the fallback
// font's maker and source, and the compiler, flags and outside libraries
// they were built with, computed by the build (scripts/build_identity.cmake)
// whenever one of them changes. The request record holds it, so that a
// chart cached by one build is never served by another, whose drawing may
// differ.
#ifndef KLV_APP_API_BUILD_IDENTITY_H
#define KLV_APP_API_BUILD_IDENTITY_H

// The identity's size in bytes (a SHA-256 digest).
constexpr int kFCGenBuildIdentitySize = 32;

// The identity's bytes: a static block of kFCGenBuildIdentitySize bytes.
unsigned char const* fcGenBuildIdentity();

#endif
