/*
 * Helpers shared by the device pages. byte_box and add_box turn a parameter byte into a framed
 * field with placed captions, and title and add_input_notes supply the standard captions. The
 * Lines builders derive the help-text variants from the generator texts by editing lines found
 * through line_starting. The add_heading, add_lines and add_columns functions stack wrapped white
 * labels downward, each returning the first free y for the next block.
 */
#include "devices/device_pages.h"

#include <QFontMetrics>

using namespace page_def;

namespace device_pages {

namespace {
constexpr int kFieldWidth = 42;
constexpr int kFieldHeight = 24;
constexpr int kCaptionPixels = 16;
constexpr int kNotePixels = 11;
constexpr int kHeadingPixels = 43;

QFont caption_font() { return pixel_font("Tahoma", kCaptionPixels, true); }
}  // namespace

QStringList others_of(const QStringList& group, const QString& name) {
    QStringList o = group;
    o.removeAll(name);
    return o;
}

// The grey level sets all three colour channels, so 192 gives (192,192,192).
FieldDef byte_box(const QString& name, int row, ParameterByte byte, QPoint at, int grey, QStringList mirrors) {
    FieldDef f = byte_field(name, row, byte);
    f.at = at;
    f.width = kFieldWidth;
    f.ground = QColor(grey, grey, grey);
    f.mirrors = std::move(mirrors);
    return f;
}

void add_box(PageDef& d, FieldDef field, std::vector<Caption> captions) {
    // A width of 0 or less falls back to kFieldWidth.
    const QRect f(field.at, QSize(field.width > 0 ? field.width : kFieldWidth, kFieldHeight));
    QRect box = f;
    const QFontMetrics fm(caption_font());
    for (const Caption& c : captions) {
        // The caption width is its text advance plus 4, and its height matches the field.
        const QSize size(fm.horizontalAdvance(c.text) + 4, kFieldHeight);
        QPoint at;
        Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
        switch (c.side) {
        case Side::Right:
            // With the field at x 856 and width 42, f.right() is 897, so a right caption starts at
            // x 904.
            at = {f.right() + 7, f.top()};
            break;
        case Side::Left:
            at = {f.left() - 6 - size.width(), f.top()};
            align = Qt::AlignRight | Qt::AlignVCenter;
            break;
        case Side::Above:
            // Centred on the field and placed a field height plus 2 pixels above it.
            at = {f.center().x() - size.width() / 2, f.top() - kFieldHeight - 2};
            break;
        case Side::Below:
            at = {f.center().x() - size.width() / 2, f.bottom() + 3};
            break;
        }
        d.captions.push_back({.name = c.name,
                              .text = c.text,
                              .at = at,
                              .pixels = kCaptionPixels,
                              .bold = true,
                              .size = size,
                              .alignment = align});
        box |= QRect(at, size);
    }
    // The frame surrounds the field and all its captions, with 5 pixels of margin at the sides and
    // 4 at the top and bottom.
    d.frames.push_back({.rect = box.adjusted(-5, -4, 5, 4)});
    d.fields.push_back(std::move(field));
}

// Always named Label9, the label set_device_page_title rewrites with the entry's title.
CaptionDef title(const QString& design_text, QPoint at) {
    return {.name = "Label9",
            .text = design_text,
            .at = at,
            .pixels = 36,
            .colour = page_colour::yellow,
            .bold = true,
            .italic = true,
            .size = {980, 46}};
}

// Every input other than 8 gets the DI 7 texts.
QStringList input_notes(int input) {
    return input == 8 ? QStringList{"Only with MIR700#3:16", " active (DI 8)"}
                      : QStringList{"Only with MIR700#3:15", " active (DI 7)"};
}

QPoint second_note_at(int input, QPoint at) {
    // The second note starts where the first note's text ends in the same 11-pixel font, so the
    // two read as one line.
    return at + QPoint(QFontMetrics(pixel_font("Tahoma", kNotePixels)).horizontalAdvance(input_notes(input)[0]), 0);
}

void add_input_notes(PageDef& d, int input, QPoint at) {
    const QStringList notes = input_notes(input);
    d.captions.push_back({.text = notes[0], .at = at, .pixels = kNotePixels});
    d.captions.push_back({.text = notes[1], .at = second_note_at(input, at), .pixels = kNotePixels});
}

Lines generator_busbar_lines() {
    return {{"A „busbar“ is any part of the network, which can be separated "},
            {"by breakers etc. An unique Busbar No. must be assigned to any "},
            {"of these parts. These numbers are important for defining the "},
            {"connections of the breakers, as shown:"},
            {"Any network part enclosed by breakers gets a number between 0 and 127.The BusBar Number should be "
             "between 13 and 127($7F)."},
            {"Every breaker gets a"},
            {"(normally unique) combination of „up“ and „down“ parameters (Par 161). The breaker's position "},
            {"in the network is fully described by these parameters. "},
            {"Remark: It seems to make no difference for tiebreakers, if „up“ and „down“ values are exchanged."},
            {"As a simple rule: Power should be indicated positive, when power is transferred from „up“ to „down“!"}};
}

Lines emergency_busbar_lines() {
    Lines l = generator_busbar_lines();
    l.resize(7);
    l[4].text =
        "Any network part enclosed by breakers gets a number between 0 and 127. The BusBar Number should be "
        "between 13 and 127($7F).";
    l.push_back({"in the network is fully described "});
    l.push_back({"by these parameters. Remark: It seems to make no difference for tiebreakers, if „up“ and "});
    l.push_back(
        {"„down“ values are exchanged. As a simple rule: Power should be indicated positive, when power is "
         "transferred from „up“ to „down“!"});
    return l;
}

Lines generator_subnet_lines() {
    return {{"Subnet number is calculated according to the following ", 17},
            {"scheme:", 17},
            {"1. Subnet number is the lowest device. No. (Par.161) carried by any of the generators feeding this "
             "subnet."},
            {" A Subnet No. is assigned to every device."},
            {"2. Subnet No. is only influenced by closed switching devices."},
            {"3. Closed tiebreakers and coupling devices transfer Subnet Numbers."},
            {"4. Opened tiebreakers and coupling devices carry Subnet Number 250."},
            {"5. Closed loops are (normally) forbidden."}};
}

TextLine& line_starting(Lines& lines, const QString& start) {
    for (TextLine& l : lines)
        if (l.text.startsWith(start)) return l;
    // A missing start stops the program, so each prefix passed here must exist in the list being
    // edited.
    qFatal("no help line begins with %s", qPrintable(start));
}

Lines breaker_busbar_lines(const QString& busbar_phrase, const QString& breakers) {
    Lines l = emergency_busbar_lines();
    line_starting(l, "by breakers etc.").text =
        "by breakers etc. An unique " + busbar_phrase + " must be assigned to any ";
    line_starting(l, "(normally unique)").text =
        "(normally unique) combination of „up“ and „down“ parameters (Par 161). The " + breakers + " position ";
    return l;
}

Lines transformer_subnet_lines(const QString& heading, const QString& first_rule) {
    Lines l = generator_subnet_lines();
    // Drops the two heading lines, "…following" and "scheme:", and puts the given heading first at
    // 17 pixels.
    l.erase(l.begin(), l.begin() + 2);
    l.insert(l.begin(), {heading, 17});
    line_starting(l, "1. ").text = first_rule;
    line_starting(l, " A Subnet").text = " A Subnet Number is assigned to every device.";
    line_starting(l, "2. ").text = "2. Subnet Number is only influenced by closed switching devices.";
    return l;
}

namespace {
QLabel* add_label(TablePage& page, const QString& text, int pixels, QPoint at, int width) {
    // Labels go on page.part(1), which is where finish later looks for the fields.
    auto* label = new QLabel(text, page.part(1));
    label->setTextFormat(Qt::PlainText);
    label->setFont(pixel_font("Tahoma", pixels));
    set_text_colour(label, Qt::white);
    label->setWordWrap(true);
    // A text lying over a button or a picture never takes its clicks.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The height comes from wrapping at the given width, so long texts take several lines.
    label->setGeometry(at.x(), at.y(), width, label->heightForWidth(width));
    return label;
}
}  // namespace

int add_heading(TablePage& page, const QString& heading, QPoint at) {
    QLabel* label = add_label(page, heading, kHeadingPixels, at, 600);
    // Resized to its natural single-line size, so the width of 600 only matters before this point.
    label->resize(label->sizeHint());
    // The first row below the label, where the next block can begin.
    return label->geometry().bottom() + 1;
}

int add_lines(TablePage& page, const Lines& lines, QPoint at, int width) {
    int y = at.y();
    // Each label starts right below the previous one, with no gap.
    for (const TextLine& l : lines) y = add_label(page, l.text, l.pixels, {at.x(), y}, width)->geometry().bottom() + 1;
    return y;
}

int add_columns(TablePage& page, const QString& heading, const Lines& lines, size_t split, QPoint at, int width,
                int second_x) {
    const int top = add_heading(page, heading, at);
    // Both columns start at the same top, and split must not exceed lines.size().
    const int left = add_lines(page, Lines(lines.begin(), lines.begin() + split), {at.x(), top}, width);
    const int right = add_lines(page, Lines(lines.begin() + split, lines.end()), {second_x, top}, width);
    // Returns the lower end of the two columns.
    return std::max(left, right);
}

void finish(TablePage& page) {
    // Affects only the ByteFields that exist at this point, so it must run after the page's fields
    // are built.
    for (auto* f : page.part(1)->findChildren<ByteField*>()) f->setFont(pixel_font("Tahoma", 20));
}

}  // namespace device_pages
