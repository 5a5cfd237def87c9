#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

// Positional text formatting in the style of "[%0:s]: %1:s", used by the log and by translated
// texts whose words change order between languages.
//
// A specifier is "%" [index ":"] ["-"] [width] ["." precision] type, with type s (text), d (signed
// integer), u (unsigned integer), x (hexadecimal), f (fixed, 2 decimals unless given) or g
// (general). "%%" writes a percent sign. Without an
// index a specifier takes the value after the one used last. A missing value, a value of the wrong
// kind or a malformed specifier throws ETextFormatError.
namespace korvane {

class ETextFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TFormatValue {
public:
    TFormatValue(std::string_view text) : FValue(std::string(text)) {}
    TFormatValue(const std::string& text) : FValue(text) {}
    TFormatValue(const char* text) : FValue(std::string(text)) {}
    TFormatValue(int value) : FValue(static_cast<std::int64_t>(value)) {}
    TFormatValue(long value) : FValue(static_cast<std::int64_t>(value)) {}
    TFormatValue(long long value) : FValue(static_cast<std::int64_t>(value)) {}
    TFormatValue(unsigned value) : FValue(static_cast<std::uint64_t>(value)) {}
    TFormatValue(unsigned long value) : FValue(static_cast<std::uint64_t>(value)) {}
    TFormatValue(unsigned long long value) : FValue(static_cast<std::uint64_t>(value)) {}
    TFormatValue(double value) : FValue(value) {}

    const std::variant<std::string, std::int64_t, std::uint64_t, double>& Value() const {
        return FValue;
    }

private:
    std::variant<std::string, std::int64_t, std::uint64_t, double> FValue;
};

std::string FormatText(std::string_view format, std::span<const TFormatValue> values);
std::string FormatText(std::string_view format, std::initializer_list<TFormatValue> values);

} // namespace korvane
