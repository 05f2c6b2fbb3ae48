#pragma once
// Raised by the tray icon when the notification area refuses to add or to
// remove its icon.
#include "Exception.h"

class EOutOfResources : public calc::Exception {
public:
    using calc::Exception::Exception;
    const char* className() const override { return "EOutOfResources"; }
};
