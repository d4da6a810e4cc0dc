/*
 * Defines the three-part "Internal" function page and its Activate action. Part 1 holds the two
 * analog outputs, the choice of two QAT modules and drawn pictures of their jumpers. Part 2 holds
 * the actions for the flash, EEPROM and program-checksum faults (Par. 155 to 157). Part 3 holds
 * the CAN-failure actions chosen per CAN, the droop parameter, the CAN 4 panel options and sixteen
 * expected-device bits paged over Par. 217 to 220. Activate writes each project device's
 * expected-device words from the other devices' numbers.
 */
#include "management/internal_page.h"

#include "core/model/app_state.h"
#include "core/model/byte_rule.h"
#include "core/model/multi_device.h"
#include "core/model/project.h"

#include <QFontMetrics>
#include <QPainter>

using namespace page_def;

namespace {
// Label44's caption takes this colour one second after Activate was clicked, and once the page has
// been built.
const QColor kSilver(192, 192, 192);
// The caption's colour as laid out, before the first timeout or build makes it silver.
const QColor kActivateLaidOut(128, 128, 128);

// ---- 1/3: analog outputs and modules ----

FieldDef output(const QString& name, int row, const QString& mirror) {
    // The formula line repeats each output's value: Edit1 (Par. 186) is mirrored into Label35 and
    // Edit2 (Par. 133) into Label36, so "Vout=" shows what the boxes hold.
    FieldDef f = value(name, row, 5);
    f.mirrors = {mirror};
    return f;
}

// The module rows: the option without a bit is the "QAT 700".
constexpr int kQatLeft = 300;
// kQatRow1 is the y of the first module row and kQatRow2 that of the second. The "Select the
// second QAT:" line is placed 32 pixels above the second row.
constexpr int kQatRow1 = 455;
constexpr int kQatRow2 = 542;
// Options are spaced one pixel less than a frame's width, so neighbouring frames share a border
// line. For example, option 2 sits at x = 300 + 2 * (frame width - 1).
QPoint qat_at(int i, int y) { return {kQatLeft + i * (ReactionBlock::kFrame.width() - 1), y}; }
// These tooltips belong to the four module options. The same limits appear, with their hints, in
// the table lines added below the rows.
const QString kTip700 = "Max. Input: 600 V (Peak: 848.5 V)   ";
const QString kTip701 = "Max. Input: All channels: 200 V (Peak:282.8 V)";
const QString kTip702 = "Max. Input :Channel 1 & 2: 200 V (Peak: 282.8 V) ; Channel 3: 1 A (Peak: 1.4 A)";
const QString kTip704 = "Max. Input :Channel 1 & 2: 200 V (Peak: 282.8 V) ; Channel 3: 3 mA (Peak: 4.2 mA)";

// Text lines below the module rows, in a smaller type.
constexpr int kTextPixels = 16;
constexpr int kTextPitch = 22;
constexpr int kTableTop = 604;
// Each block of four text lines is followed by an 8-pixel gap. The advice starts at 604 + 88 + 8 =
// 700, and the pictures at 700 + 88 + 8 = 796.
constexpr int kAdviceTop = kTableTop + 4 * kTextPitch + 8;
constexpr int kPictureTop = kAdviceTop + 4 * kTextPitch + 8;

// ---- the pictures of the layout: where the jumpers of a QAT702 or QAT704 sit ----

void draw_header(QPainter& p, QPointF at, int cap_from, const QString& name) {
    // Three pins, the cap over two of them.
    const qreal pitch = 18;
    // The pins are 18 apart, so a header spans 36 pixels from its first pin centre to its last;
    // callers subtract 18 to centre it.
    p.setPen(QPen(QColor(40, 40, 40), 1.5));
    p.setBrush(QColor(200, 170, 60));
    for (int i = 0; i < 3; ++i) p.drawEllipse(at + QPointF(i * pitch, 0), 4, 4);
    p.setBrush(QColor(20, 20, 20, 200));
    // The cap covers pins cap_from and cap_from + 1 with 8 pixels of margin. cap_from 0 joins pins
    // 1 and 2, and cap_from 1 joins pins 2 and 3.
    p.drawRoundedRect(QRectF(at.x() + cap_from * pitch - 8, at.y() - 8, pitch + 16, 16), 4, 4);
    p.setPen(Qt::black);
    p.drawText(QPointF(at.x() - 4, at.y() + 22), name);
    // "1" and "3" mark the outer pins above the header, and the name stands below it.
    p.drawText(QPointF(at.x() - 3, at.y() - 12), "1");
    p.drawText(QPointF(at.x() + 2 * pitch - 3, at.y() - 12), "3");
}

QFont picture_font(int pixels, bool bold = false) {
    // The size is set in pixels, not points, so the text keeps its place in the fixed-size pixmaps
    // on any screen resolution.
    QFont f("Liberation Sans");
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// What channel 3 is used for, and the jumper positions for it.
QPixmap jumper_table(QSize size) {
    QPixmap pm(size);
    pm.fill(QColor(235, 235, 230));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = size.width(), h = size.height();
    // The header row is 28 pixels high and the two body rows share the rest. For the 430x120
    // picture, each row is 46 high, and the columns start at x 197.8 and 313.9.
    const qreal head = 28, row = (h - head) / 2;
    const qreal c1 = w * 0.46, c2 = w * 0.73;
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(200, 205, 215));
    p.drawRect(QRectF(0.5, 0.5, w - 1, head));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(0.5, 0.5, w - 1, h - 1));
    // The loop draws the line under the header and the line between the two body rows; the outer
    // rectangle supplies the other edges.
    for (int i = 1; i <= 2; ++i) p.drawLine(QPointF(0, head + (i - 1) * row), QPointF(w, head + (i - 1) * row));
    p.drawLine(QPointF(c1, 0), QPointF(c1, h));
    p.drawLine(QPointF(c2, 0), QPointF(c2, h));
    p.setFont(picture_font(13, true));
    p.drawText(QRectF(6, 0, c1 - 6, head), Qt::AlignVCenter, "Channel 3 (5,8) used for");
    p.drawText(QRectF(c1, 0, c2 - c1, head), Qt::AlignCenter, "X1");
    p.drawText(QRectF(c2, 0, w - c2, head), Qt::AlignCenter, "X2");
    p.setFont(picture_font(12));
    const char* uses[] = {"displacement voltage -> FEX700:17 (us1)", "ground current -> FEX700:18 (us2)"};
    for (int i = 0; i < 2; ++i) {
        const qreal y = head + i * row;
        p.drawText(QRectF(6, y, c1 - 10, row), Qt::AlignVCenter | Qt::TextWordWrap, uses[i]);
        // In the displacement-voltage row (i = 0), X1 joins pins 1-2 and X2 joins pins 2-3. In the
        // ground-current row, the caps swap.
        draw_header(p, QPointF(c1 + (c2 - c1) / 2 - 18, y + row / 2 - 4), i, "");
        draw_header(p, QPointF(c2 + (w - c2) / 2 - 18, y + row / 2 - 4), 1 - i, "");
    }
    return pm;
}

