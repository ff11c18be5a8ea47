// Compressed input of any kind: the input stream in reads of varying sizes,
// and the whole-buffer inflaters, raw and in the zlib format. The first byte
// chooses the read sizes.
#include "base/tarray.h"
#include "io/memory_streams.h"
#include "io/zlib_streams.h"

#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 16))
        return 0;
    int chunk = 1 + data[0] * 97;
    const uint8_t* bytes = data + 1;
    int length = static_cast<int>(size - 1);

    std::vector<unsigned char> viaStream;
    bool streamEnded = false;
    {
        ZBInMemStream source(bytes, length);
        ZBInZStream in(&source);
        std::vector<unsigned char> buffer(static_cast<size_t>(chunk));
        // Bounded: a small input can inflate to a great deal.
        for (int i = 0; i < 4096; ++i) {
            int n = in.read(buffer.data(), chunk);
            if (n < 0) {
                streamEnded = in.getError() == kZBOSNoData;
                break;
            }
            viaStream.insert(viaStream.end(), buffer.begin(), buffer.begin() + n);
            if (n == 0 && !in.isOK())
                break;
        }
    }

    for (bool raw : {false, true}) {
        ZBTArray<unsigned char> whole;
        bool ok = zbZUncompress(bytes, length, whole, raw);
        if (!ok && (whole.count != 0 || whole.data))
            abort();
        // The input stream and the whole-buffer inflater agree on a complete
        // zlib stream.
        if (!raw && ok && streamEnded &&
            (viaStream.size() != static_cast<size_t>(whole.count) ||
             (whole.count > 0 && memcmp(viaStream.data(), whole.data, viaStream.size()) != 0)))
            abort();
        std::vector<unsigned char> fixed(static_cast<size_t>(chunk) * 8);
        int produced = -1;
        bool fits = zbZUncompressTo(bytes, length, fixed.data(), static_cast<int>(fixed.size()), &produced, raw);
        // A stream that ends inside the buffer is the whole stream.
        if (fits && ok &&
            (produced != whole.count ||
             (produced > 0 && memcmp(fixed.data(), whole.data, static_cast<size_t>(produced)) != 0)))
            abort();
    }

    // Any bytes compressed and inflated again come back whole.
    for (int level : {6, -6}) {
        ZBOutMemStream packed;
        {
            ZBOutZStream z(&packed, level);
            z.write(bytes, length);
            z.close();
        }
        ZBTArray<unsigned char> back;
        if (!zbZUncompress(packed.data, packed.size, back, level < 0) || back.count != length ||
            (length > 0 && memcmp(back.data, bytes, size - 1) != 0))
            abort();
    }
    return 0;
}
