/*
 * Decides which Qt platform to start on from QT_QPA_PLATFORM, DISPLAY and WAYLAND_DISPLAY, using
 * the reachability probes it is given, so ChooseDisplay itself opens no connection. A user's
 * platform list is walked entry by entry. Without one, X is tried before Wayland. The real probes
 * connect to an X server through xcb, or to the compositor's Unix socket.
 */
#include "DisplayChoice.h"

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#if defined(__unix__)
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif
#if defined(PRICECALC_HAVE_XCB)
#include <xcb/xcb.h>
#endif

namespace {

// Probed only for a wayland entry in QT_QPA_PLATFORM when WAYLAND_DISPLAY is unset.
constexpr const char* kDefaultWaylandDisplay = "wayland-0";

std::string failureLine(const std::string& name)
{
    // An empty name, as when no display variable is set, prints "(none set)".
    return "pricecalc: cannot open display " + (name.empty() ? std::string("(none set)") : name);
}

std::vector<std::string> platformList(const std::string& value)
{
    std::vector<std::string> names;
    std::stringstream list(value);
    // "wayland;xcb" gives two names in order; empty entries, as in "xcb;;", are dropped.
    for (std::string name; std::getline(list, name, ';');)
        if (!name.empty())
            names.push_back(name);
    return names;
}

std::optional<std::string> environmentValue(const char* name)
{
    const char* value = std::getenv(name);
    if (value == nullptr)
        return std::nullopt;
    return std::string(value);
}

} // namespace

DisplayChoice ChooseDisplay(const DisplayEnvironment& environment, const DisplayProbe& x11Reachable,
                            const DisplayProbe& waylandReachable)
{
    const std::string x11 = environment.x11Display.value_or("");
    const std::string wayland = environment.waylandDisplay.value_or(kDefaultWaylandDisplay);

    // The user's own list of platforms: it fails only when each entry is a
    // display platform that cannot be reached; any other kind of platform
    // (offscreen, vnc, ...) is Qt's to judge.
    if (environment.qpaPlatform && !environment.qpaPlatform->empty()) {
        std::optional<std::string> firstTried;
        for (const std::string& platform : platformList(*environment.qpaPlatform)) {
            if (platform.rfind("xcb", 0) == 0) {
                if (!x11.empty() && x11Reachable(x11))
                    return {};
                // Only the first failed display is kept: for "xcb;wayland" with both unreachable,
                // the line names DISPLAY's value, or "(none set)" when it is empty.
                firstTried = firstTried.value_or(x11);
            } else if (platform.rfind("wayland", 0) == 0) {
                if (waylandReachable(wayland))
                    return {};
                firstTried = firstTried.value_or(wayland);
            } else {
                // Any other entry ends the walk with no failure, even after failed entries: Qt
                // decides.
                return {};
            }
        }
        // An empty platform keeps the user's list; a list with no entries, such as ";", reports no
        // failure.
        return {"", firstTried ? std::optional(failureLine(*firstTried)) : std::nullopt};
    }

    if (!x11.empty() && x11Reachable(x11))
        return {"xcb", std::nullopt};
    // Unlike the list above, an unset WAYLAND_DISPLAY is not probed here.
    if (environment.waylandDisplay && waylandReachable(wayland))
        return {"wayland", std::nullopt};
    // A named but unreachable X display is reported even if Wayland failed too.
    if (!x11.empty())
        return {"", failureLine(x11)};
    return {"", failureLine(environment.waylandDisplay.value_or(""))};
}

DisplayEnvironment CurrentDisplayEnvironment()
{
    return {environmentValue("QT_QPA_PLATFORM"), environmentValue("DISPLAY"), environmentValue("WAYLAND_DISPLAY")};
}

bool X11DisplayReachable(const std::string& name)
{
    if (name.empty())
        return false;
#if defined(PRICECALC_HAVE_XCB)
    xcb_connection_t* connection = xcb_connect(name.c_str(), nullptr);
    const bool reachable = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return reachable;
#else
    // Without xcb, any non-empty name counts as reachable.
    return true;
#endif
}

// The compositor's socket: a path, or a name in the runtime directory.
bool WaylandDisplayReachable(const std::string& name)
{
#if defined(__unix__)
    std::string path = name;
    // "wayland-0" becomes "$XDG_RUNTIME_DIR/wayland-0".
    if (path.empty() || path.front() != '/') {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (runtime == nullptr)
            return false;
        path = std::string(runtime) + "/" + name;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path and its terminating zero must fit in sun_path, hence >=.
    if (path.size() >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0)
        return false;
    const bool reachable = ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::close(socket);
    return reachable;
#else
    // Elsewhere any non-empty name counts as reachable.
    return !name.empty();
#endif
}
