/*
 * Runs mlext without an argument on a pseudo console and checks whether it waits for a key. A
 * command prompt is started there first, and the test joins that console to open its input. mlext
 * is then created suspended, so that the console can be emptied of other programs, where the case
 * asks for it, before mlext runs. The test watches the screen for the prompt, presses a key where
 * one is due and checks the exit status.
 */
#include "tests/support/handle_win32.hpp"
#include "tests/support/run_program.hpp"
#include "tests/support/start_process_win32.hpp"
#include "tests/windows/pseudo_console.hpp"
#include "util/utf16.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace kit::test {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view prompt = "Press any key to close this window.";

struct WindowCase {
    const char* name;
    bool alone;             // no other program on the console, as after a double click
    bool input_is_console;  // not redirected, as by a script
    bool waits;
};

void PrintTo(const WindowCase& window, std::ostream* stream) { *stream << window.name; }

class ConsoleWindow : public testing::TestWithParam<WindowCase> {};

// mlext without an argument prints its usage and ends with -1, then perhaps waits for a key.
TEST_P(ConsoleWindow, WaitsForAKeyOnlyInAWindowOfItsOwn) {
    const WindowCase& window = GetParam();
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    Handle nul(::CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                             OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(nul);
    PseudoConsole console;

    // A command prompt keeps the console alive while the test joins it to open its input.
    Handle keep_open_read, keep_open;
    ASSERT_TRUE(::CreatePipe(keep_open_read.out(), keep_open.out(), &inherited, 0));
    // The write end stays with the test alone, so cmd waits on an empty pipe while `keep_open`
    // lives instead of meeting an end of input and exiting.
    ASSERT_TRUE(::SetHandleInformation(keep_open.get(), HANDLE_FLAG_INHERIT, 0));
    PROCESS_INFORMATION shell_info = console.start(L"cmd.exe /q /k", keep_open_read.get(), nul.get());
    Handle shell(shell_info.hProcess), shell_thread(shell_info.hThread);
    (void)::FreeConsole();
    // A process can be on one console only, so the test has left its own first. Joining fails
    // while the shell is still starting, hence the retries.
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!::AttachConsole(shell_info.dwProcessId)) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "cannot join the pseudo console";
        std::this_thread::sleep_for(10ms);
    }
    Handle console_input(::CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       &inherited, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(console_input);

    std::wstring command = L"\"" + to_utf16(program_path("mlext")) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = window.input_is_console ? console_input.get() : nul.get();
    // Output and errors go to NUL, so the prompt reaches the screen only if mlext writes it to the
    // console itself.
    startup.hStdOutput = nul.get();
    startup.hStdError = nul.get();
    PROCESS_INFORMATION program_info{};
    DWORD error = 0;
    // mlext inherits the console the test has joined. Suspended, it cannot look at that console
    // before the others have left it.
    ASSERT_TRUE(start_with_retries(
        [&] {
            return ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr,
                                    nullptr, &startup, &program_info) != 0;
        },
        error))
        << start_failure("mlext", error);
    Handle program(program_info.hProcess), program_thread(program_info.hThread);
    console_input.reset();
    // Both the test and the shell must be off the console; the wait makes sure that the shell is
    // gone before mlext resumes.
    if (window.alone) {
        (void)::FreeConsole();
        ::TerminateProcess(shell.get(), 0);
        ASSERT_EQ(::WaitForSingleObject(shell.get(), INFINITE), WAIT_OBJECT_0);
    }
    ::ResumeThread(program_thread.get());

    if (window.waits) {
        ASSERT_TRUE(console.shows(prompt));
        EXPECT_EQ(::WaitForSingleObject(program.get(), 0), WAIT_TIMEOUT) << "ended before a key was pressed";
        console.type(" ");
    }
    const bool ended = ::WaitForSingleObject(program.get(), std::chrono::milliseconds(patience).count()) ==
                       WAIT_OBJECT_0;
    if (!ended) ::TerminateProcess(program.get(), 1000);
    EXPECT_TRUE(ended) << "still waits for a key";
    DWORD status = 0;
    EXPECT_TRUE(::GetExitCodeProcess(program.get(), &status));
    // The status arrives unsigned: -1 comes as 4294967295, and the cast turns it back.
    EXPECT_EQ(static_cast<int>(status), -1);
    if (!window.waits) {
        EXPECT_FALSE(console.showed(prompt));
    }

    if (!window.alone) {
        (void)::FreeConsole();
        ::TerminateProcess(shell.get(), 0);
    }
}

// Waiting takes both conditions: the second case drops `alone`, the third `input_is_console`, and
// neither may show the prompt.
INSTANTIATE_TEST_SUITE_P(Windows, ConsoleWindow,
                         testing::Values(WindowCase{"DoubleClicked", true, true, true},
                                         WindowCase{"StartedFromACommandPrompt", false, true, false},
                                         WindowCase{"InputRedirected", true, false, false}),
                         [](const testing::TestParamInfo<WindowCase>& test) { return test.param.name; });

}  // namespace
}  // namespace kit::test
