#pragma once

#include <string>
#include <string_view>

namespace kit {

// Every report of the kit goes to standard output through these.
void print(std::string_view text);
[[gnu::format(printf, 1, 2)]] void print_format(const char* format, ...);

// While it lives, what its thread prints is kept in it instead of going to standard output, so that a run that
// works on several files at once can print each file's lines together, in the order of its arguments.
class HeldReport {
public:
    HeldReport();
    ~HeldReport();
    HeldReport(const HeldReport&) = delete;
    HeldReport& operator=(const HeldReport&) = delete;

    // What was printed meanwhile, handed over.
    [[nodiscard]] std::string take() { return std::move(text_); }

private:
    std::string text_;
    std::string* outer_;  // the text of a HeldReport this one is within
};

// Sends what was printed so far on its way. False when any of the report could not be written: a program that
// is about to replace a file then leaves it as it was, so that a failed status means nothing changed.
[[nodiscard]] bool flush_console();

// The exit status a program returns when its report could not be written.
inline constexpr int console_failed_status = 1;

// Flushes and closes standard output as the program ends (a console window that opened for this program alone
// then waits for a key). False when any of the report did not reach it.
[[nodiscard]] bool close_console();

// Closes the console. A report that did not reach it turns a successful status
// into console_failed_status; any other status stands.
[[nodiscard]] int finish_console(int status);

}  // namespace kit
