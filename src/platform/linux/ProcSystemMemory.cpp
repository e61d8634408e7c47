// Figures from sysinfo and /proc; blocks are anonymous private mappings.
//
// Linux hands out address space freely (overcommit) and finds the memory only when a page is
// first written, so a block counts as taken only once every page of it has been written. The
// price of asking for more than there is would be the OOM killer, which picks the process
// that grew most: this one. So a block is also refused while what the system has left (the
// available memory and the free swap) would drop below a reserve; the defragmenter then ends
// its taking phase, which is the refusal it is built to expect.
//
// Nothing here allocates on the heap: the figures are read into buffers on the stack, so the
// back end keeps working when the address space is nearly used up, which is when it is asked.

#include "platform/SystemMemory.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/sysinfo.h>
#include <unistd.h>

namespace {

// What the system must keep for everything else while blocks are being taken.
constexpr quint64 Reserve = 64 * SystemMemory::BlockSize;

// The user part of the address space when no limit is set: what the kernel gives a process
// without being asked for addresses beyond it.
#if defined(__x86_64__)
constexpr quint64 UserAddressSpace = quint64(1) << 47;
#elif defined(__aarch64__)
constexpr quint64 UserAddressSpace = quint64(1) << 48;
#elif UINTPTR_MAX == 0xffffffffu
constexpr quint64 UserAddressSpace = quint64(3) << 30;
#else
constexpr quint64 UserAddressSpace = quint64(1) << 47;
#endif

// A small file of /proc, whole; an empty view when it cannot be read.
template <size_t N>
std::string_view readProcFile(const char* path, char (&buffer)[N]) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    size_t used = 0;
    while (used < N) {
        const ssize_t n = ::read(fd, buffer + used, N - used);
        if (n <= 0) break;
        used += size_t(n);
    }
    ::close(fd);
    return std::string_view(buffer, used);
}

// The figure of a "Key:   1234 kB" line, in bytes.
std::optional<quint64> kbField(std::string_view text, std::string_view key) {
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = std::min(text.find('\n', at), text.size());
        const std::string_view line = text.substr(at, end - at);
        at = end + 1;
        if (line.size() <= key.size() || line.substr(0, key.size()) != key ||
            line[key.size()] != ':')
            continue;
        quint64 value = 0;
        bool digits = false;
        for (char c : line.substr(key.size() + 1)) {
            if (c >= '0' && c <= '9') {
                if (value > (UINT64_MAX - 9) / 10) return std::nullopt;
                value = value * 10 + quint64(c - '0');
                digits = true;
            } else if (digits) {
                break;
            }
        }
        if (!digits || value > UINT64_MAX / 1024) return std::nullopt;
        return value * 1024;
    }
    return std::nullopt;
}

struct Meminfo {
    std::optional<quint64> available;
    std::optional<quint64> swapFree;
};

Meminfo readMeminfo() {
    char buffer[8192];
    const std::string_view text = readProcFile("/proc/meminfo", buffer);
    return {kbField(text, "MemAvailable"), kbField(text, "SwapFree")};
}

struct Sysinfo {
    bool ok = false;
    quint64 total = 0, free = 0, buffers = 0, totalSwap = 0, freeSwap = 0;
};

Sysinfo readSysinfo() {
    struct sysinfo info {};
    Sysinfo out;
    if (::sysinfo(&info) != 0) return out;
    const quint64 unit = info.mem_unit ? info.mem_unit : 1;
    out.ok = true;
    out.total = quint64(info.totalram) * unit;
    out.free = quint64(info.freeram) * unit;
    out.buffers = quint64(info.bufferram) * unit;
    out.totalSwap = quint64(info.totalswap) * unit;
    out.freeSwap = quint64(info.freeswap) * unit;
    return out;
}

quint64 pageSize() {
    static const long size = ::sysconf(_SC_PAGESIZE);
    return size > 0 ? quint64(size) : 4096;
}

class ProcSystemMemory final : public SystemMemory {
public:
    Status status() override {
        Status s;
        const Sysinfo info = readSysinfo();
        const Meminfo meminfo = readMeminfo();
        s.totalPhysical = info.total;
        // Older kernels have no MemAvailable: their own estimate was the free memory and the
        // buffers.
        s.freePhysical = meminfo.available.value_or(info.free + info.buffers);
        s.totalPageFile = info.totalSwap;
        s.freePageFile = info.freeSwap;

        s.totalVirtual = UserAddressSpace;
        rlimit limit{};
        if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
            s.totalVirtual = std::min<quint64>(limit.rlim_cur, UserAddressSpace);
        char buffer[4096];
        const auto mapped = kbField(readProcFile("/proc/self/status", buffer), "VmSize");
        if (mapped) s.freeVirtual = s.totalVirtual > *mapped ? s.totalVirtual - *mapped : 0;
        return s;
    }

    Block takeBlock() override {
        if (!roomForBlock()) return 0;
        void* address =
            ::mmap(nullptr, BlockSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (address == MAP_FAILED) return 0;
        // The mapping reads as zeros already; writing a zero into each page makes the kernel
        // give the page real memory.
        auto* bytes = static_cast<volatile char*>(address);
        for (quint64 offset = 0; offset < BlockSize; offset += pageSize()) bytes[offset] = 0;
        return reinterpret_cast<Block>(address);
    }

    void releaseBlock(Block block) override {
        if (block) ::munmap(reinterpret_cast<void*>(block), BlockSize);
    }

private:
    static bool roomForBlock() {
        const Meminfo meminfo = readMeminfo();
        quint64 left = 0;
        if (meminfo.available) {
            left = *meminfo.available + meminfo.swapFree.value_or(0);
        } else {
            const Sysinfo info = readSysinfo();
            if (!info.ok) return false;
            left = info.free + info.buffers + info.freeSwap;
        }
        return left >= BlockSize + Reserve;
    }
};

}  // namespace

SystemMemory& SystemMemory::system() {
    static ProcSystemMemory memory;
    return memory;
}
