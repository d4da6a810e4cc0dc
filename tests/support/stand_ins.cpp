#include "tests/support/stand_ins.h"

#include "tests/support/test_app.h"

#include <QLabel>

namespace {
// Diary icon sets used as hidden_by in the table rows below.
const DiaryIcons kSearchAndDevice{DiaryIcon::Search, DiaryIcon::DevicePage};
const DiaryIcons kListAndDevice{DiaryIcon::List, DiaryIcon::DevicePage};
const QString kV10 = "Tarvelo v1.0";

// Returns a copy whose hidden frames are exactly the given list, replacing any the traits had.
WindowTraits with_frames(WindowTraits t, QStringList frames) {
    t.hidden_frames = std::move(frames);
    return t;
}
// Drops whatever hidden_by the traits carried and sets the chooser flag; for example, the PMS row
// is hidden by no diary icon and is refreshed.
WindowTraits not_hidden(WindowTraits t, bool refreshed) {
    t.hidden_by = {};
    t.refreshed_by_chooser = refreshed;
    return t;
}
}  // namespace

// The connection window and the main window are hidden by every diary icon as the diary's
// own rule; they declare nothing.
const QVector<KnownWindow>& known_windows() {
    // Built once, on the first call, so the pointers known_window returns into it stay valid for
    // the rest of the run.
    static const QVector<KnownWindow> table = {
        {"TMainForm", "MainForm", {.hidden_by = kEveryDiaryIcon, .role = WindowRole::Home}, "Tarvelo"},
        {"TForm1", "Form1", {.hidden_by = kEveryDiaryIcon}, {}},
        {"TGraphicForm", "GraphicForm", device_page(), kV10},
        {"Tparalist", "paralist", {.refreshed_by_chooser = true, .hidden_by = kSearchAndDevice}, kV10},
        {"Tpasswordform", "passwordform", {}, {}},
        {"TSearchADV", "SearchADV", {.refreshed_by_chooser = true, .hidden_by = kListAndDevice}, kV10},
        {"TFrequencyForm", "FrequencyForm", function_page("Frequency"), kV10},
        {"TStartStopForm", "StartStopForm", function_page("Start/Stop"), kV10},
        {"TEMGeneratorForm", "EMGeneratorForm", device_page(), kV10},
        {"TDevicetypeform", "Devicetypeform", function_page("Device Type"), "Tarvelo"},
        {"TTrasSform", "TrasSform", device_page(), kV10},
        {"TEditGroup", "EditGroup", device_page(), kV10},
        {"TCurrentform", "Currentform", device_page("Current"), kV10},
        {"TCurrentlist", "Currentlist", with_frames(function_page("Current"), {"Frame131"}), kV10},
        {"TTrasformerForm", "TrasformerForm", with_frames(function_page("Transformer "), {"Frame31"}), kV10},
        {"TConsumerForm", "ConsumerForm", with_frames(function_page("Generator "), {"Frame111"}), kV10},
        {"TLoadform", "Loadform", with_frames(function_page("Power "), {"Frame51", "Frame91"}), kV10},
        {"TEarthFaultForm", "EarthFaultForm", with_frames(function_page("Earthfault"), {"Frame71"}), kV10},
        {"TInternalForm", "InternalForm", with_frames(function_page("Internal "), {"Frame61"}), kV10},
        {"TSyncroForm", "SyncroForm", function_page("Synchro"), kV10},
        {"TSafetyform", "Safetyform", function_page("Breakers"), kV10},
        {"TRatedForm", "RatedForm", function_page("Rated"), kV10},
        {"TTripForm", "TripForm", function_page("Pref.Trip"), kV10},
        {"TSpareform", "Spareform", function_page("Spare"), kV10},
        {"TVoltageForm", "VoltageForm", with_frames(function_page("Voltage"), {"Frame81"}), kV10},
        {"TDiaryform", "Diaryform", {.role = WindowRole::Diary}, "OFFLINE"},
        {"TForm2", "Form2", {.hidden_by = kSearchAndDevice}, {}},
        {"TBitmasksearchform", "Bitmasksearchform", {.hidden_by = kListAndDevice}, {}},
        {"THTML_Page", "HTML_Page", {}, {}},
        {"TVoltage_CTRL_Form", "Voltage_CTRL_Form", not_hidden(function_page("Voltage Control"), true), kV10},
        {"TPMSForm", "PMSForm", not_hidden(function_page("PMS"), true), "Tarvelo"},
        {"TCommunicationForm", "CommunicationForm", not_hidden(function_page("Communication"), true), "Tarvelo"},
        {"TShore_connection_Form", "Shore_connection_Form", not_hidden(function_page("Shore connection"), true), kV10},
        {"TArc_monitoring_form",
         "Arc_monitoring_form",
         {.page_name = "Arc_Monitoring_Form", .menu_entry = "Arc Monitoring", .refreshed_by_chooser = true},
         kV10},
        {"Tinrush_device_form", "inrush_device_form", {}, {}},
        {"TPT_Release_Form", "PT_Release_Form", {}, {}},
        {"TOverviewform", "Overviewform", {.menu_entry = "Overview"}, "Overviewform"},
        {"Tcompareform", "compareform", {}, kV10},
        {"TMIR700_voltage_ctrl_form", "MIR700_voltage_ctrl_form", {}, {}},
    };
    return table;
}

