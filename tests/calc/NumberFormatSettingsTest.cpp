#include "NumberFormatSettings.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

using calc::SeparatorFromLocaleItem;

TEST(NumberFormatSettings, OneByteRuleTakesShortItemsAndFallsBackOnLongOnes)
{
    EXPECT_EQ(SeparatorFromLocaleItem(",", '.'), ',');
    EXPECT_EQ(SeparatorFromLocaleItem(".", ','), '.');
    EXPECT_EQ(SeparatorFromLocaleItem("", ','), '\0');            // empty item fits: no separator
    EXPECT_EQ(SeparatorFromLocaleItem("\xE2\x80\xAF", ','), ','); // narrow no-break space: three bytes
    EXPECT_EQ(SeparatorFromLocaleItem(nullptr, '.'), '.');
}

// Each test sets LC_ALL for itself; the environment is restored afterwards.
class NumberFormatSettingsFromEnvironment : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const char* all = std::getenv("LC_ALL"))
            savedAll_ = all;
    }
    void TearDown() override
    {
        if (savedAll_.empty())
            unsetenv("LC_ALL");
        else
            setenv("LC_ALL", savedAll_.c_str(), 1);
    }

    std::string savedAll_;
};

TEST_F(NumberFormatSettingsFromEnvironment, ReadsTheEnvironmentWithoutChangingTheGlobalLocale)
{
    setenv("LC_ALL", "C", 1);
    const calc::NumberFormatSettings settings = calc::NumberFormatSettingsFromEnvironment();
    EXPECT_EQ(settings.decimalSeparator, '.');
    EXPECT_EQ(settings.thousandSeparator, '\0'); // C has an empty grouping item
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
}

TEST_F(NumberFormatSettingsFromEnvironment, FallsBackToDefaultsForAnUnknownLocale)
{
    setenv("LC_ALL", "xx_NOWHERE.UTF-8", 1);
    const calc::NumberFormatSettings settings = calc::NumberFormatSettingsFromEnvironment();
    EXPECT_EQ(settings.decimalSeparator, '.');
    EXPECT_EQ(settings.thousandSeparator, ',');
}

// A locale with a comma as decimal separator, built by the test command with
// localedef into LOCPATH when the locale sources are installed. Loading it
// replaces the process-wide settings.
TEST_F(NumberFormatSettingsFromEnvironment, TakesACommaDecimalSeparatorFromTheLocale)
{
    const char* locpath = std::getenv("PRICECALC_TEST_LOCPATH");
    if (locpath == nullptr)
        GTEST_SKIP() << "PRICECALC_TEST_LOCPATH names no generated de_DE.UTF-8 locale";
    setenv("LOCPATH", locpath, 1);
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    calc::LoadNumberFormatSettings();
    unsetenv("LOCPATH");
    EXPECT_EQ(calc::numberFormatSettings().decimalSeparator, ',');
    EXPECT_EQ(calc::numberFormatSettings().thousandSeparator, '.');
}
