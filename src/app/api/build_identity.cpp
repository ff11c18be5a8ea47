// The build's identity, from the header the build makes. Only this file
// reads that header, so that a change to any source recompiles one file
// more, not every reader of the identity.
#include "app/api/build_identity.h"

#include "build_identity_digest.h"

namespace {

unsigned char const kIdentity[kFCGenBuildIdentitySize] = {KLV_BUILD_IDENTITY_BYTES};

} // namespace

unsigned char const* fcGenBuildIdentity()
{
    return kIdentity;
}
