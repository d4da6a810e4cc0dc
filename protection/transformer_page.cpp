/*
 * Builds the three-part transformer page: part 1 holds the rated and secondary voltages and the
 * transformer ratios, part 2 differential protection with its characteristic, reactions and trip
 * delay, and part 3 the second-harmonics alarm. Most of it is a declarative PageDef, and the
 * activation list runs in order on each showing, with hooks handling what plain fills cannot. The
 * built callback connects two fields to custom stores: coil 1's voltage, which in generator mode
 * also drives the rated voltage 160, and the trip delay, packed into bits 8 to 14 of word 132.
 * show_device sets generator_mode on the form, and couple_rated_voltage reads it on every later
 * edit.
 */
#include "protection/transformer_page.h"

#include "core/model/app_state.h"
#include "core/model/integer_text.h"

#include <algorithm>

using namespace page_def;

namespace {
// Valid because these functions are attached only to the page transformer_page builds, and that
// page is a TTrasformerForm.
TTrasformerForm& of(TablePage& page) { return static_cast<TTrasformerForm&>(page); }

// "1/3": captions, fields and units in columns beside the pictures.
constexpr int kCaption = 304;
constexpr int kField = 680;
constexpr int kUnit = 770;
// Row pitch of part 1: coil 1's rows sit at kVoltageTop + 30 and + 60, coil 2's at + 90 and + 120.
constexpr int kRow = 30;
constexpr int kVoltageTop = 112;  // the rated voltage; coil 1 and coil 2 below it
constexpr int kPictureLeft = 840;

// A row of "1/3": its caption, the field and the unit after it.
void add_row(PageDef& d, const QString& caption_name, const QString& caption, FieldDef field, const QString& unit_name,
             const QString& unit, int y) {
    // Captions given a name can be hidden later by show_device; coil 1's rows pass empty names and
    // stay visible.
    d.captions.push_back({.name = caption_name, .text = caption, .at = {kCaption, y}});
    field.at = {kField, y};
    field.width = 80;
    d.fields.push_back(std::move(field));
    d.captions.push_back({.name = unit_name, .text = unit, .at = {kUnit, y}});
}

// Coil 2's captions and fields, hidden as one group in generator mode; entries 0, 2, 3 and 5 name
// the captions add_row creates.
const QStringList kCoil2 = {"Label_coil2_voltage", "Edit3", "Label_coil2_voltage_unit",
                            "Label_coil2_angle",   "Edit4", "Label_coil2_angle_unit"};
const QStringList kWarning = {"Label_warning1", "Label_warning2"};

// Generator mode: Edit10 shows and edits the rated voltage 160, and 179 follows it. Every
// showing couples them, also when the field's text stays as it was.
void show_device(TablePage& page, FillPass& pass) {
    AppState& s = page.state;
    const auto code = device_type_code(s, pass);
    // Device type codes 1 to 6 mean a generator; a missing code counts as not one.
    const bool generator = code && *code >= 1 && *code <= 6;
    of(page).generator_mode = generator;
    // Edit11 sits exactly over Edit5, so showing it covers the plain rated voltage, while the
    // warning takes coil 2's place.
    page.set_shown({"Edit11"}, generator);
    page.set_shown(kWarning, generator);
    page.set_shown(kCoil2, !generator);
    FieldEdit* coil1 = page.field("Edit10");
    // The rows the field shows and writes: a row the file lacks makes it "n.a.", and one only
    // the KEL gave leaves it showing without typing; neither is coupled into the other.
    const QList<int> rows = generator ? QList<int>{160, 179} : QList<int>{179};
    const bool given = std::all_of(rows.begin(), rows.end(), [&s](int r) { return s.row_given(r); });
    const bool editable = std::all_of(rows.begin(), rows.end(), [&s](int r) { return s.row_editable(r); });
    // A single row that cannot be edited makes the field read-only; in generator mode that can be
    // either 160 or 179.
    coil1->setReadOnly(!editable);
    // For a generator the field shows 160, so the rated voltage is what the user sees and types;
    // otherwise it shows 179.
    const QString& text = s.grid1.cell(kValue, generator ? 160 : 179);
    if (!editable) {
        // A read-only field returns before any coupling, so this showing stores nothing.
        coil1->fill_quietly(given ? text : QString("n.a."));
        return;
    }
    // Only when the field already held 160's text is 179 stored here directly, so 179 follows 160
    // on every showing. Example: the field shows 6300, 160 is 6300 and 179 is 400, so 179 becomes
    // 6300.
    const bool changes = coil1->text() != text;
    coil1->fill(text);
    if (generator && !changes && s.grid1.cell(kValue, 179) != text) s.store_parameter_value(text, 179, false);
}

// After Edit10's own store into 179: in generator mode the same text into 160, and shown
// in the rated-voltage display. A text the store refused goes nowhere. A keystroke's store
// goes with the field's entry, so its warning waits for the end of the entry, and an entry
// that ends refused puts 160 back as well.
void couple_rated_voltage(TablePage& page, FieldEdit* coil1, const QString& text) {
    AppState& s = page.state;
    if (!of(page).generator_mode) return;
    // The field's own store into 179 came first, so 179 holding the text shows it was taken; a
    // refused text leaves 160 and Edit11 as they were.
    const bool taken = s.grid1.cell(kValue, 179) == text;
    // 160 is written only when it differs, which avoids storing the same text twice.
    if (taken && s.grid1.cell(kValue, 160) != text) {
        // If open yields no entry, the store falls back to the direct path below.
        if (TypedEntry* entry = coil1->typing() ? TypedEntry::open(*coil1) : nullptr)
            entry->store(160, text, Store::HexClear);
        else
            s.store_parameter_value(text, 160, false);
    }
    if (taken) page.field("Edit11")->fill_quietly(text);
}

// The read-only rated voltage carries the limits of 160 as its hint.
void rated_voltage_hint(TablePage& page, FillPass&) {
    // Recomputed on each showing, so changed limits of 160 reach the tooltip.
    page.field("Edit5")->setToolTip(limits_hint(page.state.grid1, 160));
}

// Word 132: bits 0 to 7 the reactions, bits 8 to 14 the trip delay in steps of 3.2 ms, bit
// 15 "Deactivate".
constexpr int kDelayMask = 0x7F00;
// Seven bits give 127 steps, which is 406.4 ms.
constexpr int kMaxDelay = 127;
const QString kMaxDelayText = "Maximal value is 127, because of parameter using!";
const QString kNegativeDelay = "The trip delay holds 0 to 127.";

std::optional<int> delay_of(const QString& word_text) {
    // An empty word yields no delay without reaching the parser, so the field shows empty and no
    // error is reported.
    const auto word = word_text.isEmpty() ? std::nullopt : integer_text::parse(word_text);
    if (!word) return std::nullopt;
    return (*word & kDelayMask) >> 8;
}
QString delay_text(const QString& word_text) {
    const auto delay = delay_of(word_text);
    return delay ? QString::number(*delay) : QString();
}

// Like a byte field: a word that cannot be read shows no delay and takes no typing, nor
// one the loaded file does not give, which shows "n.a.".
void show_delay(TablePage& page, FillPass& pass) {
    FieldEdit* f = page.field("Edit8", 2);
    if (!page.state.row_given(132)) {
        f->setReadOnly(true);
        f->fill_quietly("n.a.");
        return;
    }
    const QString& text = page.state.grid1.cell(kValue, 132);
    // Only a non-empty unreadable word reports an error; an empty one just leaves the field empty.
    if (!text.isEmpty() && !delay_of(text)) pass.integer(132, text);  // its conversion error
    // Typing needs both a readable word, whose other bits the store must keep, and an editable
    // row.
    f->setReadOnly(!delay_of(text) || !page.state.row_editable(132));
    f->fill_quietly(delay_text(text));
}

void store_delay(TablePage& page, FieldEdit* f, const QString& text) {
    // A field that show_delay made read-only stores nothing.
    if (f->isReadOnly()) return;
    AppState& s = page.state;
    // Recomputed from the stored word on each call, so the restored or final display reflects what
    // 132 holds after any write.
    const auto shown = [&s] { return delay_text(s.grid1.cell(kValue, 132)); };
    // A keystroke's boxes wait for the end of its entry, which then shows the delay taken.
    TypedEntry* entry = f->typing() ? &TypedEntry::of(s, *f, shown) : nullptr;
    // An emptied field counts as 0.
    auto delay = text.isEmpty() ? std::optional<int>(0) : integer_text::parse(text);
    // Text that is not an integer gets the conversion error, and a negative number gets the plain
    // range message; either way 132 is left unchanged.
    if (!delay || *delay < 0) {
        const Box box = delay ? Box{Dialogs::Kind::Plain, kNegativeDelay}
                              : Box{Dialogs::Kind::Error, integer_text::conversion_error(text)};
        if (entry) {
            entry->refuse(132, box);
            return;
        }
        // Without an entry the box shows at once. A negative number also puts the stored delay
        // back into the field, while unreadable text stays as typed.
        s.dialogs.show_message(box.kind, box.text);
        if (delay) f->fill_quietly(shown());
        return;
    }
    // A larger delay is cut, not refused: typing 200 stores 127. Outside typing the field shows
    // 127 and the message comes at once, while during typing it waits for the entry's end.
    const bool cut = *delay > kMaxDelay;
    if (cut) {
        delay = kMaxDelay;
        if (!entry) {
            f->fill_quietly(QString::number(kMaxDelay));
            s.dialogs.message(kMaxDelayText);
        }
    }
    // The current word is needed to keep the reaction and Deactivate bits; an unreadable word
    // stores nothing.
    const auto word = value_integer(s, 132);
    if (!word) return;
    // Example: word 0x8A05 with delay 20 gives (0x8A05 & ~0x7F00) | (20 << 8) = 0x8005 | 0x1400 =
    // 0x9405.
    const auto write = [&] { store_word(s, 132, (*word & ~kDelayMask) | (*delay << 8), Store::HexSet); };
    if (entry)
        entry->write(132, write);
    else
        write();
    // Registered after the write, so the entry ends with the cut reported rather than refused.
    if (entry && cut) entry->adjust(132, {Dialogs::Kind::Plain, kMaxDelayText});
}

// The second-harmonics alarm exists on the larger variant only: on a small set its labels
// keep their colours and take no click.
void show_harmonics_alarm(TablePage& page, FillPass& pass) {
    // Runs on each showing, so the labels follow the gate if it changes between showings.
    const bool open = ExtendedParameterGate::open(page.state);
    if (open) page.run(paint("Shape9", 3), pass);
    for (const char* name : {"Label7", "Label8", "Label21", "Label22", "Label9", "Label10", "Label19", "Label20"}) {
        BitToggleLabel* l = page.bit(name, 3);
        l->setEnabled(open);
        l->shadow->setEnabled(open);
    }
}

// Shared by the reaction blocks of parts 2 and 3, on words 132 and 323. Each caption belongs to
// the label at the same index, and its leading spaces are part of the shown text.
const std::array<QString, 8> kReactionLabels = {"Label7", "Label8",  "Label21", "Label22",
                                                "Label9", "Label10", "Label19", "Label20"};
const std::array<QString, 8> kReactionCaptions = {
    "     Operating",          "   Trip", "  Deexcitation",          "   Engine Stop", " Local Quit",
    "          Start Passing", "  Block", "             BusBarBlock"};

constexpr int kTextPixels = 15;
constexpr int kTextPitch = 19;
void add_text(PageDef& d, const QStringList& lines, QPoint at, int part) {
    for (int i = 0; i < lines.size(); ++i)
        d.captions.push_back(
            {.text = lines[i], .at = at + QPoint(0, i * kTextPitch), .part = part, .pixels = kTextPixels});
}

// "2/3": the characteristic, its five values on its picture.
constexpr QRect kCharacteristic{478, 140, 500, 350};
// The caption is bold 16 px text at the offset. The field sits 52 px to its right and 2 px higher,
// is 40 px wide, and holds three characters of its row.
void add_on_characteristic(PageDef& d, const QString& caption, const QString& name, int row, QPoint at) {
    d.captions.push_back(
        {.text = caption, .at = kCharacteristic.topLeft() + at, .part = 2, .pixels = 16, .bold = true});
    FieldDef f = value(name, row, 3);
    f.at = kCharacteristic.topLeft() + at + QPoint(52, -2);
    f.width = 40;
    f.part = 2;
    d.fields.push_back(std::move(f));
}

PageDef transformer_page() {
    // Part 1's voltage rows and part 2's texts are appended after this initializer, since they are
    // computed from the layout constants. In activation, show_device comes first, so
    // generator_mode and the shown fields are settled before any fill, and the hints follow the
    // values.
    PageDef d{
        .name = "TrasformerForm",
        .traits = function_page("Transformer "),
        .sub_pages = {{.frame = "Frame31", .next_hides = true, .hidden_by_icons = true},
                      {.frame = "Frame161", .shadow_clicks = false}},
        .grey = 192,
        .bit_store = Store::HexSet,
        .sections =
            {
                {.title = "Transformer Settings", .at = {300, 16}},
                {.title = "Voltage Transformer", .at = {300, 64}},
                {.title = "Ratio Voltage Measuring Transformation",
                 .lines = {{"Voltage Transformation Ratio :                V:100V",
                            {value("Edit6", 166, 5), LabelDef{{}, " [0.01]"}}}},
                 .at = {300, 300}},
                {.title = "Ratio Current Measuring Transformation",
                 .lines = {{"Current Transformer Ratio Prim. S:                     A:1A", {value("Edit7", 167, 5)}},
                           {"Current Transformer Ratio Sec. 1D:                    A:1A", {value("Edit8", 168, 5)}},
                           {"Current Transformer Ratio Sec. 2E:                    A:1A", {value("Edit9", 169, 5)}}},
                 .at = {300, 400}},
                {.title = "Premagnetization: Rated Current IE",
                 .lines = {{"Actual Rated Current IE is                A.", {value("Edit12", 89, 4)}}},
                 .at = {300, 560}},
                {.part = 2, .title = "Differential Protection ANSI 87", .at = {18, 16}},
                {.part = 2,
                 .lines = {{"current of the trasformer. Actual treshold for the second order harmonics is              "
                            "*0.1% of                  A (Rated current).",
                            {value("Edit6", 94, 3, false), reference("Edit7", 163)}},
                           {"Differential trip delay is set to         [3,2ms]. Several actions can be defined:",
                            {mirror("Edit8")}}},
                 .block =
                     BlockDef{.cover = "Shape9", .rows = 132, .labels = kReactionLabels, .captions = kReactionCaptions},
                 .at = {18, 684},
                 .line_pixels = kTextPixels},
                {.part = 3,
                 .title = "Second-Harmonics Current",
                 .lines =
                     {{"The second harmonic currents are used to block short-circuit-protection and differential "
                       "protection."},
                      {"If second-harmonics currents are generated not by transformer-inrush but by converters,"},
                      {"protection will be blocked unnecessary! To detect such situation, this alarm can be used."},
                      {"The alarm limit will be reached at            % of                A (                       ).",
                       {FieldDef{.name = "Edit1",
                                 .rows = 321,
                                 .max_length = 3,
                                 .hint = false,
                                 .gate = ExtendedParameterGate::Gated},
                        reference("Edit2", 163), link_label({}, "Rated Current", "RatedForm")}},
                      {"Trip Delay is set to                *10ms. Action could be set here:",
                       {FieldDef{.name = "Edit10",
                                 .rows = 322,
                                 .max_length = 3,
                                 .hint = false,
                                 .gate = ExtendedParameterGate::Gated}}}},
                 .block =
                     BlockDef{.cover = "Shape9", .rows = 323, .labels = kReactionLabels, .captions = kReactionCaptions},
                 .at = {18, 16}},
            },
        .bits = {{.name = "Label43",
                  .caption = "Deactivate",
                  .bit = 0x8000,
                  .block = "Shape9",
                  .framed = true,
                  .at = {22, 858},
                  .part = 2}},
        .links = {{.caption = "Rated Voltage:", .target = "RatedForm", .at = {kCaption, kVoltageTop}},
                  {.caption = "Differential Protection", .at = {kCaption, 680}, .shows = 2}},
        .pictures = {{.name = "Image2", .file = "Trasformator.bmp", .rect = {kPictureLeft, 64, 420, 294}},
                     {.name = "Image3", .file = "Tree.bmp", .rect = {kPictureLeft, 400, 420, 294}},
                     {.name = "Image2", .file = "DiffProt.bmp", .rect = {18, 110, 440, 308}, .part = 2},
                     {.name = "Image3", .file = "Trip.bmp", .rect = kCharacteristic, .part = 2}},
        .activation =
            {
                hook(show_device),
                // The rated voltage and the other values as they stand, the hints apart.
                fill("Edit11"),
                fill_text("Edit12"),
                fill_text("Edit1", 2),
                fill_text("Edit2", 2),
                fill_text("Edit5", 2),
                fill_text("Edit3", 2),
                fill_text("Edit4", 2),
                fill_text("Edit2"),
                fill_text("Edit3"),
                fill_text("Edit4"),
                fill("Edit5"),
                fill_text("Edit6"),
                fill_text("Edit7"),
                fill_text("Edit8"),
                fill_text("Edit9"),
                paint("Shape9", 2),
                hook(show_harmonics_alarm),
                fill_hint("Edit10"),
                fill_hint("Edit2"),
                fill_hint("Edit3"),
                fill_hint("Edit4"),
                fill_hint("Edit6"),
                fill_hint("Edit7"),
                fill_hint("Edit8"),
                fill_hint("Edit9"),
                fill_hint("Edit12"),
                hook(rated_voltage_hint),
                fill_hint("Edit1", 2),
                fill_hint("Edit2", 2),
                fill_hint("Edit5", 2),
                fill_hint("Edit3", 2),
                fill_hint("Edit4", 2),
                fill("Edit6", 2),
                fill("Edit7", 2),
                hook(show_delay),
                fill("Edit2", 3),
                fill("Edit1", 3),
                fill("Edit10", 3),
            },
        .built =
            [](TablePage& page) {
                // Edit10 without a part is coil 1's voltage; part 3 reuses the name for its trip
                // delay.
                FieldEdit* coil1 = page.field("Edit10");
                QObject::connect(coil1, &FieldEdit::changed, &page,
                                 [&page, coil1](const QString& text) { couple_rated_voltage(page, coil1, text); });
                // The delay is typed like a value, into seven bits of 132.
                FieldEdit* delay = page.field("Edit8", 2);
                // store_delay stores the delay instead of a plain field value, so its style and
                // length are set here; three characters cover 0 to 127.
                style_field(delay, page_colour::yellow);
                delay->set_typed_length(3);
                QObject::connect(delay, &FieldEdit::changed, &page,
                                 [&page, delay](const QString& text) { store_delay(page, delay, text); });
            },
    };
    // "1/3": the rated voltage (Edit11 over Edit5 for a generator), then coil 1 and coil 2;
    // the warning in coil 2's place for a generator.
    d.fields.push_back([] {
        // Edit5 and Edit11 both show 160 at the same spot, and show_device decides whether Edit11
        // covers Edit5.
        FieldDef f = reference("Edit5", 160);
        f.at = {kField, kVoltageTop};
        f.width = 80;
        return f;
    }());
    d.fields.push_back([] {
        FieldDef f = reference("Edit11", 160);
        f.at = {kField, kVoltageTop};
        f.width = 80;
        return f;
    }());
    d.captions.push_back({.text = "V", .at = {kUnit, kVoltageTop}});
    // Coil 1's field writes 179, and its changed signal also drives couple_rated_voltage.
    add_row(d, {}, "Rated Secondary Voltage  1", value("Edit10", 179, 5), {}, "V", kVoltageTop + kRow);
    add_row(d, {}, "Displacement angle Secondary Coil 1", value("Edit2", 177, 4), {}, "[0.1°]", kVoltageTop + 2 * kRow);
    // Coil 2's rows carry names from kCoil2 so they can be hidden, which leaves rows 3 and 4 free
    // for the warning.
    add_row(d, kCoil2[0], "Rated Secondary Voltage 2", value("Edit3", 180, 5), kCoil2[2], "V", kVoltageTop + 3 * kRow);
    add_row(d, kCoil2[3], "Displacement angle Secondary Coil 2", value("Edit4", 178, 4), kCoil2[5], "[0.1°]",
            kVoltageTop + 4 * kRow);
    // Same y as coil 2's rows, so the warning appears in their place when they are hidden.
    d.captions.push_back({.name = kWarning[0],
                          .text = "Generator must have the rated voltage equal to rated ",
                          .at = {kCaption, kVoltageTop + 3 * kRow},
                          .colour = QColor(255, 255, 0)});
    d.captions.push_back({.name = kWarning[1],
                          .text = "voltage of Secondary Coil 1 to avoid erronous tripping!!",
                          .at = {kCaption, kVoltageTop + 4 * kRow},
                          .colour = QColor(255, 255, 0)});

    // "2/3": what differential protection is, its characteristic, the inrush blocking.
    add_text(d,
             {"Differential Protection is a comparative protection mechanism. Difference between IN and "
              "OUT-currents is calculated, breaker will be tripped if ",
              "current exceeds a given limit. Protection function 87 trips without delay, it must not be included in "
              "any selective tripping schedule."},
             {22, 60}, 2);
    // Title placed 30 px above the characteristic picture.
    d.captions.push_back({.text = "Tripping Characteristic ANSI 87",
                          .at = kCharacteristic.topLeft() + QPoint(4, -30),
                          .part = 2,
                          .pixels = 20,
                          .bold = true});
    // Rows 95 to 99 placed on the picture; part 2's Edit1 to Edit5 are separate from part 1's
    // fields of the same names.
    add_on_characteristic(d, "a1[%]", "Edit1", 96, {250, 178});
    add_on_characteristic(d, "a2[%]", "Edit2", 98, {330, 110});
    add_on_characteristic(d, "ku[%]", "Edit5", 95, {80, 222});
    add_on_characteristic(d, "v1 [%]", "Edit3", 97, {140, 316});
    add_on_characteristic(d, "v2 [%]", "Edit4", 99, {290, 316});
    add_text(d,
             {"A tripping characteristic had to be used to prevent the protection device",
              "from tripping in case of an external fault (outside the Protection zone). ",
              "Normally there is no need to change the standard assignment. ",
              "The tolerable current difference Idiff had to be increased with increasing",
              "current Istab to take into account the current transformers accuracy.",
              "This mechanism is known as stabilization. Tripping characteristic is built by ",
              "three straight lines defined by: "},
             {22, 500}, 2);
    add_text(d,
             {" The magnetising inrush of transformers may cause trip by as well Overcurrent (ANSI50,ANSI51) "
              "protection as differential ",
              "protection. Inrush current is identified by comparing it´s second-order-harmonics with rated "},
             {22, 646}, 2);
    // Placed beside the Deactivate bit label at {22, 858}, which this text introduces.
    add_text(d, {"While the breaker is open, the ", "differential protection can be ", "disabled here:"}, {264, 862},
             2);
    return d;
}
}  // namespace

// Builds a fresh definition for each form.
TTrasformerForm::TTrasformerForm(App& app) : TablePage(app, transformer_page()) {}