// The module seen from above: its terminals and the two jumper headers.
QPixmap module_jumpers(QSize size) {
    // The pixmap starts transparent, so only the rounded board, 4 pixels inside each edge, covers
    // the page behind it.
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF board(4, 4, size.width() - 8, size.height() - 8);
    p.setPen(QPen(QColor(20, 60, 20), 2));
    p.setBrush(QColor(40, 120, 60));
    p.drawRoundedRect(board, 8, 8);
    // The terminal strip along the lower edge.
    const int terminals[] = {5, 8, 9, 12, 13, 16};
    // Six terminals share the board's width less 40 pixels of margin. For the 300-wide picture,
    // the board is 292 wide, so each slot is 42 pixels and each box 34.
    const qreal tw = (board.width() - 40) / 6;
    p.setFont(picture_font(12, true));
    for (int i = 0; i < 6; ++i) {
        const QRectF t(board.left() + 20 + i * tw, board.bottom() - 34, tw - 8, 26);
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(QColor(60, 140, 220));
        p.drawRect(t);
        p.setPen(Qt::white);
        p.drawText(t, Qt::AlignCenter, QString::number(terminals[i]));
    }
    p.setPen(Qt::white);
    p.setFont(picture_font(14, true));
    p.drawText(QPointF(board.left() + 14, board.top() + 22), "QAT702 / QAT704");
    // The headers beside channel 3, as the table sets them for the displacement voltage.
    p.setBrush(QColor(235, 235, 230));
    p.setPen(Qt::NoPen);
    const QRectF plate(board.right() - 150, board.top() + 12, 136, 56);
    p.drawRoundedRect(plate, 4, 4);
    p.setFont(picture_font(11));
    draw_header(p, plate.topLeft() + QPointF(20, 24), 0, "X1");
    draw_header(p, plate.topLeft() + QPointF(84, 24), 1, "X2");
    return pm;
}

