#pragma once
// The tables beside the layouts, read from the program's resources.
#include "LayoutTable.h"

#include <QString>

// A table that is missing or malformed stops the program.
form::LayoutTable ReadLayoutTable(const QString& resource);
