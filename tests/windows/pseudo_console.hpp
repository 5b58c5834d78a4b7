#pragma once

#include "tests/support/handle_win32.hpp"
#include "tests/support/start_process_win32.hpp"

#include <chrono>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <windows.h>

namespace kit::test {

// Long enough for any machine; the waits end as soon as what they wait for happens.
inline constexpr std::chrono::seconds patience{60};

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
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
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

}  // namespace kit::test