// ---- 2/3: memory and checksum faults ----

SectionDef fault(const QString& title, const QStringList& text, int row, const QString& cover,
                 std::array<QString, 8> labels) {
    // A fault section always lies on part 2. It gets one plain line per text entry, and one action
    // block in which cover and the eight labels edit the given row.
    SectionDef s{.part = 2, .title = title};
    for (const QString& line : text) s.lines.push_back({line});
    s.block = BlockDef{.cover = cover, .rows = row, .labels = labels};
    return s;
}

// ---- 3/3: CAN supervision ----

// Radios 0..3 choose CAN 0, 1, 2 and 4.
constexpr int kCan4 = 3;
// kDroop is shown only for CAN 1 and CAN 2, and kPanels only for CAN 4.
const QStringList kDroop = {"DroopHeading", "DroopLine", "DroopSubscripts"};
const QStringList kPanels = {"PanelHeading", "Label15", "Label16", "Label14", "Label23", "RixText", "Label1",
                             "Text1",        "Label4",  "Text4",   "Label6",  "Text6",   "Text6b"};

// The same table after every fill and every radio click.
void show_can_blocks(TablePage& page, int set) {
    // set is the radio index. Indexes 1 and 2 show the droop lines, index 3 (CAN 4) shows the
    // panel options, and index 0 (CAN 0) shows neither. The last argument names part 3.
    page.set_shown(kDroop, set == 1 || set == 2, 3);
    page.set_shown(kPanels, set == kCan4, 3);
}

// A panel option of CAN 4 in the high byte of Par. 154; filled with each CAN's fill.
BitDef panel(const QString& name, const QString& caption, int bit, QPoint at, bool framed) {
    // All four CAN choices name row 154, so a panel bit stays in the same word whichever CAN is
    // selected.
    return {.name = name,
            .caption = caption,
            .bit = bit,
            .rows = by("can0", {154, 154, 154, 154}),
            .framed = framed,
            .at = at,
            .part = 3};
}

// The expected-device words: base 1, 17, 33, 49 in Par. 220, 219, 218, 217.
int expected_word(int base) { return 220 - (base - 1) / 16; }
// base_of rounds a device number down to the first of its block of 16. For example, base_of(20) =
// 1 + 19 / 16 * 16 = 17, and expected_word(17) = 220 - 16 / 16 = 219.
int base_of(int number) { return 1 + (number - 1) / 16 * 16; }
// This is the base of the last block, devices 49 to 64, whose word is Par. 217.
constexpr int kLastBase = 49;
constexpr int kDevicesTop = 728;
constexpr int kDevicesLeft = 160;
constexpr int kDevicePitch = 80;
constexpr int kDeviceRows = 76;
// The sixteen device labels are "field1" to "field16", and their shadows "bfield1" to "bfield16".
QString device_label(int k) { return "field" + QString::number(k); }

// The sixteen device numbers from can_page_base, painted from its word; device 64 takes no
// click.
void show_devices(TablePage& page, FillPass& pass) {
    // The caption is replaced by the device number on both the label and its shadow, and both are
    // resized before paint shows the bit.
    const int base = page.state.can_page_base;
    for (int k = 1; k <= 16; ++k) {
        BitToggleLabel* l = page.bit(device_label(k), 3);
        const QString number = QString::number(base + k - 1);
        l->setText(number);
        l->shadow->setText(number);
        l->adjustSize();
        l->shadow->adjustSize();
        l->paint(pass);
    }
    // Label 16 shows device 64 only on the last block, and there it is disabled; on every other
    // block it stays clickable.
    BitToggleLabel* last = page.bit(device_label(16), 3);
    last->setEnabled(base != kLastBase);
    last->shadow->setEnabled(base != kLastBase);
}

