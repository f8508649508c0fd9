#pragma once

#include <cstddef>
#include <memory>
#include <string>

// A results file opened for reading, line by line.
//
// A line ends at a carriage return (13), at a line feed (10), or at the two
// together as CR LF, which is one line end; LF CR is two. Files written on
// Windows, old Macs and Linux thus all read line by line. The data ends at the
// end of the file or at the first Ctrl-Z (26). A line end at the very end of
// the data starts no further line. Lines have no length limit; the file is read
// through a fixed buffer, and a reader may take no more of a line than it can
// use, so memory stays at the buffer plus what the reader takes.
//
// Failures are EInOutError with the message of the error number behind them.
// The destructor closes the file quietly; Close() reports a failing close.
class ResultsFile final {
public:
    static constexpr std::size_t kBufferSize = 64 * 1024;

    // Opens path read-only. Only a regular file is opened: a folder fails with
    // "I/O error 21" (EISDIR) and a FIFO, socket or device with "I/O error 6"
    // (ENXIO), at once, without reading. A missing folder on the way, or a
    // component that is no folder, gives "Invalid filename".
    explicit ResultsFile(const std::string& path);
    ~ResultsFile();
    ResultsFile(const ResultsFile&) = delete;
    ResultsFile& operator=(const ResultsFile&) = delete;

    // True when no further line can be read: end of file or a Ctrl-Z next.
    bool Eof();
    // Reads the next line without its line end into line (which is replaced),
    // at most limit bytes of it. True when the whole line was read; false when
    // it goes on past the limit, and then the rest of it is left unread.
    bool ReadLine(std::string& line, std::size_t limit = std::string::npos);
    // Closes the file; a second call does nothing.
    void Close();

private:
    bool fill();

    int m_fd = -1;
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_pos = 0;
    std::size_t m_end = 0;
    bool m_endOfFile = false;
    bool m_endOfData = false; // a Ctrl-Z was met
};
