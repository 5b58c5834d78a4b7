#include "tests/support/big_file.hpp"

namespace kit::test {

// A file that Windows extends without marking it sparse takes its whole size on the disk.
BigRun::BigRun(std::uint64_t, std::uint64_t)
    : unsupported_("files of gigabytes are tested on POSIX systems only"),
      scratch_(std::filesystem::temp_directory_path()) {}

BigRun::~BigRun() = default;

}  // namespace kit::test