void page_devices(TablePage& page, int step) {
    // Up and Down step by 16, and a base outside 1 to 49 is refused without change. For example,
    // 33 + 16 = 49 is taken, while 49 + 16 = 65 leaves the labels as they were.
    const int base = page.state.can_page_base + step;
    if (base < 1 || base > kLastBase) return;
    page.state.can_page_base = base;
    // A fresh fill pass repaints the sixteen labels, which now read the word of the new base.
    FillPass pass(page.dialogs);
    show_devices(page, pass);
}

void show_activate(TablePage& page, FillPass&) {
    // Activate and its explanatory line are shown only in project mode. This hook runs with every
    // fill, so the shown state follows the mode.
    page.set_shown({"Label44", "ActivateLine"}, page.state.project_mode, 3);
}

// The subscripts stand after the four "f" of the droop line; their type is spaced so that
// "FULL" follows the third one.
const QString kDroopLine =
    "Droop:           [0.1%];  No load frequency: f      = f        *(1+droop/2)    "
    "Full load frequency: f     = f        *(1-droop/2)";
const QString kSubscripts =
    "IDLE        RATED                                                                                "
    "                    FULL         RATED";
// Places the subscripts label under the droop line so that "IDLE" starts right after the first "f"
// and "FULL" right after the third. Letter spacing stretches the text between them.
void place_subscripts(TablePage& page) {
    QLabel* line = page.label("DroopLine", 3);
    QLabel* sub = page.label("DroopSubscripts", 3);
    const QFontMetrics lm(line->font());
    // Both indexes point just past an "f" followed by a space. The search for the third starts at
    // "Full", so the "f" inside "frequency", which has no space after it, is passed over.
    const int first = kDroopLine.indexOf("f ") + 1;
    const int third = kDroopLine.indexOf("f ", kDroopLine.indexOf("Full")) + 1;
    // want is the pixel distance, in the droop line's font, from just after the first "f" to just
    // after the third.
    const int want = lm.horizontalAdvance(kDroopLine.left(third)) - lm.horizontalAdvance(kDroopLine.left(first));
    QFont f = sub->font();
    const int full = kSubscripts.indexOf("FULL");
    const int natural = QFontMetrics(f).horizontalAdvance(kSubscripts.left(full));
    // The difference is spread over the characters before "FULL". For example, if want exceeds
    // natural by 40 pixels and "FULL" starts at character 40, each character gains 1 pixel. A
    // negative difference narrows the text.
    f.setLetterSpacing(QFont::AbsoluteSpacing, qreal(want - natural) / full);
    sub->setFont(f);
    sub->adjustSize();
    // Placing the label's top 4 pixels above the line's baseline lets the small type hang below
    // the baseline, as subscripts do.
    sub->move(line->x() + lm.horizontalAdvance(kDroopLine.left(first)), line->y() + lm.ascent() - 4);
}

