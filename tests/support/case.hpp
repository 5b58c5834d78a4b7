#pragma once

#include "tests/support/run_program.hpp"
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

namespace kit::test {

// One run of a program as a user would make it: the files in a fresh
// directory, the command line, and everything the run must leave behind.
struct ProgramCase {
    std::string name = {};  // letters, digits and '_': it names the test
    std::vector<std::string> args = {};
    FileTree before = {};
    std::string out = {};  // standard output, byte for byte
    int status = 0;
    FileTree after = {};  // every entry of the directory afterwards
    RunOptions options = {};
};

// Runs the case and checks its output, its status, an empty standard error
// and the exact directory tree afterwards.
void check_case(const std::string& program, const ProgramCase& test_case);

std::string case_name(const testing::TestParamInfo<ProgramCase>& info);
void PrintTo(const ProgramCase& test_case, std::ostream* stream);

// Binary data written as byte values.
std::string bytes(std::initializer_list<int> values);

}  // namespace kit::test
