#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <io.h>

// GoogleTest's own main, but with standard output in binary mode: CTest reads
// the list of tests line by line and would take a CR for part of a name.
int main(int argc, char** argv) {
    if (::_setmode(::_fileno(stdout), _O_BINARY) == -1) return 1;
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
