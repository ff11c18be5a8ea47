// Fuzz target of the chart settings record and the digest text check. The
// first byte picks the road: bit 0 clear reads the rest as a settings
// record into a new chart (bit 1 set: over a stream that cannot tell its
// length), bit 0 set checks the rest as a digest text. A chart that read a
// record is written again; once the written record has been read and
// written a second time, the bytes no longer change.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "chart/document/chart_area.h"
#include "chart/document/chart_area_style.h"
#include "chart/document/chart_data.h"
#include "chart/document/chart_settings.h"
#include "chart/document/property_streams.h"
#include "chart/document/style_file.h"
#include "chart/layout/plot_area_style.h"
#include "io/memory_streams.h"

namespace {

// Delivers the bytes of a memory stream without telling its length.
class UntoldInStream : public ZBInStreamBase {
public:
    UntoldInStream(const uint8_t* data, int size) : m_memory(data, size) {}
    bool isOK() const override { return m_memory.isOK(); }
    ZBOSError getError() const override { return m_memory.getError(); }
    void setError(ZBOSError code) override { m_memory.setError(code); }
    bool close() override { return true; }
    int read(void* buffer, int length) override { return m_memory.read(buffer, length); }
    bool readUByte(void* out) override { return m_memory.readUByte(out); }
    bool read2Bytes(void* out) override { return m_memory.read2Bytes(out); }
    bool read4Bytes(void* out) override { return m_memory.read4Bytes(out); }
    bool read8Bytes(void* out) override { return m_memory.read8Bytes(out); }
    bool read16Bytes(void* out) override { return m_memory.read16Bytes(out); }
    int getSentBytes() const override { return m_memory.getSentBytes(); }
    bool seek(int) override { return false; }
    bool cantell() const override { return false; }
    int tell() const override { return -1; }
    int length() const override { return -1; }

private:
    ZBInMemStream m_memory;
};

std::vector<unsigned char> settingsOf(FCChartArea& area, FCData* data)
{
    ZBOutMemStream memory;
    FCSPOutStream out(&memory);
    fcWriteChartSettings(&area, &out, data);
    return std::vector<unsigned char>(memory.data, memory.data + memory.size);
}

// Reads a record into a new chart and writes that chart's record.
std::vector<unsigned char> passThrough(std::vector<unsigned char> const& bytes, FCData* data)
{
    FCChartArea area;
    ZBInMemStream memory(bytes.data(), static_cast<int>(bytes.size()));
    FCSPInStream in(&memory);
    if (!fcReadChartSettings(&area, &in) || !in.isOK())
        __builtin_trap();
    return settingsOf(area, data);
}

void readSettings(const uint8_t* data, int size, bool untold)
{
    FCChartArea area;
    ZBInMemStream memory(data, size);
    UntoldInStream untoldStream(data, size);
    ZBInStreamBase* source = untold ? static_cast<ZBInStreamBase*>(&untoldStream) : &memory;
    FCSPInStream in(source);
    if (!fcReadChartSettings(&area, &in) || !in.isOK())
        return;
    FCData chartData;
    int n = area.style->plotAreaStyle->seriesStyles.count;
    for (int i = 0; i < n && i < 64; ++i)
        chartData.newSeries();
    std::vector<unsigned char> first = settingsOf(area, &chartData);
    std::vector<unsigned char> second = passThrough(first, &chartData);
    std::vector<unsigned char> third = passThrough(second, &chartData);
    if (second != third)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 20))
        return 0;
    int rest = static_cast<int>(size - 1);
    if (data[0] & 1) {
        int code = fcCheckStyleDigestText(reinterpret_cast<const char*>(data + 1), rest);
        if (code != kFCStyleRead && code != kFCStyleBadFormat && code != kFCStyleBadVersion)
            __builtin_trap();
    } else {
        readSettings(data + 1, rest, (data[0] & 2) != 0);
    }
    return 0;
}
