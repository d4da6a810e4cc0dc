#pragma once
#include <QString>
#include <optional>

class AppState;

// Parameters that hold two bytes, each shown and edited as its own decimal number:
// 161 (device number, device type), 162 (two busbar numbers), the low byte of 91.
enum class ParameterByte { High, Low };

// The byte of a value text. The whole text is read as one integer (decimal or "$" and
// hexadecimal digits, so "$A0B" and "300" count too) and split as a 16-bit word; a text
// that is not an integer, the empty one included, gives nothing.
std::optional<int> byte_of(const QString& value_text, ParameterByte which);
// The value text with one byte replaced: "$" and four digits, the other byte kept.
std::optional<QString> with_byte(const QString& value_text, ParameterByte which, int byte);

// The byte a typed number gives: its low byte, 0xFF for a negative number.
int typed_byte(int number);

// The number "$" + digits denotes; shows the conversion error when there is none.
std::optional<int> hex_to_int(AppState& state, const QString& digits);

// One byte of parameter n's current value; shows the conversion error when the value
// cannot be read.
std::optional<int> read_parameter_byte(AppState& state, int n, ParameterByte which);

// Replaces one byte of parameter n and stores the word through store_parameter_value;
// a value that cannot be read gets the conversion error and is left as it is.
bool write_parameter_byte(AppState& state, int n, ParameterByte which, int byte);

// A byte field's change: the typed text (empty counts as 0) into one byte of n.
bool store_parameter_byte(AppState& state, int n, ParameterByte which, const QString& typed);

// Whether the device number conflicts with another device's: never, as yet.
bool check_device_number(const QString& value_text, int device);
