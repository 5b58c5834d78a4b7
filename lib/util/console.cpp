/*
 * Sends report text to standard output or, while a HeldReport lives on the calling thread, into
 * its string. One thread-local pointer decides, set by the constructor and put back by the
 * destructor, so nested reports must end in reverse order.
 */
#include "util/console.hpp"

#include "util/console_system.hpp"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace kit {
namespace {

// Where this thread's prints go instead of standard output, while a HeldReport lives.
thread_local std::string* held_text = nullptr;

}  // namespace

HeldReport::HeldReport() : outer_(held_text) { held_text = &text_; }

HeldReport::~HeldReport() { held_text = outer_; }

void print(std::string_view text) {
    // An empty view may hold no pointer at all, which fwrite may not be given.
    if (text.empty()) return;
    if (held_text) {
        held_text->append(text);
        return;
    }
    std::fwrite(text.data(), 1, text.size(), standard_output());
}

void print_format(const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    if (held_text) {
        std::va_list again;
        // Measuring uses up an argument list, so it gets a copy and the second pass the original.
        va_copy(again, arguments);
        const int length = std::vsnprintf(nullptr, 0, format, again);
        va_end(again);
        if (length > 0) {
            std::vector<char> line(static_cast<std::size_t>(length) + 1);
            std::vsnprintf(line.data(), line.size(), format, arguments);
            held_text->append(line.data(), static_cast<std::size_t>(length));
        }
    } else {
        std::vfprintf(standard_output(), format, arguments);
    }
    va_end(arguments);
}

bool flush_console() {
    std::FILE* out = standard_output();
    // The error flag also tells of an earlier print that failed, even when this flush succeeds.
    return std::fflush(out) == 0 && std::ferror(out) == 0;
}

bool close_console() {
    std::FILE* out = standard_output();
    bool written = flush_console();
    // fclose stands first so that it runs even after a failed flush.
    written = std::fclose(out) == 0 && written;
    keep_window_open();
    return written;
}

// After a failed close 0 becomes 1, while 2 stays 2.
int finish_console(int status) { return close_console() || status != 0 ? status : console_failed_status; }

}  // namespace kit
