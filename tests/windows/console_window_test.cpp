#include "tests/support/handle_win32.hpp"
#include "tests/support/run_program.hpp"
#include "tests/support/start_process_win32.hpp"
#include "util/utf16.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace kit::test {
namespace {

using namespace std::chrono_literals;

// Long enough for any machine; the waits end as soon as what they wait for happens.
constexpr auto patience = 60s;
constexpr std::string_view prompt = "Press any key to close this window.";

// A console with no window, as a double click gives a program, but one that
// the test can read from and type into.
class PseudoConsole {
public:
    PseudoConsole() {
        if (!::CreatePipe(input_read_.out(), input_.out(), nullptr, 0) ||
            !::CreatePipe(output_.out(), output_write_.out(), nullptr, 0)) {
            throw std::runtime_error("cannot make the pipes of a pseudo console");
        }
        // The console's host is a process of its own, and meets the same start-up deaths as any other.
        HRESULT result = S_OK;
        DWORD error = 0;
        if (!start_with_retries(
                [&] {
                    result = ::CreatePseudoConsole({80, 25}, input_read_.get(), output_write_.get(), 0, &console_);
                    return result == S_OK;
                },
                error)) {
            throw std::runtime_error("cannot make a pseudo console (HRESULT " +
                                     std::to_string(static_cast<unsigned long>(result)) + ")");
        }
    }
    PseudoConsole(const PseudoConsole&) = delete;
    PseudoConsole& operator=(const PseudoConsole&) = delete;
    ~PseudoConsole() { ::ClosePseudoConsole(console_); }

    // Starts `command` attached to this console, with handles of its own.
    [[nodiscard]] PROCESS_INFORMATION start(std::wstring command, HANDLE in, HANDLE out) {
        SIZE_T size = 0;
        ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        std::vector<char> list_memory(size);
        auto list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(list_memory.data());
        STARTUPINFOEXW startup{};
        startup.StartupInfo.cb = sizeof startup;
        startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
        startup.StartupInfo.hStdInput = in;
        startup.StartupInfo.hStdOutput = out;
        startup.StartupInfo.hStdError = out;
        startup.lpAttributeList = list;
        PROCESS_INFORMATION process{};
        if (!::InitializeProcThreadAttributeList(list, 1, 0, &size)) {
            throw std::runtime_error("cannot make the attributes of a process");
        }
        DWORD error = 0;
        const bool started =
            ::UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_PSEUDOCONSOLE, console_, sizeof console_,
                                        nullptr, nullptr) &&
            start_with_retries(
                [&] {
                    return ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE,
                                            EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr, &startup.StartupInfo,
                                            &process) != 0;
                },
                error);
        ::DeleteProcThreadAttributeList(list);
        if (!started) throw std::runtime_error(start_failure("a program in the pseudo console", error));
        return process;
    }

    void type(std::string_view keys) {
        DWORD put = 0;
        if (!::WriteFile(input_.get(), keys.data(), static_cast<DWORD>(keys.size()), &put, nullptr)) {
            throw std::runtime_error("cannot type into the pseudo console");
        }
    }

    // Whether `text` appears on the screen before long.
    [[nodiscard]] bool shows(std::string_view text) {
        const auto deadline = std::chrono::steady_clock::now() + patience;
        while (!showed(text)) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(10ms);
        }
        return true;
    }

    // Whether `text` has appeared on the screen so far.
    [[nodiscard]] bool showed(std::string_view text) {
        // Only what is there is read: the console lives on after its programs, so its output never ends.
        DWORD available = 0;
        while (::PeekNamedPipe(output_.get(), nullptr, 0, nullptr, &available, nullptr) && available > 0) {
            std::string bytes(available, '\0');
            DWORD got = 0;
            if (!::ReadFile(output_.get(), bytes.data(), available, &got, nullptr)) break;
            screen_.append(bytes, 0, got);
        }
        return screen_.find(text) != std::string::npos;
    }

private:
    Handle input_read_, input_, output_, output_write_;
    HPCON console_ = nullptr;
    std::string screen_;
};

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
    ASSERT_TRUE(::SetHandleInformation(keep_open.get(), HANDLE_FLAG_INHERIT, 0));
    PROCESS_INFORMATION shell_info = console.start(L"cmd.exe /q /k", keep_open_read.get(), nul.get());
    Handle shell(shell_info.hProcess), shell_thread(shell_info.hThread);
    (void)::FreeConsole();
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
    startup.hStdOutput = nul.get();
    startup.hStdError = nul.get();
    PROCESS_INFORMATION program_info{};
    DWORD error = 0;
    ASSERT_TRUE(start_with_retries(
        [&] {
            return ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr,
                                    nullptr, &startup, &program_info) != 0;
        },
        error))
        << start_failure("mlext", error);
    Handle program(program_info.hProcess), program_thread(program_info.hThread);
    console_input.reset();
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
    EXPECT_EQ(static_cast<int>(status), -1);
    if (!window.waits) {
        EXPECT_FALSE(console.showed(prompt));
    }

    if (!window.alone) {
        (void)::FreeConsole();
        ::TerminateProcess(shell.get(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, ConsoleWindow,
                         testing::Values(WindowCase{"DoubleClicked", true, true, true},
                                         WindowCase{"StartedFromACommandPrompt", false, true, false},
                                         WindowCase{"InputRedirected", true, false, false}),
                         [](const testing::TestParamInfo<WindowCase>& test) { return test.param.name; });

}  // namespace
}  // namespace kit::test
