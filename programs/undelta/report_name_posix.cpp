#include "undelta/report_name.hpp"

namespace kit {

// Names are bytes here: the user's terminal shows them as it showed them on the command line.
std::string report_name(const std::string& name) { return name; }

}  // namespace kit
