#include "util/console.hpp"

#include <cstdarg>
#include <cstdio>

namespace kit {

void print(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
}

void print_format(const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stdout, format, arguments);
    va_end(arguments);
}

int finish_console(int status) {
    bool failed = std::fflush(stdout) != 0 || std::ferror(stdout) != 0;
    failed = std::fclose(stdout) != 0 || failed;
    return failed && status == 0 ? console_failed_status : status;
}

}  // namespace kit
