// The tables beside the layouts, as every shell reads them.
#include "LayoutTable.h"

#include "Exception.h"

#include <gtest/gtest.h>

TEST(LayoutTable, ReadsRowsInOrderWithoutCommentsOrBlanks)
{
    // The whole line starting with '#' and the blank line are dropped, but the '#' that opens a
    // value is kept. Keys and values are trimmed of spaces and the CR of a CRLF ending, and rows
    // keep their file order.
    const form::LayoutTable table = form::ParseLayoutTable("# colours\n\n clMenu = #FFFFFF \r\nLabel2=version\n", "t");
    EXPECT_EQ(table, (form::LayoutTable{{"clMenu", "#FFFFFF"}, {"Label2", "version"}}));
}

TEST(LayoutTable, RefusesWhatIsNoRow)
{
    // Each text breaks one rule: a line without '=', an empty key, and the same key given twice.
    for (const char* text : {"no equals sign", " = value", "a = 1\na = 2"}) {
        EXPECT_THROW(form::ParseLayoutTable(text, "t"), calc::Exception) << text;
    }
}

TEST(LayoutTable, RefusesAnUnknownValue)
{
    const form::LayoutTable table = form::ParseLayoutTable("Label2 = version\nLabel5 = phone\n", "AboutValues");
    try {
        form::RequireValues(table, "AboutValues", {"version", "email", "website"});
        FAIL() << "an unknown value passed";
    } catch (const calc::Exception& refused) {
        // The message names the table and the refused row as key = value.
        EXPECT_EQ(refused.message(), "AboutValues: unknown value: Label5 = phone");
    }
}
