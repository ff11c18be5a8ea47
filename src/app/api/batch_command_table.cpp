// The batch command table and its handlers. A handler reads its argument
// lines in order, runs its operation, writes its value lines (a placeholder
// when the operation fails) and returns true on success; the dispatcher
// writes the status line.
#include "app/api/batch_commands.h"

#include "app/api/gen_failures.h"

FCGCommandRow const FCGCommands::commands[FCGCommands::kCommandCount] = {
    {&FCGCommands::Quit, L"Quit"},                                           // 0
    {&FCGCommands::GetVersion, L"GetVersion"},                               // 1
    {&FCGCommands::generatorMissing, L"LoadStyle"},                          // 2
    {&FCGCommands::generatorMissing, L"SetStyleData"},                       // 3
    {&FCGCommands::generatorMissing, L"SetWidth"},                           // 4
    {&FCGCommands::generatorMissing, L"GetWidth"},                           // 5
    {&FCGCommands::generatorMissing, L"SetHeight"},                          // 6
    {&FCGCommands::generatorMissing, L"GetHeight"},                          // 7
    {&FCGCommands::generatorMissing, L"SetCompressed"},                      // 8
    {&FCGCommands::generatorMissing, L"IsCompressed"},                       // 9
    {&FCGCommands::generatorMissing, L"AnimateChart"},                       // 10
    {&FCGCommands::generatorMissing, L"IsAnimated"},                         // 11
    {&FCGCommands::generatorMissing, L"SetFrameRate"},                       // 12
    {&FCGCommands::generatorMissing, L"GetFrameRate"},                       // 13
    {&FCGCommands::generatorMissing, L"SetLooping"},                         // 14
    {&FCGCommands::generatorMissing, L"IsLooping"},                          // 15
    {&FCGCommands::generatorMissing, L"ProtectSWF"},                         // 16
    {&FCGCommands::generatorMissing, L"IsSWFProtected"},                     // 17
    {&FCGCommands::generatorMissing, L"SetTitle"},                           // 18
    {&FCGCommands::generatorMissing, L"GetTitle"},                           // 19
    {&FCGCommands::generatorMissing, L"SetSubtitle"},                        // 20
    {&FCGCommands::generatorMissing, L"GetSubtitle"},                        // 21
    {&FCGCommands::generatorMissing, L"SetSeparators"},                      // 22
    {&FCGCommands::generatorMissing, L"GetSeparators"},                      // 23
    {&FCGCommands::generatorMissing, L"SetLocaleInfo"},                      // 24
    {&FCGCommands::generatorMissing, L"SetUnicode"},                         // 25
    {&FCGCommands::generatorMissing, L"SetDataFromTxtFile"},                 // 26
    {&FCGCommands::generatorMissing, L"SetCategoriesFromString"},            // 27
    {&FCGCommands::generatorMissing, L"SetCategoriesFromArray"},             // 28
    {&FCGCommands::generatorMissing, L"SetCategory"},                        // 29
    {&FCGCommands::generatorMissing, L"GetCategory"},                        // 30
    {&FCGCommands::generatorMissing, L"ClearAll"},                           // 31
    {&FCGCommands::generatorMissing, L"AddSeries"},                          // 32
    {&FCGCommands::generatorMissing, L"SetSeriesCaptionsFromString"},        // 33
    {&FCGCommands::generatorMissing, L"SetSeriesCaptionsFromArray"},         // 34
    {&FCGCommands::generatorMissing, L"SetSeriesCaption"},                   // 35
    {&FCGCommands::generatorMissing, L"GetSeriesCaption"},                   // 36
    {&FCGCommands::generatorMissing, L"GetSeriesCount"},                     // 37
    {&FCGCommands::generatorMissing, L"GetValuesCount"},                     // 38
    {&FCGCommands::generatorMissing, L"SetSeriesXValuesFromString"},         // 39
    {&FCGCommands::generatorMissing, L"SetSeriesXValuesFromArray"},          // 40
    {&FCGCommands::generatorMissing, L"SetSeriesYValuesFromString"},         // 41
    {&FCGCommands::generatorMissing, L"SetSeriesYValuesFromArray"},          // 42
    {&FCGCommands::generatorMissing, L"SetSeriesXYValuesFromString"},        // 43
    {&FCGCommands::generatorMissing, L"GetSeriesXValue"},                    // 44
    {&FCGCommands::generatorMissing, L"GetSeriesYValue"},                    // 45
    {&FCGCommands::generatorMissing, L"SetAxisMinValue"},                    // 46
    {&FCGCommands::generatorMissing, L"SetAxisMaxValue"},                    // 47
    {&FCGCommands::generatorMissing, L"SetAxisCrossValue"},                  // 48
    {&FCGCommands::generatorMissing, L"ResetAxisBounds"},                    // 49
    {&FCGCommands::generatorMissing, L"SetAxisTitle"},                       // 50
    {&FCGCommands::generatorMissing, L"GetAxisTitle"},                       // 51
    {&FCGCommands::generatorMissing, L"SetOutputFormat"},                    // 52
    {&FCGCommands::generatorMissing, L"SetJPGQuality"},                      // 53
    {&FCGCommands::generatorMissing, L"SetPNGCompLevel"},                    // 54
    {&FCGCommands::generatorMissing, L"ExportAsBinary"},                     // 55
    {&FCGCommands::generatorMissing, L"ExportAsFile"},                       // 56
    {&FCGCommands::generatorMissing, L"SetDocumentRoot"},                    // 57
    {&FCGCommands::generatorMissing, L"GetHTMLTag"},                         // 58
    {&FCGCommands::generatorMissing, L"GetOutputLocation"},                  // 59
    {&FCGCommands::generatorMissing, L"GetHTTPContentType"},                 // 60
    {&FCGCommands::generatorMissing, L"ClearCache"},                         // 61
    {&FCGCommands::generatorMissing, L"SetCacheName"},                       // 62
    {&FCGCommands::generatorMissing, L"SetPrivateCacheDir"},                 // 63
    {&FCGCommands::generatorMissing, L"SetMaxCacheSize"},                    // 64
    {&FCGCommands::generatorMissing, L"UseCache"},                           // 65
    {&FCGCommands::generatorMissing, L"SetTTFontsDir"},                      // 66
    {&FCGCommands::BatchCommands, L"BatchCommands"},                         // 67
    {&FCGCommands::SetDebugMode, L"SetDebugMode"},                           // 68
    {&FCGCommands::generatorMissing, L"SetSeriesZValuesFromString"},         // 69
    {&FCGCommands::generatorMissing, L"SetSeriesZValuesFromArray"},          // 70
    {&FCGCommands::generatorMissing, L"GetSeriesZValue"},                    // 71
    {&FCGCommands::generatorMissing, L"SetSeriesColor"},                     // 72
    {&FCGCommands::generatorMissing, L"SetSeriesValueColor"},                // 73
    {&FCGCommands::generatorMissing, L"SetSeriesTrendlineColor"},            // 74
    {&FCGCommands::generatorMissing, L"SetAppRootUrl"},                      // 75
    {&FCGCommands::UseUtf8, L"UseUtf8"},                                     // 76
};

bool FCGCommands::Quit()
{
    return true;
}

bool FCGCommands::GetVersion()
{
    ZBStringW version = zbFormatW(L"%d.%d.%d.%d", 4, 1, 0, 0);
    writeTextLine(version.getChars(), version.getLength());
    return true;
}

bool FCGCommands::BatchCommands()
{
    ZBTArray<unsigned char> bytes;
    if (!readBlob(bytes))
        return false;
    return runNested(bytes.data, bytes.count, generator, recorder) == 0;
}

bool FCGCommands::SetDebugMode()
{
    int mode = 0;
    if (!readInt(mode))
        return false;
    recorder->quiet = mode == 0;
    recorder->debug = mode == 2;
    return true;
}

bool FCGCommands::UseUtf8()
{
    bool on = false;
    if (!readBool(on))
        return false;
    utf8 = on;
    return true;
}

bool FCGCommands::generatorMissing()
{
    return false;
}
