// The fuzz input as a file: an anonymous memory file, named by its /proc path, gone when closed.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

class FuzzFile {
public:
    FuzzFile(const uint8_t* data, size_t size)
    {
        fd_ = memfd_create("fuzz", 0);
        if (fd_ >= 0 && write(fd_, data, size) == ssize_t(size) && lseek(fd_, 0, SEEK_SET) == 0) {
            char path[64];
            std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd_);
            path_ = path;
        }
    }
    ~FuzzFile()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    FuzzFile(const FuzzFile&) = delete;
    FuzzFile& operator=(const FuzzFile&) = delete;

    bool ok() const { return !path_.empty(); }
    int fd() const { return fd_; }
    const std::string& path() const { return path_; }

private:
    int fd_ = -1;
    std::string path_;
};
