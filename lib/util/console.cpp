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

bool close_console() {
    std::FILE* out = standard_output();
    bool written = flush_console();
    written = std::fclose(out) == 0 && written;
    keep_window_open();
    return written;
}

int finish_console(int status) { return close_console() || status != 0 ? status : console_failed_status; }

}  // namespace kit
