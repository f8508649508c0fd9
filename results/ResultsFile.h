#pragma once

#include "platform/core/TextEncoding.h"

#include <cstddef>
#include <memory>
#include <string>

// A results file opened for reading, line by line, as characters.
//
// Its encoding is decided once, from its first bytes (DecideEncoding), or
// given by the caller; the bytes are decoded as they are read. A line ends at
// a carriage return (U+000D), at a line feed (U+000A), or at the two together
// as CR LF, which is one line end; LF CR is two. Files written on Windows, old
// Macs and Linux thus all read line by line. The data ends at the end of the
// file or at the first Ctrl-Z (U+001A). All three are characters: in UTF-16
// they are whole code units, never a byte of another character. A line end at
// the very end of the data starts no further line. Lines have no length limit;
// the file is read through fixed buffers, and a reader may take no more of a
// line than it can use, so memory stays at the buffers plus what the reader
// takes.
//
// Failures are EInOutError with the message of the error number behind them.
// The destructor closes the file quietly; Close() reports a failing close.
class ResultsFile final {
public:
    static constexpr std::size_t kBufferSize = 64 * 1024;

    // Opens path read-only and reads as much of its start as decides its
    // encoding. Only a regular file is opened: a folder fails with "I/O error
    // 21" (EISDIR) and a FIFO, socket or device with "I/O error 6" (ENXIO), at
    // once, without reading. A missing folder on the way, or a component that
    // is no folder, gives "Invalid filename".
    explicit ResultsFile(const std::string& path, EncodingChoice encoding = EncodingChoice::Automatic);
    ~ResultsFile();
    ResultsFile(const ResultsFile&) = delete;
    ResultsFile& operator=(const ResultsFile&) = delete;

    // How the file is read.
    TextEncoding Encoding() const { return m_decoder->Encoding(); }

    // True when no further line can be read: end of file or a Ctrl-Z next.
    bool Eof();
    // Reads the next line without its line end into line (which is replaced),
    // at most limit characters of it. True when the whole line was read; false
    // when it goes on past the limit, and then the rest of it is left unread.
    bool ReadLine(std::u32string& line, std::size_t limit = std::u32string::npos);
    // Closes the file; a second call does nothing.
    void Close();

private:
    // Up to `count` bytes, fewer only at the end of the file.
    std::size_t readBytes(char* into, std::size_t count);
    bool fill();

    int m_fd = -1;
    std::unique_ptr<TextDecoder> m_decoder;
    std::string m_head; // the bytes read to decide the encoding, until they are decoded
    std::size_t m_headPos = 0; // where decoding goes on in them (after the byte-order mark)
    bool m_headEndsFile = false; // the file ends with them
    std::unique_ptr<char[]> m_buffer;
    std::u32string m_chars; // decoded, not yet taken
    std::size_t m_pos = 0;
    bool m_flushed = false; // read to the end, and the decoder told so
    bool m_endOfData = false; // a Ctrl-Z was met
};
