// The process-wide installation directory: the directory that holds the
// configuration file "klvchart.ini", the "styles" directory and the "ttf"
// font directory. The program entry writes it at start-up and the
// installation-directory option may replace it; the configuration reader
// reads it.
#ifndef KLV_APP_CLI_INSTALL_PATH_H
#define KLV_APP_CLI_INSTALL_PATH_H

class KCGenInstallPathBuffer {
public:
    // Characters in the buffer; writers copy at most kCapacity - 1 of them,
    // so the last one always stays NUL and the buffer is a terminated text.
    static constexpr int kCapacity = 1025;

    // The one buffer of the process, all zeros until a writer fills it; the
    // same pointer on every call. Owned by the process.
    static wchar_t* _Get();
};

#endif
