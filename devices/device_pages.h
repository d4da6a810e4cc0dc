#pragma once
#include "core/model/byte_rule.h"
#include "core/page_def.h"

// What the five device pages share: byte fields in bevelled boxes with their captions,
// the large title, the notes on the third module's inputs and the fixed help text on
// busbar and subnet numbers.
namespace device_pages {

// A byte field: three digits, yellow on the grey of the picture behind it.
page_def::FieldDef byte_box(const QString& name, int row, ParameterByte byte, QPoint at, int grey,
                            QStringList mirrors = {});

// Fields that show one byte mirror each other: the group but `name`.
QStringList others_of(const QStringList& group, const QString& name);

// Where a caption stands beside its field.
enum class Side { Left, Right, Above, Below };
struct Caption {
    QString text;
    Side side = Side::Right;
    QString name{};
};
// The field, its captions and the bevelled box around them.
void add_box(page_def::PageDef& d, page_def::FieldDef field, std::vector<Caption> captions);

// The large title the dispatch sets.
page_def::CaptionDef title(const QString& design_text, QPoint at);

// "Only with MIR700#3:15" and " active (DI 7)" (input 7), or the same of 16 and 8
// (input 8), side by side at `at`.
void add_input_notes(page_def::PageDef& d, int input, QPoint at);
// The two texts of an input.
QStringList input_notes(int input);
// Where the second text stands when the first one stands at `at`: right after its text, so
// that the blank the second begins with shows.
QPoint second_note_at(int input, QPoint at);

// A line of help text and the pixel size of its font.
struct TextLine {
    QString text;
    int pixels = 16;
};
using Lines = std::vector<TextLine>;
// The busbar text broken into lines as on the generator page, and as on the
// emergency-generator page (which the breaker pages follow); the subnet text.
Lines generator_busbar_lines();
Lines emergency_busbar_lines();
Lines generator_subnet_lines();
// The line of `lines` that begins with `start`, for the pages whose text differs.
TextLine& line_starting(Lines& lines, const QString& start);
// The busbar text of the breaker and transformer pages: the emergency page's lines with
// their own "Busbar No." phrase ("Busbar No." or "Busbar Number") and the spelling of
// "breaker's" in the breaker's position line.
Lines breaker_busbar_lines(const QString& busbar_phrase, const QString& breakers);
// The subnet text of the transformer pages: one heading line, their own first rule and
// "Subnet Number" spelt out.
Lines transformer_subnet_lines(const QString& heading, const QString& first_rule);

// Help text laid into a column: each line wraps at the column's width and the next one
// follows beneath; a heading (43 pixels) heads it. Each returns the column's bottom.
int add_heading(TablePage& page, const QString& heading, QPoint at);
int add_lines(TablePage& page, const Lines& lines, QPoint at, int width);
// The lines in two columns side by side under one heading, the first `split` lines in the
// left one.
int add_columns(TablePage& page, const QString& heading, const Lines& lines, size_t split, QPoint at, int width,
                int second_x);

// The fonts the table cannot give: the fields' 20 pixels.
void finish(TablePage& page);

}  // namespace device_pages
