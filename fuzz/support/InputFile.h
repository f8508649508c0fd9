#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

// One file that holds the current input, for targets that read a path. It is
// made once and unlinked at once, so no run leaves it behind however the
// fuzzer ends; it is reached through /proc/self/fd.
class InputFile final {
public:
    InputFile()
    {
        std::string pattern
            = (std::filesystem::temp_directory_path() / ("ranqor-fuzz-" + std::string(6, 'X'))).string();
        m_fd = ::mkstemp(pattern.data());
        if (m_fd < 0)
            std::abort();
        ::unlink(pattern.c_str());
        m_path = "/proc/self/fd/" + std::to_string(m_fd);
    }

    // Replaces the file's bytes by the input's.
    const std::string& Holding(const std::uint8_t* data, std::size_t size) const
    {
        if (::ftruncate(m_fd, 0) != 0 || (size > 0 && ::pwrite(m_fd, data, size, 0) != static_cast<ssize_t>(size)))
            std::abort();
        return m_path;
    }

private:
    int m_fd = -1;
    std::string m_path;
};
