#pragma once
// The generated captions of the window's labelled fields (see
// generate_captions.py).
#include <cstddef>
#include <string_view>

namespace pricelist {

struct FieldCaption {
    std::string_view field;   // the layout's name of the field, "Edit4"
    std::string_view caption; // its label's text, "含税单价(A)"
};

extern const FieldCaption kFieldCaptions[];
extern const std::size_t kFieldCaptionCount;

} // namespace pricelist
