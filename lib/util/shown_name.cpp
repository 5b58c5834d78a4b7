/*
 * Masks control bytes in a copy; the unsigned cast spares bytes from 0x80 up.
 */
#include "util/shown_name.hpp"

namespace kit {

std::string shown_name(std::string_view name) {
    std::string shown(name);
    for (char& c : shown) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    }
    return shown;
}

}  // namespace kit
