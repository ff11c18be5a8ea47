// Test helper: while a NoSpareDescriptors lives, the process may open no
// further file, so code that opens a device or a file sees it fail. The old
// limit comes back when it is destroyed.
#ifndef KLV_TESTS_SUPPORT_NO_SPARE_DESCRIPTORS_H
#define KLV_TESTS_SUPPORT_NO_SPARE_DESCRIPTORS_H

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

class NoSpareDescriptors {
public:
    NoSpareDescriptors()
    {
        int lowest = open("/dev/null", O_RDONLY);
        if (lowest < 0 || getrlimit(RLIMIT_NOFILE, &saved_) != 0)
            return;
        close(lowest);
        rlimit tight = saved_;
        tight.rlim_cur = rlim_t(lowest);
        active_ = setrlimit(RLIMIT_NOFILE, &tight) == 0;
    }
    ~NoSpareDescriptors()
    {
        if (active_)
            setrlimit(RLIMIT_NOFILE, &saved_);
    }
    NoSpareDescriptors(const NoSpareDescriptors&) = delete;
    NoSpareDescriptors& operator=(const NoSpareDescriptors&) = delete;

    // False when the limit could not be lowered.
    bool active() const { return active_; }

private:
    rlimit saved_{};
    bool active_ = false;
};

#endif
