#include "results/ResultsFile.h"

#include "platform/core/Exceptions.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char32_t kCarriageReturn = 13;
constexpr char32_t kLineFeed = 10;
constexpr char32_t kCtrlZ = 26;

// The characters at which a line's text stops: a line end or the end of the
// data. All three lie below 27, so almost every character is passed with one
// comparison.
constexpr bool isLineStop(char32_t c)
{
    return c <= kCtrlZ && (c == kCarriageReturn || c == kLineFeed || c == kCtrlZ);
}

// open() and stat() say ENOENT both for a missing file and for a missing
// folder on the way; the user is told which of the two it is.
EInOutError openError(const std::string& path, int error)
{
    if (error == ENOENT) {
        const auto slash = path.find_last_of('/');
        const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
        struct stat st { };
        if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            return EInOutError::FromErrno(ENOTDIR);
    }
    return EInOutError::FromErrno(error);
}

// Only regular files are read: a folder or a FIFO, socket or device would fail
// oddly, block or never end.
void requireRegularFile(const struct stat& st)
{
    if (S_ISDIR(st.st_mode))
        throw EInOutError::FromErrno(EISDIR);
    if (!S_ISREG(st.st_mode))
        throw EInOutError::FromErrno(ENXIO);
}

} // namespace

ResultsFile::ResultsFile(const std::string& path, EncodingChoice encoding)
{
    struct stat st { };
    if (::stat(path.c_str(), &st) != 0)
        throw openError(path, errno);
    requireRegularFile(st);

    // O_NONBLOCK: should the path have turned into a FIFO meanwhile, opening
    // it must not wait for a writer; fstat then turns it away.
    m_fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (m_fd < 0)
        throw openError(path, errno);
    try {
        if (::fstat(m_fd, &st) != 0)
            throw EInOutError::FromErrno(errno);
        requireRegularFile(st);
        // The window that decides the encoding, and one byte more to know
        // whether the file goes on past it. A smaller file is asked for its
        // size and one byte: short files, the most common, take little memory
        // and none of it is cleared only to be overwritten.
        const std::size_t wanted = static_cast<std::size_t>(
            std::min<std::uint64_t>(kEncodingWindow, static_cast<std::uint64_t>(std::max<off_t>(st.st_size, 0))) + 1);
        m_head.resize(wanted);
        m_head.resize(readBytes(m_head.data(), m_head.size()));
        const EncodingDecision decision = DecideEncoding(m_head, false, encoding);
        m_decoder = std::make_unique<TextDecoder>(decision.encoding);
        m_headPos = decision.markLength;
        // Fewer bytes than asked for: the end of the file was met.
        m_headEndsFile = m_head.size() < wanted;
    } catch (...) {
        ::close(m_fd);
        m_fd = -1;
        throw;
    }
}

ResultsFile::~ResultsFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void ResultsFile::Close()
{
    if (m_fd < 0)
        return;
    const int fd = m_fd;
    m_fd = -1;
    // On Linux the descriptor is gone even when close() reports EINTR.
    if (::close(fd) != 0 && errno != EINTR)
        throw EInOutError::FromErrno(errno);
}

std::size_t ResultsFile::readBytes(char* into, std::size_t count)
{
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(m_fd, into + done, count - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw EInOutError::FromErrno(errno);
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

bool ResultsFile::fill()
{
    m_chars.clear();
    m_pos = 0;
    while (m_chars.empty()) {
        if (m_flushed || m_fd < 0)
            return false;
        if (m_headPos < m_head.size()) {
            // The bytes read to decide, a buffer's worth at a time.
            const std::string_view piece = std::string_view(m_head).substr(m_headPos, kBufferSize);
            m_headPos += piece.size();
            const bool done = m_headPos == m_head.size();
            m_flushed = done && m_headEndsFile;
            m_decoder->Decode(piece, m_flushed, m_chars);
            if (done) {
                m_head = std::string();
                m_headPos = 0;
            }
            continue;
        }
        if (!m_headEndsFile && !m_buffer)
            m_buffer = std::make_unique_for_overwrite<char[]>(kBufferSize);
        const std::size_t n = m_headEndsFile ? 0 : readBytes(m_buffer.get(), kBufferSize);
        // At the end a sequence left unfinished is a fault, shown as such.
        m_flushed = n == 0;
        m_decoder->Decode(std::string_view(m_buffer.get(), n), m_flushed, m_chars);
    }
    return true;
}

bool ResultsFile::Eof()
{
    if (m_endOfData)
        return true;
    if (m_pos == m_chars.size() && !fill())
        return true;
    if (m_chars[m_pos] == kCtrlZ)
        m_endOfData = true;
    return m_endOfData;
}

bool ResultsFile::ReadLine(std::u32string& line, std::size_t limit)
{
    line.clear();
    if (m_endOfData)
        return true;
    for (;;) {
        if (m_pos == m_chars.size() && !fill())
            return true;
        const char32_t* begin = m_chars.data() + m_pos;
        const char32_t* end = m_chars.data() + m_chars.size();
        const char32_t* last = begin + std::min(static_cast<std::size_t>(end - begin), limit - line.size());
        const char32_t* stop = begin;
        while (stop != last && !isLineStop(*stop))
            ++stop;
        line.append(begin, stop);
        m_pos += static_cast<std::size_t>(stop - begin);
        if (stop == end)
            continue;
        if (!isLineStop(*stop))
            return false; // the limit is reached and the line goes on
        if (*stop == kCtrlZ) {
            m_endOfData = true; // not consumed: nothing from here on is data
            return true;
        }
        ++m_pos; // the line end
        if (*stop == kLineFeed)
            return true;
        // A carriage return takes a line feed right after it into the same line end.
        if (m_pos == m_chars.size() && !fill())
            return true;
        if (m_chars[m_pos] == kLineFeed)
            ++m_pos;
        return true;
    }
}
