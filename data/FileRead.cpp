#include "data/FileRead.h"

#include <algorithm>

namespace zelkomo {

ReadResult ReadChunksBounded(std::size_t limit, uint64_t sizeHint, std::string& bytes,
                             const ChunkRead& read) {
    std::string().swap(bytes);
    // The size is only a hint: a file under /proc says 0 and streams on, another may grow. Reads
    // are of whole buffers, since some such files refuse others; bytes past limit + 1 are dropped.
    const std::size_t wanted = limit + 1;
    if (sizeHint > 0)
        bytes.reserve(static_cast<std::size_t>(std::min<uint64_t>(sizeHint, wanted)));
    char buffer[1 << 16];
    while (bytes.size() < wanted) {
        const std::optional<std::size_t> got = read(buffer, sizeof buffer);
        if (!got) {
            std::string().swap(bytes);
            return ReadResult::CannotOpen;
        }
        if (*got == 0)
            return ReadResult::Read;
        const std::size_t take = std::min(*got, wanted - bytes.size());
        // Grown by doubling, as append would, but never past limit + 1.
        if (bytes.capacity() - bytes.size() < take)
            bytes.reserve(std::min(wanted, std::max(bytes.size() + take, 2 * bytes.capacity())));
        bytes.append(buffer, take);
    }
    std::string().swap(bytes);
    return ReadResult::TooLarge;
}

} // namespace zelkomo
