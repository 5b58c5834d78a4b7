#include "util/write_file.hpp"

#include "util/file.hpp"

namespace kit {

WriteFileResult write_file(const std::string& path, std::span<const std::uint8_t> bytes) {
    using Step = WriteFileResult::Step;
    std::error_code error;
    File file = File::create(path, error);
    if (error) return {Step::create, error};
    error = file.write_all(bytes);
    // A full disk often shows only at the close, so its result counts as much as the write's.
    std::error_code close_error = file.close();
    if (error || close_error) return {Step::write, error ? error : close_error};
    return {};
}

}  // namespace kit
