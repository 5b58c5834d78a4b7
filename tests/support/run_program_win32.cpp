#include "tests/support/run_program.hpp"

#include "tests/support/handle_win32.hpp"
#include "tests/support/start_process_win32.hpp"
#include "util/utf16.hpp"

#include <stdexcept>
#include <thread>

#include <windows.h>

namespace kit::test {
namespace {

// One word of a command line, quoted so that the child's runtime hands it back as it is.
std::wstring command_word(std::wstring_view word) {
    if (!word.empty() && word.find_first_of(L" \t\n\v\"") == std::wstring_view::npos) return std::wstring(word);
    std::wstring result = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : word) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count only in front of a quote, where each must be doubled.
        result.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        result.push_back(c);
        backslashes = 0;
    }
    result.append(2 * backslashes, L'\\');
    result.push_back(L'"');
    return result;
}

void read_all(HANDLE pipe, std::string& sink) {
    char buffer[65536];
    DWORD got = 0;
    while (::ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) sink.append(buffer, got);
}

}  // namespace

std::string unsupported(const RunOptions& options) {
    if (options.file_size_limit) return "Windows has no limit on the size of a process's files";
    return options.stdout_fault == StdoutFault::full_device ? "Windows has no device on which every write fails" : "";
}

std::string program_path(std::string_view name) {
    // The programs are built into the folder that holds the tests.
    std::wstring path(MAX_PATH, L'\0');
    DWORD length;
    while ((length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()))) == path.size()) {
        path.resize(2 * path.size());
    }
    path.resize(length);
    return to_utf8(path.substr(0, path.find_last_of(L"\\/") + 1)) + std::string(name) + KIT_PROGRAM_SUFFIX;
}

RunResult run_program(const std::string& program, const std::vector<std::string>& args,
                      const std::filesystem::path& directory, const RunOptions& options) {
    if (std::string reason = unsupported(options); !reason.empty()) throw std::logic_error(reason);
    std::wstring command = command_word(to_utf16(program));
    for (const std::string& arg : args) command += L" " + command_word(to_utf16(arg));

    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    Handle in(::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, OPEN_EXISTING, 0,
                            nullptr));
    Handle out_read, out_write, err_read, err_write;
    if (!in || !::CreatePipe(out_read.out(), out_write.out(), &inherited, 0) ||
        !::CreatePipe(err_read.out(), err_write.out(), &inherited, 0) ||
        !::SetHandleInformation(out_read.get(), HANDLE_FLAG_INHERIT, 0) ||
        !::SetHandleInformation(err_read.get(), HANDLE_FLAG_INHERIT, 0)) {
        throw std::runtime_error("cannot make the pipes of a child");
    }
    // A reader gone before the first write: every write of the child fails, and there is nothing to read.
    if (options.stdout_fault == StdoutFault::broken_pipe) out_read.reset();
    // A child started without a handle has none; its pipe, written by nobody, reads as empty.
    if (options.stdout_fault == StdoutFault::closed) out_write.reset();
    if (options.input_and_error_closed) {
        in.reset();
        err_write.reset();
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in.get();
    startup.hStdOutput = out_write.get();
    startup.hStdError = err_write.get();
    PROCESS_INFORMATION process{};
    const std::wstring folder = directory.wstring();
    DWORD error = 0;
    if (!start_with_retries(
            [&] {
                return ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, folder.c_str(),
                                        &startup, &process) != 0;
            },
            error)) {
        throw std::runtime_error(start_failure(program, error));
    }
    Handle child(process.hProcess), thread(process.hThread);
    // Only the child holds the write ends now, so the reads end when it does.
    in.reset();
    out_write.reset();
    err_write.reset();

    RunResult result;
    std::thread err_reader(read_all, err_read.get(), std::ref(result.err));
    if (out_read) read_all(out_read.get(), result.out);
    err_reader.join();
    DWORD code = 0;
    if (::WaitForSingleObject(child.get(), INFINITE) != WAIT_OBJECT_0 || !::GetExitCodeProcess(child.get(), &code)) {
        throw std::runtime_error("cannot wait for " + program);
    }
    result.status = static_cast<int>(code);
    return result;
}

}  // namespace kit::test
