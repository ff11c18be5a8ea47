// The installation directory buffer.
#include "app/cli/install_path.h"

wchar_t* KCGenInstallPathBuffer::_Get()
{
    // Static storage starts zero-filled before any code runs, so there is no
    // first-call race to guard.
    static wchar_t buffer[kCapacity];
    return buffer;
}
