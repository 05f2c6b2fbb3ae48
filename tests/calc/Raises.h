#pragma once
// One assertion for "this raises that error": the class caught, the class
// name the fatal start-up box would print and the message, compared whole
// (embedded zero bytes included).
#include "Exception.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace test_rows {

template <class Error, class Action>
::testing::AssertionResult Raises(Action&& action, std::string_view className, std::string_view message)
{
    try {
        action();
    } catch (const Error& error) {
        if (error.className() != className || error.message() != message)
            return ::testing::AssertionFailure()
                   << "raised " << error.className() << " \"" << error.message() << "\"";
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "raised nothing";
}

} // namespace test_rows
