/*
 * Puts out a joined result in a fixed order: the listing is printed and flushed first, and the
 * target is written only once that has worked; either failure gives false.
 */
#include "join/publish.hpp"

#include "util/console.hpp"
#include "util/os_error.hpp"
#include "util/program_options.hpp"
#include "util/result_file.hpp"

namespace kit {

bool publish(std::string_view listing, const std::string& target, const std::optional<FileStatus>& existing,
             std::span<const std::uint8_t> bytes) {
    print(listing);
    if (!flush_console()) return false;
    if (auto error = write_result(target, existing, bytes)) {
        print_file_line(target, "cannot write: " + os_error_text(error));
        return false;
    }
    return true;
}

}  // namespace kit
