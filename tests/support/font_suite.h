// Test helper: a suite run with the process-wide font system up and
// searching a temporary directory of font files, made once per test
// program with the font-making script. The suite class derives from
// ZBFontSuite<itself> and gives the file descriptions (see zbFontFiles) as
// a public static fontFiles().
#ifndef KLV_TESTS_SUPPORT_FONT_SUITE_H
#define KLV_TESTS_SUPPORT_FONT_SUITE_H

#include <gtest/gtest.h>

#include "media/font_dirs.h"
#include "media/font_system.h"
#include "support/temp_dir.h"
#include "support/test_fonts.h"

template <class Suite>
class ZBFontSuite : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Made once, removed when the program ends.
        static ZBTempDir dir;
        static bool const made = dir.ok() && zbMakeTestFonts(dir.path(), Suite::fontFiles());
        s_ready = made && ZBFontSystem::init();
        if (s_ready)
            ZBFontSystem::instance()->dirs->addDirectory(dir.wide(), true);
    }
    static void TearDownTestSuite() { ZBFontSystem::done(); }

    void SetUp() override { ASSERT_TRUE(s_ready) << "the test fonts could not be made"; }

    static inline bool s_ready = false;
};

#endif
