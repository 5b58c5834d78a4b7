#pragma once

#include "util/read_file.hpp"

#include <cstdint>
#include <exception>
#include <span>
#include <string>

namespace kit {

// A failure that ends a run (or, in mlcut, one archive), carrying the text
// that follows "catch " in the report.
class Failure : public std::exception {
public:
    explicit Failure(std::string text) : text_(std::move(text)) {}
    [[nodiscard]] const char* what() const noexcept override { return text_.c_str(); }
    [[nodiscard]] const std::string& text() const { return text_; }

private:
    std::string text_;
};

// Prints the report line of a caught failure: "catch " and its text.
void report_caught(const Failure& failure);

// Reads a whole input whose positions are 32-bit. Throws a Failure with the
// name and the OS text ("NAME: text"), or with no text when memory is short.
[[nodiscard]] FileData read_input_or_throw(const std::string& name);

// The failure of an output file that cannot be created or opened for writing.
[[nodiscard]] Failure cannot_create_failure(const std::string& name);

// Writes one output file in full. Throws a Failure with
// "Cannot open or create file 'NAME'" or "unable to write to stream".
void write_output_or_throw(const std::string& name, std::span<const std::uint8_t> bytes);

}  // namespace kit