const KnownWindow* known_window(const QString& form_name) {
    // Matches on form_name, not class_name: "Form2" finds the TForm2 row, while "TForm2" finds
    // nothing.
    for (const KnownWindow& w : known_windows())
        if (form_name == w.form_name) return &w;
    return nullptr;
}

QString describe(const WindowTraits& t) {
    QStringList icons;
    // Icons are named in the fixed order list, search, device page, whatever order the flags were
    // set in; kSearchAndDevice gives "search, device page".
    if (t.hidden_by & DiaryIcon::List) icons << "list";
    if (t.hidden_by & DiaryIcon::Search) icons << "search";
    if (t.hidden_by & DiaryIcon::DevicePage) icons << "device page";
    const char* role = t.role == WindowRole::Home ? ", home" : t.role == WindowRole::Diary ? ", diary" : "";
    // Every trait appears in the line, even when empty, so two descriptions differ exactly where
    // the traits do.
    return QString("page name '%1', entry '%2'%3%4%5, hidden by [%6], frames [%7]")
        .arg(t.page_name, t.menu_entry, t.device_page ? ", device page" : "",
             t.refreshed_by_chooser ? ", refreshed" : "", role, icons.join(", "), t.hidden_frames.join(", "));
}

StandInPage::StandInPage(App& app, const QString& form_name, WindowTraits traits) : PageForm(app, form_name, traits) {}

// Built at the first showing, as a real page is, so a caller that reaches its title or
// pictures without building it first fails here too.
void StandInPage::build_controls() {
    // The base shell is built first, so frames and labels go onto its canvas().
    PageForm::build_controls();
    for (const QString& frame : traits().hidden_frames) add_sub_page(frame);
    auto* label = new QLabel("design", canvas());
    label->setObjectName("Label9");
    // The pictures get no text and are never hidden here, so pictures() reports all three unless a
    // caller hides one.
    for (const char* p : {"Image2", "Image3", "Image4"}) {
        auto* picture = new QLabel(canvas());
        picture->setObjectName(p);
    }
}

QString StandInPage::title() const {
    // Building changes the widget, hence the const_cast; after it Label9 exists, so findChild
    // cannot return null.
    const_cast<StandInPage*>(this)->build_now();
    return findChild<QLabel*>("Label9")->text();
}

QString StandInPage::pictures() const {
    const_cast<StandInPage*>(this)->build_now();
    QString out;
    for (const char* p : {"Image2", "Image3", "Image4"})
        if (!findChild<QLabel*>(p)->isHidden()) out += p;
    return out;
}

StandInWindow::StandInWindow(App& app, const QString& form_name, WindowTraits traits)
    : Form(app, form_name, std::move(traits)) {}

Form* make_stand_in(TestApp& app, const QString& form_name) {
    const KnownWindow* known = known_window(form_name);
    // A name outside the table gets default traits, which have an empty menu entry, so it becomes
    // a StandInWindow.
    const WindowTraits traits = known ? known->traits : WindowTraits{};
    // Only a non-empty menu_entry makes a page; the Overviewform row, with just the entry
    // "Overview", therefore becomes a StandInPage.
    if (!traits.menu_entry.isEmpty()) return app.make<StandInPage>(form_name, traits);
    return app.make<StandInWindow>(form_name, traits);
}

int activations_of(const Form* stand_in) {
    if (auto* p = qobject_cast<const StandInPage*>(stand_in)) return p->activations;
    if (auto* w = qobject_cast<const StandInWindow*>(stand_in)) return w->activations;
    return -1;
}
