/*
 * Sends printed text through one stdio stream; print and print_format report no failure
 * themselves, so a lost write shows in the stream's error flag, read when flushing or finishing.
 */
#include "util/console.hpp"

#include "util/console_system.hpp"

#include <cstdarg>
#include <cstdio>

namespace kit {

void print(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), standard_output());
}

void print_format(const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    std::vfprintf(standard_output(), format, arguments);
    va_end(arguments);
}

bool flush_console() {
    std::FILE* out = standard_output();
    return std::fflush(out) == 0 && std::ferror(out) == 0;
}

int finish_console(int status) {
    std::FILE* out = standard_output();
    bool failed = std::fflush(out) != 0 || std::ferror(out) != 0;
    // fclose stands first in the condition so that it runs even after a failed flush.
    failed = std::fclose(out) != 0 || failed;
    keep_window_open();
    // A status that already tells of a failure is kept.
    return failed && status == 0 ? console_failed_status : status;
}

}  // namespace kit
