// A file opened the platform's way: the open records its access and share mode (Sharing.h),
// which other opens, renames and deletions respect across threads and processes.
#pragma once

#include "machine/Error.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace machine {

class Machine;
struct HostPath;

enum class Disposition { CreateNew = 1, CreateAlways = 2, OpenExisting = 3, OpenAlways = 4, TruncateExisting = 5 };

struct OpenRequest {
    bool read = false;
    bool write = false;
    bool remove = false;      // DELETE access: the handle may take part in deleting or renaming
    unsigned share = 0;       // share:: bits
    Disposition disposition = Disposition::OpenExisting;
    std::uint32_t attributes = 0; // DOS attributes for a file that gets created
};

class OpenFile {
public:
    // `existed` tells CREATE_ALWAYS and OPEN_ALWAYS callers that the file was already there.
    static Result<std::unique_ptr<OpenFile>> open(const Machine& machine, const HostPath& path,
                                                  const OpenRequest& request, bool* existed = nullptr);
    ~OpenFile();
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    Result<size_t> read(void* buffer, size_t size);
    Result<size_t> write(const void* buffer, size_t size);
    // whence: 0 begin, 1 current, 2 end; returns the new position.
    Result<std::int64_t> seek(std::int64_t offset, int whence);
    Result<std::int64_t> size() const;
    bool canRead() const { return m_read; }
    bool canWrite() const { return m_write; }

private:
    OpenFile(int fd, bool read, bool write) : m_fd(fd), m_read(read), m_write(write) {}

    int m_fd;
    bool m_read;
    bool m_write;
    std::mutex m_mutex; // one handle used by two threads keeps one position, as on the platform
};

} // namespace machine
