#pragma once

#include <utility>

#include <windows.h>

namespace kit::test {

// An owned Windows handle, closed at the end; null or INVALID_HANDLE_VALUE hold nothing.
class Handle {
public:
    explicit Handle(HANDLE handle = nullptr) : handle_(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
    Handle(Handle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    Handle& operator=(Handle&& other) noexcept {
        std::swap(handle_, other.handle_);
        return *this;
    }
    ~Handle() { reset(); }

    void reset() {
        if (handle_ != nullptr) ::CloseHandle(std::exchange(handle_, nullptr));
    }
    [[nodiscard]] HANDLE get() const { return handle_; }
    [[nodiscard]] explicit operator bool() const { return handle_ != nullptr; }
    // For the functions that hand out a new handle through a pointer.
    HANDLE* out() {
        reset();
        return &handle_;
    }

private:
    HANDLE handle_;
};

}  // namespace kit::test
