#pragma once

#include <exception>
#include <string>
#include <utility>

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

}  // namespace kit
