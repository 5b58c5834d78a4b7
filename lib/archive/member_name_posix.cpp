#include "archive/member_name_system.hpp"

namespace kit {

// Any other name is a file of its own: Linux users get every member that Windows would have to refuse.
bool system_keeps_name(std::string_view, std::string_view) { return true; }

}  // namespace kit
