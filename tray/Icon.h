#pragma once
// An icon as the tray icon hands it to the notification area: the
// application's own icon, or an image of an image list named by the list's
// source and the index. A value, so a record that carries it never points
// at an image list that is gone; each platform turns it into its pictures.
#include <string>

struct TIcon {
    enum class Kind : unsigned char { None, Application, Image };

    Kind kind = Kind::None;
    std::string imageList;
    int index = 0;

    static TIcon Application() { return {Kind::Application, {}, 0}; }
    static TIcon Image(std::string list, int index) { return {Kind::Image, std::move(list), index}; }
    bool operator==(const TIcon&) const = default;
};
