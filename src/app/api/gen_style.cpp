// The style commands: a style file found by name, or a style given as text,
// replaces the generator's chart area.
#include "app/api/gen.h"

#include <climits>

#include "app/api/gen_failures.h"
#include "base/run_budget.h"
#include "chart/document/chart_area.h"
#include "chart/document/chart_area_style.h"
#include "chart/document/chart_data.h"
#include "chart/document/data_source.h"
#include "chart/document/raw_sheet.h"
#include "chart/document/style_file.h"
#include "io/path_functions.h"

namespace {

// The failure code of a style reader's result.
int styleFailureCode(int result)
{
    switch (result) {
    case 1:
        return 6;
    case 2:
        return 7;
    case 4:
        return 8;
    default:
        return 9;
    }
}

// Copies the characters of text (none for null) into data, the low byte of
// each. False when memory ran out for them (data then empty).
template <class Char>
bool copyStyleText(Char const* text, ZBTArray<unsigned char>& data)
{
    int n = 0;
    if (text)
        while (text[n] != 0 && n < INT32_MAX)
            ++n;
    data.setSize(n);
    if (data.count != n)
        return false;
    for (int i = 0; i < n; ++i)
        data.data[i] = static_cast<unsigned char>(text[i] & 0xFF);
    return true;
}

} // namespace

bool FCGen1::takeChartArea(FCChartArea* area, FCGenStyleIdentity& identity)
{
    if (!area->style)
        return false;
    area->style->clearTexts();
    FCChartAreaStyle* loaded = copyLoadedStyle(*area->style);
    if (!loaded)
        return false;
    delete chartArea;
    chartArea = area;
    delete loadedStyle;
    loadedStyle = loaded;
    request.style.take(identity);
    return true;
}

int FCGen1::readImportedSheetForStyle()
{
    uint64_t refused = zbx_alloc_failures();
    readImportedSheet();
    if (zbx_alloc_failures() == refused)
        return 0;
    // Data read in part are not the table's: emptied, as a failed import
    // leaves them.
    data->clear();
    forgetImportedSheet();
    return failures->setSettingOutOfMemory(L"style");
}

int FCGen1::LoadStyle(wchar_t const* name)
{
    if (gateClosed())
        return gateStatus();
    // A name that found no memory would be looked for as another file.
    ZBStringW path;
    if (!fcGenCopyText(name, path))
        return failures->setSettingOutOfMemory(L"style");
    path.replace(L'\\', L'/');

    ZBStringW drive, directory, fileName, extension;
    if (zbSplitPath(path, drive, directory, fileName, extension)) {
        if (extension.isEmpty())
            path = drive + directory + fileName + L".kcs";
        if (directory.getChars()[0] != L'/' && !installDir.isEmpty()) {
            // A relative name is looked for below the installation's styles
            // first; whatever fails there is tried again by the plain path.
            ZBStringW candidate = installDir + L"styles/" + path;
            if (zbx_access(candidate, 4) == 0) {
                FCChartArea* area = nullptr;
                FCGenStyleIdentity identity;
                if (fcGenLoadStyleFile(candidate, &area, nullptr, nullptr, &identity) == 0 && area
                    && takeChartArea(area, identity)) {
                    styleData.clear();
                    return readImportedSheetForStyle();
                }
                delete area;
            }
        }
    }

    FCChartArea* area = nullptr;
    FCRawSheet* sheet = nullptr;
    FCRSDataSource* source = nullptr;
    FCGenStyleIdentity identity;
    int result = fcGenLoadStyleFile(path, &area, &sheet, &source, &identity);
    if (sheet || source) {
        // A style that carries its own data is refused on this road.
        delete sheet;
        delete source;
        if (result == 0) {
            delete area;
            return failures->setErrorText(9, path);
        }
    }
    // A style that found no memory for the copy every chart starts from
    // fails as one that found none while it was read.
    if (result != 0 || !area || !takeChartArea(area, identity)) {
        delete area;
        // A file whose load the command's budget stopped is no bad file.
        if (zbBudgetPassed() != kZBBudgetWithin)
            return failures->setSettingOutOfMemory(L"style");
        return failures->setErrorText(styleFailureCode(result), path);
    }
    styleData.clear();
    return readImportedSheetForStyle();
}

namespace {

// The body of SetStyleData and setStyleDataW: the text is copied aside and
// becomes styleData only once it has loaded.
template <class Char>
int setStyleText(FCGen1& gen, FCGenFailures& failures, Char const* text)
{
    ZBTArray<unsigned char> bytes;
    if (!copyStyleText(text, bytes))
        return failures.setSettingOutOfMemory(L"style");
    if (bytes.count == 0)
        return failures.setError(24);
    return gen.loadStyleBytes(bytes);
}

} // namespace

int FCGen1::SetStyleData(char const* text)
{
    if (gateClosed())
        return gateStatus();
    return setStyleText(*this, *failures, text);
}

int FCGen1::setStyleDataW(wchar_t const* text)
{
    if (gateClosed())
        return gateStatus();
    return setStyleText(*this, *failures, text);
}

int FCGen1::reloadStyleData()
{
    if (gateClosed())
        return gateStatus();
    if (styleData.count == 0)
        return failures->setError(24);
    return loadStyleData();
}

int FCGen1::loadStyleData()
{
    return loadStyleBytes(styleData);
}

int FCGen1::loadStyleBytes(ZBTArray<unsigned char>& bytes)
{
    // Each byte becomes the character of the same code; the text reader
    // decodes the style text itself.
    ZBStringW text;
    {
        ZBTArray<wchar_t> chars;
        chars.setSize(bytes.count);
        if (chars.count == bytes.count) {
            for (int i = 0; i < chars.count; ++i)
                chars.data[i] = bytes.data[i];
            text.append(chars.data, chars.count);
        }
    }
    if (text.getLength() != bytes.count)
        return failures->setSettingOutOfMemory(L"style");
    FCChartArea* area = nullptr;
    int result = fcLoadStyleFromText(text, &area);
    // The request names the style by its text, a copy of its own: the
    // identity goes with the chart area, styleData with the commands.
    FCGenStyleIdentity identity;
    if (result != 0 || !area || !identity.setText(bytes.data, bytes.count) || !takeChartArea(area, identity)) {
        delete area;
        // The style that stays keeps the text it was loaded from. A text
        // whose load the command's budget stopped is no wrong text.
        if (zbBudgetPassed() != kZBBudgetWithin)
            return failures->setSettingOutOfMemory(L"style");
        return failures->setError(24);
    }
    zbSwapArrays(styleData, bytes);
    return readImportedSheetForStyle();
}
