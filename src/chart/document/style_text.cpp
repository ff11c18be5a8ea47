// The style texts: the chart-area and pictures sections of a style file,
// compressed and encoded in base-85 with the built-in codec, plain or with
// a digest header; and the built-in default style.
#include "chart/document/style_file.h"

#include <cstring>
#include <utility>

#include "base/base64.h"
#include "base/base85.h"
#include "base/md5.h"
#include "chart/document/chart_area.h"
#include "chart/document/chart_area_style.h"
#include "chart/document/default_style.h"
#include "chart/layout/plot_area_style.h"
#include "chart/styles/series_style.h"
#include "io/memory_streams.h"
#include "io/stream.h"
#include "io/zlib_streams.h"

namespace {

// The highest level zlib has. Inflating needs no level, so changing it does not affect texts
// already stored.
constexpr int kTextZLevel = 9;
// A digest text: "a", 25 characters of digest and version, then the body.
constexpr int kDigestHeaderChars = 26;
// 16 digest bytes and a 4-byte version: five whole groups of four, which base-85 turns into the 25
// characters after the "a".
constexpr int kDigestBytes = 20;

// The compressed header, chart-area and pictures sections of the chart.
bool compressStyle(FCChartArea* area, ZBOutMemStream& packed)
{
    ZBOutZStream zip(&packed, kTextZLevel);
    fcWriteStyleBlobs(zip, area);
    bool ok = zip.isOK();
    // close has to come before packed.size is read, since deflate holds back output until the
    // stream is finished. It stands left of && to run after a failed write too.
    ok = zip.close() && ok;
    return ok && packed.isOK() && packed.size > 0;
}

// Reads a style stream from compressed bytes: the chart area, its
// pictures and fonts; data is read past.
int readPacked(ZBTArray<unsigned char> const& packed, FCChartArea** area)
{
    ZBInMemStream source(packed);
    ZBInZStream plain(&source);
    return fcReadStyle(plain, area, nullptr, nullptr, nullptr, nullptr, nullptr);
}

// The digest is taken over the encoded characters, not the compressed bytes, so a text can be
// checked without decoding its body.
void digestOf(char const* text, int length, unsigned char digest[16])
{
    ZBMD5Context context;
    zbMD5Init(&context);
    zbMD5Update(&context, text, static_cast<uint32_t>(length));
    zbMD5Final(&context);
    zbMD5GetDigest(&context, digest);
}

} // namespace

bool fcStyleToText(FCChartArea* area, ZBTArray<char>& text)
{
    text.clear();
    ZBOutMemStream packed;
    if (!compressStyle(area, packed))
        return false;
    zbBase85EncodeToArray(packed.data, packed.size, text, false);
    return text.count > 0;
}

bool fcStyleToDigestText(FCChartArea* area, ZBTArray<char>& text)
{
    text.clear();
    ZBOutMemStream packed;
    if (!compressStyle(area, packed))
        return false;
    // Four bytes become five characters and a rest of r bytes becomes r + 1. For 10 packed bytes
    // that is 2 * 5 + 3 = 13, and the text is 26 + 13 = 39 characters long.
    int bodyChars = packed.size / 4 * 5 + (packed.size % 4 ? packed.size % 4 + 1 : 0);
    text.setSize(kDigestHeaderChars + bodyChars);
    if (text.count == 0)
        return false;
    char* body = text.data + kDigestHeaderChars;
    // The body is encoded straight into its final place; a length other than the one reserved
    // would leave the text and its digest out of step.
    if (zbBase85Encode(packed.data, packed.size, body, false) != bodyChars) {
        text.clear();
        return false;
    }
    unsigned char header[kDigestBytes];
    // The header can only be made now, because it needs the finished body.
    digestOf(body, bodyChars, header);
    zbPutLE32(header + 16, kFCStyleFileVersion);
    text.data[0] = 'a';
    zbBase85Encode(header, kDigestBytes, text.data + 1, false);
    return true;
}

int fcLoadStyleFromText(ZBStringW const& text, FCChartArea** area)
{
    *area = nullptr;
    if (text.isEmpty())
        return kFCStyleBadFormat;
    ZBTArray<unsigned char> packed;
    zbBase85DecodeStringToArray(text, packed);
    if (packed.count == 0)
        return kFCStyleBadFormat;
    return readPacked(packed, area);
}

