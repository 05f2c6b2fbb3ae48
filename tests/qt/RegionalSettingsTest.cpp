#include "qt/RegionalSettings.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Sets one environment variable for the life of the object and puts back
// what was there before, absent included.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value) : name_(name)
    {
        if (const char* before = std::getenv(name))
            saved_ = before;
        setenv(name, value, 1);
    }
    ~ScopedEnvironment()
    {
        if (saved_)
            setenv(name_, saved_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> saved_;
};

} // namespace

TEST(NumberFormatSettingsFromEnvironment, ReadsTheEnvironmentWithoutChangingTheGlobalLocale)
{
    const ScopedEnvironment all("LC_ALL", "C");
    const calc::NumberFormatSettings settings = NumberFormatSettingsFromEnvironment();
    EXPECT_EQ(settings.decimalSeparator, '.');
    EXPECT_EQ(settings.thousandSeparator, '\0'); // C has an empty grouping item
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
}

TEST(NumberFormatSettingsFromEnvironment, FallsBackToDefaultsForAnUnknownLocale)
{
    const ScopedEnvironment all("LC_ALL", "xx_NOWHERE.UTF-8");
    const calc::NumberFormatSettings settings = NumberFormatSettingsFromEnvironment();
    EXPECT_EQ(settings.decimalSeparator, '.');
    EXPECT_EQ(settings.thousandSeparator, ',');
}

// A locale with a comma as decimal separator, built by the test command with
// localedef into LOCPATH when the locale sources are installed.
TEST(NumberFormatSettingsFromEnvironment, TakesACommaDecimalSeparatorFromTheLocale)
{
    const char* locpath = std::getenv("PRICECALC_TEST_LOCPATH");
    if (locpath == nullptr)
        GTEST_SKIP() << "PRICECALC_TEST_LOCPATH names no generated de_DE.UTF-8 locale";
    const ScopedEnvironment path("LOCPATH", locpath);
    const ScopedEnvironment all("LC_ALL", "de_DE.UTF-8");
    const calc::NumberFormatSettings settings = NumberFormatSettingsFromEnvironment();
    EXPECT_EQ(settings.decimalSeparator, ',');
    EXPECT_EQ(settings.thousandSeparator, '.');
}
