/*
 * Takes the text from the KIT_NAME_AND_VERSION macro, which the build supplies.
 */
#include "util/kit_version.hpp"

namespace kit {

const std::string_view kit_name_and_version = KIT_NAME_AND_VERSION;

}  // namespace kit