int fcLoadStyleFromPlainText(char const* text, int length, FCChartArea** area)
{
    *area = nullptr;
    if (!text || length <= 0)
        return kFCStyleBadFormat;
    ZBTArray<unsigned char> packed;
    zbBase85DecodeToArray(text, length, packed);
    if (packed.count == 0)
        return kFCStyleBadFormat;
    return readPacked(packed, area);
}

// The version is judged before the digest, so a text of a newer version gives kFCStyleBadVersion
// whether or not its body matches. At least one body character is required, hence 27 in all.
int fcCheckStyleDigestText(char const* text, int length)
{
    if (!text || length < kDigestHeaderChars + 1 || text[0] != 'a')
        return kFCStyleBadFormat;
    unsigned char header[24];
    if (zbBase85Decode(text + 1, kDigestHeaderChars - 1, header) != kDigestBytes)
        return kFCStyleBadFormat;
    int32_t version = static_cast<int32_t>(zbGetLE32(header + 16));
    if (version < 1 || version > kFCStyleFileVersion)
        return kFCStyleBadVersion;
    unsigned char digest[16];
    digestOf(text + kDigestHeaderChars, length - kDigestHeaderChars, digest);
    if (memcmp(digest, header, sizeof digest) != 0)
        return kFCStyleBadFormat;
    return kFCStyleRead;
}

// The area is null whenever the check refuses the text. After it, the body is an ordinary plain
// text.
int fcLoadStyleFromDigestText(char const* text, int length, FCChartArea** area)
{
    *area = nullptr;
    int checked = fcCheckStyleDigestText(text, length);
    if (checked != kFCStyleRead)
        return checked;
    return fcLoadStyleFromPlainText(text + kDigestHeaderChars, length - kDigestHeaderChars, area);
}

int fcLoadDefaultStyle(FCChartArea** area)
{
    *area = nullptr;
    ZBTArray<unsigned char> packed;
    // The built-in style is base-64, unlike the base-85 texts, but holds the same kind of
    // compressed stream. Each call decodes it anew.
    zbBase64DecodeToArray(kFCDefaultStyleText, static_cast<int>(strlen(kFCDefaultStyleText)), packed);
    if (packed.count == 0)
        return kFCStyleBadFormat;
    return readPacked(packed, area);
}

bool fcTakeDefaultSeriesStyles(FCChartArea* area)
{
    FCPlotAreaStyle* to = area && area->style ? area->style->plotAreaStyle : nullptr;
    if (!to)
        return false;
    FCChartArea* defaults = nullptr;
    // The result code is not needed: on failure defaults stays null, and so does from.
    fcLoadDefaultStyle(&defaults);
    FCPlotAreaStyle const* from = defaults && defaults->style ? defaults->style->plotAreaStyle : nullptr;
    // Copies owned by the chart's plot area, made whole before its own
    // series styles go.
    ZBTArray<FCSeriesStyle*> copies;
    bool ok = from && from->seriesStyles.count > 0;
    for (int i = 0; ok && i < from->seriesStyles.count; ++i) {
        FCSeriesStyle const* source = from->seriesStyles.data[i];
        FCSeriesStyle* copy = source ? new FCSeriesStyle(to) : nullptr;
        if (copy)
            *copy = *source;
        // A copy that did not get into the list is deleted here, as the loop at the end sees only
        // the listed ones.
        ok = copy && copies.append(copy);
        if (!ok)
            delete copy;
    }
    if (ok) {
        // The copies' block becomes the list: nothing can fail any more.
        to->clearSeriesStyles();
        std::swap(to->seriesStyles.data, copies.data);
        std::swap(to->seriesStyles.count, copies.count);
        std::swap(to->seriesStyles.capacity, copies.capacity);
        // This count is the cycle for series past the styles: with 8 styles, series 10 takes style
        // 10 % 8 = 2.
        to->baseSeriesCount = to->seriesStyles.count;
    }
    // After a failure these are the copies made so far, and the chart's own styles are untouched;
    // after the swap it is whatever the chart's list held once cleared.
    for (int i = 0; i < copies.count; ++i)
        delete copies.data[i];
    delete defaults;
    return ok;
}
