/*
 * Reads and replaces one byte of a 16-bit parameter word. byte_of and with_byte work on the text
 * alone; the AppState helpers add the conversion-error box and write through store_parameter_value
 * with the hex flag.
 */
#include "core/model/byte_rule.h"

#include "core/model/app_state.h"
#include "core/model/integer_text.h"

std::optional<int> byte_of(const QString& value_text, ParameterByte which) {
    const auto v = integer_text::parse(value_text);
    if (!v) return std::nullopt;
    // For 300 the high byte is 1 and the low byte 44; -1 gives 255 for both.
    return which == ParameterByte::High ? (*v >> 8) & 0xFF : *v & 0xFF;
}

std::optional<QString> with_byte(const QString& value_text, ParameterByte which, int byte) {
    const auto v = integer_text::parse(value_text);
    if (!v) return std::nullopt;
    const int word = *v & 0xFFFF;
    const int b = byte & 0xFF;
    // Value 300 ($012C) with its low byte set to 5 gives $0105.
    const int out = which == ParameterByte::High ? (word & 0x00FF) | (b << 8) : (word & 0xFF00) | b;
    return integer_text::word_text(out);
}

// -1 gives 0xFF; 300 gives 44.
int typed_byte(int number) { return number < 0 ? 0xFF : number & 0xFF; }

std::optional<int> hex_to_int(AppState& state, const QString& digits) { return state.to_integer("$" + digits); }

std::optional<int> read_parameter_byte(AppState& state, int n, ParameterByte which) {
    const QString& text = state.grid1.cell(kValue, n);
    const auto b = byte_of(text, which);
    if (!b) state.dialogs.error(integer_text::conversion_error(n, text));
    return b;
}

bool write_parameter_byte(AppState& state, int n, ParameterByte which, int byte) {
    const QString text = state.grid1.cell(kValue, n);
    const auto word = with_byte(text, which, byte);
    if (!word) {
        state.dialogs.error(integer_text::conversion_error(n, text));
        return false;
    }
    // The hex flag sends the "$" word down the hex path of store_quietly.
    state.store_parameter_value(*word, n, true);
    return true;
}

bool store_parameter_byte(AppState& state, int n, ParameterByte which, const QString& typed) {
    // An empty field counts as 0; a text that is not an integer shows its error and leaves the
    // value as it is.
    const auto number = state.to_integer(typed.isEmpty() ? QString("0") : typed);
    if (!number) return false;
    return write_parameter_byte(state, n, which, typed_byte(*number));
}

bool check_device_number(const QString&, int) { return false; }