PageDef internal_page() {
    // The first QAT is chosen in the low byte of Par. 188 (bits 0x0001, 0x0002 and 0x0004 for 701,
    // 702 and 704), and the second in its high byte (0x0100 to 0x0400); QAT 700 has value 0. The
    // CAN block's rows are given per CAN option, 151 to 154.
    PageDef d{
        .name = "InternalForm",
        .traits = function_page("Internal "),
        .sub_pages =
            {{.frame = "Frame61",
              .next_hides = true,
              .hidden_by_icons = true,
              .home_name = "Label98",
              .previous_name = "Label97",
              .next_name = "Label102"},
             {.frame = "internalform31", .home_name = "Label98", .previous_name = "Label97", .next_name = "Label102"}},
        .grey = 192,
        .bit_store = Store::HexSet,
        // The outputs' and the droop's lines are long: a smaller type keeps them, with
        // their gaps, on the page.
        .line_pixels = 17,
        .home_name = "Label10",
        .previous_name = "Label41",
        .next_name = "Label25",
        .sections =
            {
                {.title = "Analog Output 1",
                 .title_name = "Label26",
                 .lines = {{"A voltage of                    * 0.01 V will be provided by this output, if actual power "
                            "of generator etc. is",
                            {output("Edit1", 186, "Label35")},
                            "Output1Line1"},
                           {"equal to             kW  (Rated power). Output may also deliver negative voltages in case "
                            "of negative power.",
                            {stored_reference("Edit5", 164, Store::HexClear)},
                            "Output1Line2"},
                           {" An offset voltage                  *0.01 V may be added to avoid negative voltages.",
                            {output("Edit2", 133, "Label36")},
                            "Output1Line3"},
                           {"Vout=           *0.01*[(V*P act)]/P rated+         *0.01 V",
                            {LabelDef{"Label35", "000"}, LabelDef{"Label36", "000"}},
                            "Output1Line4"}}},
                {.title = "Analog Output 2",
                 .title_name = "Label33",
                 .lines =
                     {{"A current of              * 0.01 mA will be provided by this output, if actual current of "
                       "generator etc.  is",
                       {output("Edit3", 187, "Label38")},
                       "Output2Line1"},
                      {"equal to rated current. An offset current                   *0.01 mA  may be added to avoid "
                       "negative currents and to realize ",
                       {output("Edit4", 134, "Label39")},
                       "Output2Line2"},
                      {"4-20 mA-loops.", {}, "Output2Line3"},
                      {"Iout=          *0.01mA *(Iact/Irated)+            *0.01mA",
                       {LabelDef{"Label38", "000"}, LabelDef{"Label39", "000"}},
                       "Output2Line4"}}},
                {.title = "QAT Configuration",
                 .title_name = "Label9",
                 .lines = {{"The purpose of the QAT700 is the isolated voltage acquisition in KEL700 systems."},
                           {"Select the first QAT:"},
                           {"Select the second QAT:", {}, {}, {kQatLeft + 4, kQatRow2 - 32}}}},
                fault(
                    "FLASH Memory Failure",
                    {"Software integrity is safeguarded by calculating a checksum over the flash memory before start ",
                     "and at runtime. If checksum is altered after start, an alarm arises. The action in case of alarm "
                     "may ",
                     "be defined here: "},
                    155, "Shape38",
                    {"Label52", "Label44", "Label49", "Label53", "Label45", "Label46", "Label47", "Label48"}),
                fault("EEPROM Checksum Fault",
                      {"Parameter integrity is safeguarded by calculating a checksum over the EEPROM registers 0 to ",
                       "192 at runtime. If checksum is wrong, an alarm arises. The action may be defined here:"},
                      156, "Shape39",
                      {"Label70", "Label62", "Label67", "Label71", "Label63", "Label64", "Label65", "Label66"}),
                fault(
                    "Protection Software",
                    {"This checksum is compared with 'EEPROM Checksum' (Par. 193), which must be set after "
                     "programming ",
                     "via LUT700. Program integrity is safeguarded by calculating a checksum for every process in the ",
                     "Yoplan YOP. If checksum is wrong, an alarm arises. The action in case of alarm may ",
                     "be defined here:"},
                    157, "Shape40",
                    {"Label89", "Label81", "Label86", "Label90", "Label82", "Label83", "Label84", "Label85"}),
                {.part = 3,
                 .title = "CAN Failure",
                 .selector = SelectorDef{.on_select = show_can_blocks,
                                         .at = {176, 47},
                                         .options = {{"can0", "CAN 0", 0},
                                                     {"can1", "CAN 1", 1},
                                                     {"can2", "CAN 2", 2},
                                                     {"can4", "CAN 4", 4}},
                                         .bound = &AppState::selected_can,
                                         .coloured = true},
                 .lines = {{" Select the CAN:", {}, {}, {22, 53}}, {"Select the action to be taken when fails:"}},
                 .block = BlockDef{.cover = "Shape37",
                                   .rows = by("can0", {151, 152, 153, 154}),
                                   .labels = {"Label34", "Label7", "Label9", "Label35", "Label8", "Label29", "Label30",
                                              "Label31"}}},
                {.part = 3,
                 .lines = {{"In case of CAN1 e CAN2 failure the KEL 700 will switch to droop operation to maintain "
                            "loadsharing:",
                            {},
                            "DroopHeading"},
                           {kDroopLine, {FieldDef{.name = "Edit1", .rows = 159, .store = Store::HexSet}}, "DroopLine"}},
                 .at = {18, 250}},
                {.part = 3,
                 .lines = {{"Select the panels you want to establish the connections:", {}, "PanelHeading"}},
                 .at = {18, 250}},
                {.part = 3,
                 .title = "CAN Monitoring",
                 .lines = {{"All KEL-devices send telegrams on CAN1 and CAN2. It can be defined, which KEL-devices are "
                            "expected on"},
                           {"CAN1 and CAN2. Missing devices will lead to alarm \"CAN-Failure\" (see above)."},
                           {"If no KEL-devices are set, nevertheless the messages on CAN1 and CAN2 are checked against "
                            "each other"},
                           {"to detect missing messages."},
                           {"KEL-devices:"}},
                 .at = {18, 540}},
            },
        .bits = {panel("Label15", "         COB-Id 3", 0x0100, {22, 286}, true),
                 panel("Label16", "         COB-Id 4", 0x0200, {22 + 232, 286}, true),
                 panel("Label14", "        COB-Id 5", 0x0400, {22 + 2 * 232, 286}, true),
                 panel("Label23", "  RIX COB-Id 01", 0x1000, {22, 345}, true),
                 panel("Label1", "Redundant panel communication", 0x2000, {26, 410}, false),
                 panel("Label4", "Redundant panel communication", 0x4000, {26, 445}, false),
                 panel("Label6", "No panel interlock", 0x8000, {26, 480}, false)},
        .captions = {{.name = "DroopSubscripts", .text = kSubscripts, .at = {0, 0}, .part = 3, .pixels = 12},
                     {.name = "RixText", .text = "establish communication to RIX-panel", .at = {270, 358}, .part = 3},
                     {.name = "Text1", .text = "using PDO-Identifier $183/$193", .at = {370, 410}, .part = 3},
                     {.name = "Text4", .text = "using PDO-Identifier $184/$194", .at = {370, 445}, .part = 3},
                     {.name = "Text6",
                      .text = "Normally panels are interlocked against each other ",
                      .at = {370, 480},
                      .part = 3},
                     // The layout's doubled ampersand shows as one.
                     {.name = "Text6b", .text = "and need TAKE&RELEASE-buttons.", .at = {370, 502}, .part = 3},
                     {.name = "BT_Up",
                      .text = "     Up",
                      .at = {kDevicesLeft + 8 * kDevicePitch - 20, kDevicesTop + kDeviceRows / 2 - 2},
                      .part = 3,
                      .bold = true,
                      .on_click = [](TablePage& p) { page_devices(p, 16); },
                      .box = "BT_UpBox",
                      .box_fill = QColor(128, 128, 128)},
                     {.name = "BT_Down",
                      .text = "   Down",
                      .at = {kDevicesLeft + 8 * kDevicePitch + 90, kDevicesTop + kDeviceRows / 2 - 2},
                      .part = 3,
                      .bold = true,
                      .on_click = [](TablePage& p) { page_devices(p, -16); },
                      .box = "BT_DownBox",
                      .box_fill = QColor(128, 128, 128)},
                     {.name = "ActivateLine",
                      .text = "To take all addresses out of the project, click here:",
                      .at = {22, 862},
                      .part = 3},
                     {.name = "Label44",
                      .text = "        Activate",
                      .at = {540, 860},
                      .part = 3,
                      .colour = kActivateLaidOut,
                      .bold = true,
                      .on_click = [](TablePage& p) { static_cast<TInternalForm&>(p).activate(); },
                      .box = "Shape3",
                      .shadow = "Label54"}},
        .pictures = {{.name = "Image2", .rect = QRect(300, kPictureTop, 430, 120), .drawn = jumper_table},
                     {.name = "Image3", .rect = QRect(760, kPictureTop, 300, 120), .drawn = module_jumpers}},
        .bit_choices = {{.name = "Qat1",
                         .rows = 188,
                         .options = {{"Label28", {}, "QAT 700", 0, kTip700, false, qat_at(0, kQatRow1)},
                                     {"Label32", {}, "QAT 701", 0x0001, kTip701, false, qat_at(1, kQatRow1)},
                                     {"Label27", {}, "QAT 702", 0x0002, kTip702, false, qat_at(2, kQatRow1)},
                                     {"Label43", {}, "QAT 704", 0x0004, kTip704, false, qat_at(3, kQatRow1)}},
                         .framed = true},
                        {.name = "Qat2",
                         .rows = 188,
                         .options = {{"Label13", {}, "QAT 700", 0, kTip700, false, qat_at(0, kQatRow2)},
                                     {"Label14", {}, " QAT 701", 0x0100, kTip701, false, qat_at(1, kQatRow2)},
                                     {"Label12", {}, " QAT 702", 0x0200, kTip702, false, qat_at(2, kQatRow2)},
                                     {"Label45", {}, "QAT 704", 0x0400, kTip704, false, qat_at(3, kQatRow2)}},
                         .framed = true}},
        .activation = {paint("Qat1"), paint("Qat2"), fill("Edit1"), fill("Edit2"), fill("Edit3"), fill("Edit4"),
                       fill("Edit5"), paint("Shape38", 2), paint("Shape39", 2), paint("Shape40", 2), select("can0", 3),
                       fill("Edit1", 3), hook(show_devices), hook(show_activate)},
        .built =
            [](TablePage& page) {
                // This runs after the controls exist, since the placement reads the droop line's
                // font and position.
                place_subscripts(page);
                // The device labels read the word of the base shown.
                for (int k = 1; k <= 16; ++k)
                    page.bit(device_label(k), 3)->row = [&state = page.state] {
                        // The row is asked for each time it is needed, so paging changes which
                        // word the labels read and write. For example, base 33 gives Par. 218.
                        return expected_word(state.can_page_base);
                    };
                // The laid-out blanks centre these captions in their boxes.
                for (const QString& name : QStringList{"Label15", "Label16", "Label14", "Label23"}) {
                    BitToggleLabel* l = page.bit(name, 3);
                    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
                    l->shadow->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
                }
                // The page starts as for CAN 0, with neither the droop lines nor the panel options
                // shown.
                show_can_blocks(page, 0);
                // Activate stays hidden until the show_activate hook of a fill shows it in project
                // mode.
                page.set_shown({"Label44", "ActivateLine"}, false, 3);
            },
    };
    // Each label holds bit k - 1 of its word, in two rows of eight, 80 pixels apart and 76 rows
    // apart. Label 9 sits at (160, 804). Row 220 is the first block's word; built replaces it with
    // the paged row.
    for (int k = 1; k <= 16; ++k)
        d.bits.push_back({.name = device_label(k),
                          .shadow = "bfield" + QString::number(k),
                          .caption = QString::number(k),
                          .bit = 1 << (k - 1),
                          .rows = 220,
                          .at = {kDevicesLeft + (k - 1) % 8 * kDevicePitch, kDevicesTop + (k - 1) / 8 * kDeviceRows},
                          .part = 3});
    // The module table, each line with its hint, and the wiring advice.
    const std::pair<QString, QString> table[] = {
        {"QAT700           Max. Input: All channels, 600 V     (848.5 V     )         ",
         "standard for 440 V networks (direct connection)"},
        {"QAT701           Max. Input: All channels: 200 V     (282.8 V     )",
         "standard for medium voltage networks (voltage transformer secondary voltage standardized to 100 Vrms)"},
        {"QAT702           Max. Input :Channel 1 & 2: 200 V    (282.8 V     ) ; Channel 3: 1 A     (1.4 A     )",
         "Channel 1 & 2 (QAT702:9,13 & 12,16) used for voltage acquisition via transformer, channel 3 (QAT702: 5,8) "
         "is used for metering ground currents"},
        {"QAT704           Max. Input :Channel 1 & 2: 200 V    (282.8 V     ) ; Channel 3: 3 mA     (4.2 mA     )",
         "Channel 1 & 2 (QAT704:9,13 & 12,16) used for voltage acquisition via transformer, channel 3 (QAT704: 5,8) "
         "is used for metering ground currents"},
    };
    // The four module lines sit 22 pixels apart from y 604. Each line's longer use note is its
    // tooltip.
    for (int i = 0; i < 4; ++i)
        d.captions.push_back({.text = table[i].first,
                              .at = {kQatLeft + 4, kTableTop + i * kTextPitch},
                              .pixels = kTextPixels,
                              .tooltip = table[i].second});
    const QStringList advice = {
        "The displacement voltage may be measured on channel us1 of the FEX700 (terminal 17),",
        "ground currents on channel us2 of the FEX700 (terminal 18). Both need an external connection",
        "between the QAT702 outputs and the FEX700 inputs.",
        "Please set the respective jumpers in that case according to the following table:"};
    // The advice lines follow the table from y 700, at the same pitch and size.
    for (int i = 0; i < advice.size(); ++i)
        d.captions.push_back(
            {.text = advice[i], .at = {kQatLeft + 4, kAdviceTop + i * kTextPitch}, .pixels = kTextPixels});
    return d;
}
}  // namespace

