#pragma once
// Which windowing system pricecalc starts on, decided before Qt starts so
// that a missing display ends the program with one clear line instead of
// Qt's abort. Where an X display is reachable it is used, also inside a
// Wayland session (through Xwayland): the window's position, its minimise
// and the menu at the cursor need X. A platform the user chose with
// QT_QPA_PLATFORM stands.
#include <functional>
#include <optional>
#include <string>

struct DisplayEnvironment {
    std::optional<std::string> qpaPlatform; // QT_QPA_PLATFORM
    std::optional<std::string> x11Display; // DISPLAY
    std::optional<std::string> waylandDisplay; // WAYLAND_DISPLAY
};

struct DisplayChoice {
    // The platform to start Qt with; empty keeps the user's own choice.
    std::string platform;
    // When no display can be opened: the one line to print.
    std::optional<std::string> failure;
};

using DisplayProbe = std::function<bool(const std::string& name)>;

DisplayChoice ChooseDisplay(const DisplayEnvironment& environment, const DisplayProbe& x11Reachable,
                            const DisplayProbe& waylandReachable);

// The environment of this process and probes that connect for real.
DisplayEnvironment CurrentDisplayEnvironment();
bool X11DisplayReachable(const std::string& name);
bool WaylandDisplayReachable(const std::string& name);
