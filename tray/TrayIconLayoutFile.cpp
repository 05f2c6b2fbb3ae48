// The layout read from a file, in a file of its own: a program that holds
// the layout in memory links no file streams.
#include "TrayIconLayout.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

void LoadTrayIconLayoutFile(TTrayIcon& tray, const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw EReadError("Error reading " + path + ": " + std::strerror(errno));
    std::ostringstream text;
    text << file.rdbuf();
    LoadTrayIconLayout(tray, text.str(), path);
}