TInternalForm::TInternalForm(App& app) : TablePage(app, internal_page()) {
    // The timer fires once: its handler stops it. Started here, it gives the Activate caption its
    // silver colour one second after construction, if the page is built by then.
    Timer1.setInterval(1000);
    connect(&Timer1, &QTimer::timeout, this, [this] {
        Timer1.stop();
        // A page not built yet takes the colour when it is.
        if (built()) set_text_colour(label("Label44", 3), kSilver);
    });
    Timer1.start();
}

void TInternalForm::build_controls() {
    TablePage::build_controls();
    // While the timer still runs, its timeout colours the caption instead; once it has fired, a
    // later build colours it here.
    if (!Timer1.isActive()) set_text_colour(label("Label44", 3), kSilver);
}

void TInternalForm::activate() {
    // Outside project mode there are no project devices to write, so the click does nothing.
    if (!state.project_mode) return;
    Timer1.start();
    // The caption shows lime until Timer1 fires a second later and turns it silver again.
    set_text_colour(label("Label44", 3), page_colour::lime);
    // Each device's number as it stands now; what cannot be read is refused below by the
    // device's own write, which must read its Par. 161.
    const int count = project_device_count(state);
    // numbers is indexed by device, 1 to count, and slot 0 is left empty. Each entry is the high
    // byte of the device's Par. 161, or nothing when it cannot be read.
    std::vector<std::optional<int>> numbers(count + 1);
    for (int j = 1; j <= count; ++j) numbers[j] = byte_of(device_value(state, j, 161), ParameterByte::High);
    std::vector<DeviceWrite> writes;
    for (int i = 1; i <= count; ++i) {
        // Every device gets a write listing Par. 161 and the four expected-device words 217 to
        // 220, even when it ends up with no edits.
        DeviceWrite w{i, {}, {161, 217, 218, 219, 220}};
        for (int j = 1; j <= count; ++j) {
            // A device never expects itself: its own entry counts as 0 and is skipped, as is any
            // number that could not be read.
            const int n = j == i ? 0 : numbers[j].value_or(0);
            // 0 names no device; 64 would set a bit whose label takes no click, so no one
            // could take it out again on this page.
            if (n < 1 || n > 63) continue;
            // This sets the bit of device n in its block's word. For example, n = 20 gives base
            // 17, Par. 219, bit 1 << 3 = 0x0008.
            w.edits.push_back(word_bits(expected_word(base_of(n)), 1 << (n - base_of(n)), true));
        }
        writes.push_back(std::move(w));
    }
    // The page is refreshed only when write_devices reports that the writes were done.
    if (write_devices(state, writes).written) refresh();
}
