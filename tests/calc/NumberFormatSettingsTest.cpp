#include "NumberFormatSettings.h"

#include <gtest/gtest.h>


using calc::SeparatorFromLocaleItem;

TEST(NumberFormatSettings, OneByteRuleTakesShortItemsAndFallsBackOnLongOnes)
{
    EXPECT_EQ(SeparatorFromLocaleItem(",", '.'), ',');
    EXPECT_EQ(SeparatorFromLocaleItem(".", ','), '.');
    EXPECT_EQ(SeparatorFromLocaleItem("", ','), '\0');            // empty item fits: no separator
    EXPECT_EQ(SeparatorFromLocaleItem("\xE2\x80\xAF", ','), ','); // narrow no-break space: three bytes
    EXPECT_EQ(SeparatorFromLocaleItem(nullptr, '.'), '.');
}

TEST(NumberFormatSettings, BothItemsFollowTheRule)
{
    const calc::NumberFormatSettings settings = calc::NumberFormatSettingsFromItems(",", "\xC2\xA0");
    EXPECT_EQ(settings.decimalSeparator, ',');
    EXPECT_EQ(settings.thousandSeparator, ','); // a two-byte no-break space falls back
}
