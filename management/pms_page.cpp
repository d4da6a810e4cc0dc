/*
 * Builds the definition of the power-management page and hands it to TablePage. The main part
 * holds the operating-mode bits of Par. 189, the start and stop conditions on the total spare
 * power, the priority and hours fields, and a memo. Part 2 sets each consumer's power and
 * transformer ratio, with the consumer chosen by six radio buttons. Part 3 is a framed white box
 * with a drawn diagram of the spare power, opened by each TSP link. The condition rows are
 * appended after the definition is built, and the built hook wires store-on-click for the consumer
 * fields, the look of the box and the memo's wheel guard.
 */
#include "management/pms_page.h"

#include "core/memo_guard.h"
#include "core/model/app_state.h"

#include <QPainter>
#include <QPlainTextEdit>

using namespace page_def;

namespace {

// The rows of "1/2", top down.
constexpr int kModeTop = 62;  // the operating-mode section, under the cover Shape17
// Together with kModeTop this bounds Shape17, the 280-pixel-high cover over the operating modes,
// which stays visible while bit 0x04 of Par. 189 is clear.
constexpr int kModeBottom = 342;
constexpr int kOptionsRow = 356;  // the load monitor and its two options
constexpr int kStartTitle = 398;
// Start conditions 1 and 2 sit 32 pixels apart below their title at y 398.
constexpr int kStartRows[] = {430, 462};
constexpr int kStopTitle = 500;
constexpr int kStopRow = 532;
// Columns of the condition rows.
constexpr int kConditionX = 330, kTspX = 440, kRelationX = 486, kPowerX = 520, kKwX = 592;
constexpr int kGeneratorX = 592, kRatedLinkX = 732, kRatedX = 850, kRatedKwX = 922;
constexpr int kForX = 980, kDelayX = 1110, kTenthsX = 1182;
constexpr int kFieldWidth = 64;
constexpr int kSmallText = 15;

// Builds a caption at a fixed point, 19 pixels high and not bold unless told otherwise; no part is
// set.
CaptionDef text(const QString& s, QPoint at, int pixels = 19, bool bold = false) {
    return {.text = s, .at = at, .pixels = pixels, .bold = bold};
}
// Returns the field at a fixed point, 64 pixels wide by default; its row and store are left as
// they are.
FieldDef at(FieldDef f, QPoint p, int width = kFieldWidth) {
    f.at = p;
    f.width = width;
    return f;
}

// A condition on the total spare power: "Condition1:" "TSP" with its link to the
// explanation, the relation, the power in kW and how long it must hold.
void condition(PageDef& d, int y, const QString& caption, const QString& tsp, const QString& relation, FieldDef power,
               FieldDef delay, bool stop) {
    // All three rows share the same columns, so a start row and the stop row line up under each
    // other.
    d.captions.push_back(text(caption, {kConditionX, y}));
    // Every TSP link shows part 3, the explanation box; the three rows use distinct names, Label66
    // to Label68.
    d.links.push_back({.name = tsp, .caption = "TSP", .at = {kTspX, y}, .shows = 3});
    d.captions.push_back(text(relation, {kRelationX, y}));
    d.fields.push_back(at(std::move(power), {kPowerX, y}));
    // Only the stop row adds this set's own rated power (Par. 164) after the power field. This
    // matches the diagram's rule that a set stops when TSP reaches the stop power plus its own
    // rated power.
    if (stop) {
        d.captions.push_back(text("Kw + Generator ", {kGeneratorX, y}));
        d.links.push_back({.name = "Label59", .caption = "Rated Power", .target = "RatedForm", .at = {kRatedLinkX, y}});
        // The rated power is read-only here and is stored with HexSet, the same setting as the
        // page's field_store.
        d.fields.push_back(at(stored_reference("Edit9", 164, Store::HexSet), {kRatedX, y}));
        d.captions.push_back(text("Kw", {kRatedKwX, y}));
    } else {
        d.captions.push_back(text("Kw", {kKwX, y}));
    }
    // The delay is counted in tenths of a second, so 50 means 5 s.
    d.captions.push_back(text("for more than", {kForX, y}));
    d.fields.push_back(at(std::move(delay), {kDelayX, y}));
    d.captions.push_back(text("[0.1s]", {kTenthsX, y}));
}

// Bit 0x04 of 189 is shown by two labels: whichever is clicked, both show the bit, and
// the cover of the operating modes follows it.
void show_mode_selection(TablePage& page, bool set) {
    // Both labels carry bit 0x04 of Par. 189, so each call repaints both. Only Label60 has a cover
    // (Shape17), which is why the cover is checked.
    for (const char* name : {"Label60", "Label44"}) {
        BitToggleLabel* l = page.bit(name);
        // Green when the bit is set, otherwise the label's own grey.
        l->set_colour(set ? QColor(0, 255, 0) : l->grey);
        if (l->cover) l->cover->setVisible(!set);
    }
}

// The explanation of "TSP": what the generators offer, less what is used and what is
// asked for, and how the conditions of the page compare it.
QPixmap spare_power_diagram(QSize size) {
    // Draws onto a white pixmap of the requested size. All positions are fixed offsets from the
    // left and top edges; only the right end of the bar follows the width.
    QPixmap pm(size);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(30, 30, 30);
    const QColor load(120, 140, 170), request(255, 128, 0), spare(40, 170, 70);
    auto say = [&](QPointF at, const QString& s, int pixels, QColor c = QColor(30, 30, 30), bool bold = false) {
        p.setFont(pixel_font("Tahoma", pixels, bold));
        p.setPen(c);
        p.drawText(at, s);
    };
    // The margins are 30 pixels on each side; the bar starts at y 46 and is 46 pixels high.
    const qreal left = 30, right = size.width() - 30.0, top = 46, height = 46;
    const qreal width = right - left;
    // The three shares add up to 1.0, so the bar ends exactly at right. With a width of 638, the
    // bar spans 578 pixels and the segments measure about 301, 116 and 162.
    const qreal parts[] = {0.52, 0.20, 0.28};
    const QColor colours[] = {load, request, spare};
    const QString names[] = {"Actual load", "Requested", "TSP"};
    // The rated power of every connected generator set, as one bracket over the bar.
    p.setPen(QPen(ink, 1.5));
    p.drawLine(QPointF(left, top - 8), QPointF(right, top - 8));
    p.drawLine(QPointF(left, top - 14), QPointF(left, top - 2));
    p.drawLine(QPointF(right, top - 14), QPointF(right, top - 2));
    say({left, top - 18}, "Rated power of all connected generator sets", 14, ink, true);
    // Each segment starts where the previous one ended.
    qreal x = left;
    for (int i = 0; i < 3; ++i) {
        const QRectF r(x, top, width * parts[i], height);
        // A white 2-pixel outline separates the segments.
        p.setPen(QPen(Qt::white, 2));
        p.setBrush(colours[i]);
        p.drawRect(r);
        p.setFont(pixel_font("Tahoma", 15, true));
        p.setPen(Qt::white);
        p.drawText(r, Qt::AlignCenter, names[i]);
        x = r.right();
    }
    p.setBrush(Qt::NoBrush);
    say({left, top + height + 24}, "TSP  =  \u03a3 rated power  -  \u03a3 actual load  -  \u03a3 requested spare power",
        15, ink, true);
    say({left, top + height + 46},
        "Requested: the spare power of heavy consumers about to be connected, sent over CAN1", 13);
    say({left, top + height + 62}, "and CAN2, plus the rated power of a generator set in Manoeuvre Mode.", 13);
    // How the page's conditions read it.
    const qreal rules = top + height + 94;
    // The rule block starts 94 pixels below the bar, at y 186, with a green mark in the
    // spare-power colour down its left side.
    p.setPen(QPen(spare, 2));
    p.drawLine(QPointF(left, rules - 16), QPointF(left, rules + 40));
    say({left + 10, rules}, "Start a generator set:  TSP <= Condition 1 or 2 for more than its delay", 14, ink);
    say({left + 10, rules + 20}, "Stop this generator set:  TSP >= stop power + its own rated power", 14, ink);
    say({left + 10, rules + 38}, "for more than the stop delay", 14, ink);
    return pm;
}

// A white box with a 4-pixel frame over the page, for the explanation of "TSP".
class BoxFrame : public QWidget {
public:
    // Ignores the mouse, so clicks reach the widgets it lies over.
    explicit BoxFrame(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // A 4-pixel pen is centred on the rectangle's edge, so the rectangle is inset by 2 on each
        // side to keep the whole frame inside the widget.
        p.setPen(QPen(QColor(64, 64, 64), 4));
        p.drawRect(QRectF(rect()).adjusted(2, 2, -2, -2));
    }
};

// The memo's lines on the main page, shown in the 15-pixel small text.
const QStringList kMemo = {
    "KEL700 provides automatic START and STOP of generators depending from actual and requested load of consumers. "
    "This ",
    "function can be activated in any KEL700 and is distributed over several KEL700 (this is an important part of "
    "Power ",
    "Management!). ",
    "Load monitoring requires several steps:",
    "1) Any KEL700 calculates the spare power requested by it's consumers.",
    "2) This spare power request is sent via CAN1 & CAN2",
    "3) Any generator's KEL700 calculates the spare power requested for consumers belonging to it's subnet.",
    "4) KEL700 of generators check, whether total spare power (TSP) requires START or STOP of a generator",
    "5) Generators KEL700 are comparing their own priority with the priority of others and decide whether to START or "
    "STOP .",
    "",
    "Two start conditions and one stop condition must be evaluated:",
    " ",
    "Start and stop conditions are defined as absolute power values (kW), conditions for apparent power (kVA) are "
    "derived from these ",
    "settings automatically. These conditions are purely seen from an electrotechnical point of view: A safe power "
    "supply should be ",
    "maintained. The KEL700 loadmonitor assumes, that generators and engines may be loaded 100%. If an operation ",
    "near 100% is not appropriate permanently, the diesel power should be restricted by using Par.198 (to be set via "
    "touchscreen ",
    "or MODBUS only, not with the VUXO1-tool)! ",
    "If start or stop conditions are fulfilled for more than one generator, the generator with highest priority will "
    "be ",
    "connected/disconnected.",
    "Conditions for generators may be different, if generators rated powers are not equal: ",
    "Condition for a small generator may be fulfilled before conditions for larger generators are met. ",
    "So efficiency of the system may be improved.",
};

// "Consumer N" shows and stores parameters 67 + 2N and 68 + 2N.
std::vector<int> consumer_rows(int offset) {
    // Offset 67 gives rows 69, 71, 73, 75, 77 and 79, and offset 68 gives 70 to 80; that is six
    // rows, one for each of the six consumer buttons.
    std::vector<int> rows;
    for (int n = 1; n <= 6; ++n) rows.push_back(offset + 2 * n);
    return rows;
}

// "2/2": the consumers' fields store on a click too, so the click repeats the limit warning.
void store_on_click(TablePage& page) {
    // Edit1 is the consumer's maximum power and Edit3 its transformer ratio, both on part 2.
    for (const char* name : {"Edit1", "Edit3"}) {
        FieldEdit* f = page.field(name, 2);
        // The field is the connection's context, so the connection ends with the field; the page
        // is captured by reference and must outlive it.
        QObject::connect(f, &FieldEdit::clicked, f, [&page, f] {
            // A click reruns the change only while the consumer selector reports a value of zero
            // or more.
            if (page.selector("RadioButton1", 2)->set() >= 0) f->rerun_change();
        });
    }
}

void built(TablePage& page) {
    store_on_click(page);
    // The explanation of "TSP": a white framed box at 480, 100 of the page.
    SubPage* box = page.sub_page(3);
    // The box is 638 by 345 pixels at 480, 100, which holds the 638-pixel-wide Image3 that ends at
    // y 297, below the title.
    box->setGeometry(480, 100, 638, 345);
    // The sub page's background picture is hidden, so the white ground shows behind the title and
    // diagram.
    box->background->hide();
    set_ground(box, Qt::white);
    // Created last among the box's children, so it sits above them and its border is not painted
    // over; it spans the box's whole rect.
    auto* frame = new BoxFrame(box);
    frame->setGeometry(box->rect());
    // The memo takes the wheel while the pointer rests over it, not while "2/2" covers it.
    SubPage* consumers = page.sub_page(2);
    // The guard gets the memo, the focus sink Edit6 and a test that is true while part 2 is
    // hidden.
    auto* guard = new MemoGuard(page, page.find<QPlainTextEdit>("Memo1"), page.field("Edit6"),
                                [consumers] { return consumers->isHidden(); });
    // The page's Next stops the guard and the Previous of part 2 starts it again, which follows
    // when part 2 covers the memo.
    QObject::connect(page.next, &ClickLabel::clicked, guard, &MemoGuard::stop);
    QObject::connect(consumers->previous, &ClickLabel::clicked, guard, &MemoGuard::start);
}

PageDef pms_page() {
    // The eight action captions of the Shape18 block, matched in order with its eight labels on
    // Par. 145.
    const std::array<QString, 8> captions = {" Operating",   " Trip",       "             Deexcitation",
                                             " Engine Stop", " Local Quit", "          Start Passing",
                                             " Block",       "BusBarBlock"};
    std::vector<ChoiceGroup::Option> consumers;
    // Six options, RadioButton1 to RadioButton6, with values 1 to 6 and spaced 150 pixels apart;
    // Consumer 4, for example, sits at x 450.
    for (int n = 1; n <= 6; ++n)
        consumers.push_back({QString("RadioButton%1").arg(n), QString("Consumer %1").arg(n), n, {(n - 1) * 150, 0}});
    // The ratio follows the chosen consumer over Par. 70 to 80, stores with HexClear rather than
    // the page's HexSet, and is repeated by Edit2 in the FEEDBACK sentence.
    FieldDef ratio = value("Edit3", by("RadioButton1", consumer_rows(68)), 5, false);
    ratio.store = Store::HexClear;
    ratio.mirrors = {"Edit2"};
    // The consumer's maximum power over Par. 69 to 79, also stored with HexClear.
    FieldDef power = value("Edit1", by("RadioButton1", consumer_rows(67)), 5, false);
    power.store = Store::HexClear;
    // The priority (Par. 199) stores with Direct and takes at most two characters in a 40-pixel
    // field.
    FieldDef priority = stored_reference("Edit5", 199, Store::Direct, true);
    priority.max_length = 2;
    priority.width = 40;
    // The operating-hours equivalent (Par. 196) also stores with Direct but takes one character in
    // a 30-pixel field.
    FieldDef hours = stored_reference("Edit7", 196, Store::Direct, true);
    hours.max_length = 1;
    hours.width = 30;
    // The focus sink beside the priority, in that field's colour.
    FieldDef focus_sink = sink("Edit6", "Edit3");
    focus_sink.width = 9;

    // The page sets HexSet for fields and bits; the two consumer fields set HexClear on
    // themselves. The four bits read Par. 189: 0x04 twice, 0x02 for the load monitor and 0x80 for
    // unloaded busbars.
    PageDef d{
        .name = "PMSForm",
        .options = {.caption = "Tarvelo", .fit_to_screen = false, .background_name = "Image2"},
        // The device chooser shows the new device here too, so no click decides on the
        // previous device's bits and no field stores its values into the new one.
        .traits = {.menu_entry = "PMS", .refreshed_by_chooser = true},
        .sub_pages = {{.frame = "Frame101"}, {.frame = "Frame121", .overlay = true}},
        .grey = 192,
        .field_store = Store::HexSet,
        .bit_store = Store::HexSet,
        .home_name = "Label3",
        .previous_name = "Label73",
        .next_name = "Label74",
        .sections =
            {
                {.lines =
                     {{"Manoeuvre Mode                active via DI3/DO3  or Modbus", {}, {}, {304, kModeTop + 6}},
                      {"No Generator Start                                active via  DI1/DO1", {}, {}, {304, 140}},
                      {"No Generator Stop                                active viaDI2/DO2", {}, {}, {304, 312}}},
                 .block = BlockDef{.cover = "Shape18",
                                   .rows = 145,
                                   .labels = {"Label54", "Label27", "Label32", "Label33", "Label28", "Label29",
                                              "Label30", "Label31"},
                                   .captions = captions,
                                   .at = {304, 206}}},
                {.lines = {{"The priority of this genset is (should only be changed via LUT):",
                            {priority, focus_sink},
                            {},
                            {304, 604}},
                           {"In case of equal start priority number, start may be influenced by:", {}, {}, {304, 636}},
                           {"Number of Operating Hours plus number of starts. The OHE of this Genset is:",
                            {hours},
                            {},
                            {304, 702}}}},
                {.part = 2,
                 .title = "Consumer maximal power and associated transformer ratio",
                 .selector =
                     SelectorDef{
                         .at = {22, 96}, .options = consumers, .bound = &AppState::selected_consumer, .coloured = true},
                 .lines =
                     {{"Select Consumer number:", {}, {}, {22, 64}},
                      {"Maximum apparent power of consumer X must be given as              kVA.",
                       {power},
                       {},
                       {22, 140}},
                      {"This power will be requested as long as REQUEST-input of consumer X is set and "
                       "FEEDBACK-input "},
                      {"of consumer X is not set. If FEEDBACK is set and                  <> 0 A : 1 A , difference "
                       "between maximum  ",
                       {mirror("Edit2")}},
                      {"apparent power and actual apparent power will be requested!"},
                      {"Apparent power of consumer 1 may be calculated by measuring one phase current (I1,2,3).",
                       {},
                       {},
                       {22, 290}},
                      {"Ratio of current transformer must be given as                A:1 A. (=I1/Is).", {ratio}},
                      {"Two cases must be separated:"},
                      {"xxxx = 0: Spare power for consumer is requested only before closing the consumer breaker."},
                      {"xxxx > 0: Spare power is requested independent from breaker position using the formula:"}}},
            },
        .bits = {{.name = "Label60",
                  .caption = " Operation Mode Selection",
                  .bit = 0x04,
                  .rows = 189,
                  .cover = "Shape17",
                  .on_state = show_mode_selection,
                  .at = {304, 20}},
                 {.name = "Label2", .caption = " Load Monitor", .bit = 0x02, .rows = 189, .at = {304, kOptionsRow}},
                 {.name = "Label44",
                  .caption = "Stop/Disconnection Gen. Block",
                  .bit = 0x04,
                  .rows = 189,
                  .on_state = show_mode_selection,
                  .at = {540, kOptionsRow}},
                 {.name = "Label46",
                  .caption = "Disconnection of Unloaded Busbars",
                  .bit = 0x80,
                  .rows = 189,
                  .tooltip = "Blackout on medium-voltage busbars may allowed if low-voltage mains is fed via "
                             "shore-connection or from special harbour generator",
                  .at = {880, kOptionsRow}}},
        .captions =
            {
                text("Additonal MIR700#3(or #4 if Pref. Trip Extension selected) mounted for selection", {600, 14}, 17),
                text("of PMS operation modes:", {600, 36}, 17),
                text("When selected KEL 700 provides automatic START and STOP of generator depending from actual load "
                     "of "
                     "consumers. If",
                     {304, 96}, kSmallText),
                text("Manoeuvre Mode is chosen for one generator set, the rated power of this generator will be added "
                     "to the "
                     "requested spare power.",
                     {304, 114}, kSmallText),
                text(
                    "In case that no Generator sets are avaible and a start condition is fulfilled for more than 5 s. ",
                    {304, 166}, kSmallText),
                text("An alarm will be given and several function are avaible:", {304, 184}, kSmallText),
                text("Start Conditions", {304, kStartTitle}, 23, true),
                text("Stop Conditions", {304, kStopTitle}, 23, true),
                text("Start Priority", {304, 572}, 23, true),
                text("Operation Hours Equivalent", {304, 670}, 23, true),
                {.text = "P   =P    - sqrt(3)*U *xxx*I .", .at = {60, 440}, .part = 2, .pixels = 24},
                {.text = "act        max                                   n                       s",
                 .at = {72, 460},
                 .part = 2,
                 .pixels = 12},
                {.text = "The total spare power (TSP) is calculated in the following way:",
                 .at = {16, 14},
                 .part = 3,
                 .colour = Qt::black,
                 .bold = true},
            },
        .covers = {{.name = "Shape17", .rect = {296, kModeTop, 945, kModeBottom - kModeTop}}},
        .pictures = {{.name = "Image3", .rect = {0, 48, 638, 249}, .part = 3, .drawn = spare_power_diagram}},
        .memos = {{.name = "Memo1", .rect = {304, 744, 920, 170}, .lines = kMemo, .pixels = kSmallText}},
        .activation = {fill("Edit1"), fill("Edit2"), fill("Edit3"), fill("Edit4"), fill("Edit5"), fill("Edit7"),
                       fill("Edit8"), fill("Edit9"), fill("Edit10"), paint("Shape18"), fill("Label44"), fill("Label46"),
                       fill("Label2"), fill("Label60"), select("RadioButton1", 2)},
        .built = built,
    };
    // Appended after the initializer, which sets the captions, links and fields these calls add
    // to. The start conditions use Par. 63/64 and 65/66, and the stop condition uses Par. 67/68
    // together with Par. 164.
    condition(d, kStartRows[0], "Condition1:", "Label66", "<=", value("Edit1", 63, 5), value("Edit2", 64, 5), false);
    condition(d, kStartRows[1], "Condition2:", "Label67", "<=", value("Edit3", 65, 5), value("Edit4", 66, 5), false);
    condition(d, kStopRow, "Condition1:", "Label68", ">=", value("Edit8", 67, 5), value("Edit10", 68, 5), true);
    return d;
}
}  // namespace

// The page is made from the definition that pms_page() builds anew for each construction.
TPMSForm::TPMSForm(App& app) : TablePage(app, pms_page()) {}
