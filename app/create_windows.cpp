/*
 * Builds every window of the program from a table of factories, each a lambda that constructs one
 * form type with the App, runs them in table order and adds each result to app.windows. Once all
 * of them exist, it installs device dispatch, bit mask editors and parameter links, then calls
 * connect_windows, which wires the windows to the KelLink of the Form1 window and to each other.
 * Lookups there go by role or by name, and a window that is not found only skips its own binding.
 * show_start_windows must come after create_windows, since it uses the Home and Diary windows
 * directly.
 */
#include "app/create_windows.h"

#include "core/connection_form.h"
#include "core/diary_form.h"
#include "core/form.h"
#include "core/html_page.h"
#include "core/main_form.h"
#include "core/model/outside_entries.h"
#include "core/password_form.h"
#include "core/windows.h"
#include "devices/breaker_page.h"
#include "devices/device_identity.h"
#include "devices/devicetype_page.h"
#include "devices/editgroup_page.h"
#include "devices/emgenerator_page.h"
#include "devices/graphic_page.h"
#include "devices/overview_page.h"
#include "devices/trass_page.h"
#include "management/communication_page.h"
#include "management/internal_page.h"
#include "management/load_page.h"
#include "management/pms_page.h"
#include "management/rated_page.h"
#include "management/release_dialogs.h"
#include "management/shore_page.h"
#include "management/spare_page.h"
#include "management/startstop_page.h"
#include "management/syncro_page.h"
#include "management/voltage_ctrl_page.h"
#include "protection/arc_page.h"
#include "protection/consumer_page.h"
#include "protection/current_page.h"
#include "protection/earthfault_page.h"
#include "protection/frequency_page.h"
#include "protection/safety_page.h"
#include "protection/transformer_page.h"
#include "protection/trip_page.h"
#include "protection/voltage_page.h"
#include "tools/bit_mask_editor.h"
#include "tools/compare_page.h"
#include "tools/page_links.h"
#include "tools/paralist.h"
#include "tools/search_page.h"

#include <functional>
#include <vector>

namespace {
// Wraps the construction of T in a factory, so the table can hold every form type behind one
// signature; no window is built until its factory is called.
template <class T>
std::function<Form*(App&)> make() {
    return [](App& app) -> Form* { return new T(app); };
}
}  // namespace

void create_windows(App& app) {
    // The start-up order.
    const std::vector<std::pair<const char*, std::function<Form*(App&)>>> order = {
        {"TMainForm", make<TMainForm>()},
        {"TForm1", make<TForm1>()},
        {"TGraphicForm", make<TGraphicForm>()},
        {"Tparalist", make<Tparalist>()},
        {"Tpasswordform", make<Tpasswordform>()},
        {"TSearchADV", make<TSearchADV>()},
        {"TFrequencyForm", make<TFrequencyForm>()},
        {"TStartStopForm", make<TStartStopForm>()},
        {"TEMGeneratorForm", make<TEMGeneratorForm>()},
        {"TDevicetypeform", make<TDevicetypeform>()},
        {"TTrasSform", make<TTrasSform>()},
        {"TEditGroup", make<TEditGroup>()},
        {"TCurrentform", make<TCurrentform>()},
        {"TCurrentlist", make<TCurrentlist>()},
        {"TTrasformerForm", make<TTrasformerForm>()},
        {"TConsumerForm", make<TConsumerForm>()},
        {"TLoadform", make<TLoadform>()},
        {"TEarthFaultForm", make<TEarthFaultForm>()},
        {"TInternalForm", make<TInternalForm>()},
        {"TSyncroForm", make<TSyncroForm>()},
        {"TSafetyform", make<TSafetyform>()},
        {"TRatedForm", make<TRatedForm>()},
        {"TTripForm", make<TTripForm>()},
        {"TSpareform", make<TSpareform>()},
        {"TVoltageForm", make<TVoltageForm>()},
        {"TDiaryform", make<TDiaryform>()},
        {"TForm2", make<TForm2>()},
        {"TBitmasksearchform", make<TBitmasksearchform>()},
        {"THTML_Page", make<THTML_Page>()},
        {"TVoltage_CTRL_Form", make<TVoltage_CTRL_Form>()},
        {"TPMSForm", make<TPMSForm>()},
        {"TCommunicationForm", make<TCommunicationForm>()},
        {"TShore_connection_Form", make<TShore_connection_Form>()},
        {"TArc_monitoring_form", make<TArc_monitoring_form>()},
        {"Tinrush_device_form", make<Tinrush_device_form>()},
        {"TPT_Release_Form", make<TPT_Release_Form>()},
        {"TOverviewform", make<TOverviewform>()},
        {"Tcompareform", make<Tcompareform>()},
        {"TMIR700_voltage_ctrl_form", make<TMIR700_voltage_ctrl_form>()},
    };
    // Factories run one at a time in table order, so when a window is constructed, every window
    // listed above it is already in app.windows.
    for (const auto& [name, maker] : order)
        if (maker) app.windows.add(maker(app));
    // These steps run only after the whole table has been built and added.
    install_device_dispatch(app);
    install_bit_mask_editors(app);
    install_parameter_links(app);
    connect_windows(app);
}

void connect_windows(App& app) {
    Windows& w = app.windows;
    // After every project load the comparison lists the new devices in its menu.
    auto* home = w.get<TMainForm>(WindowRole::Home);
    if (auto* compare = w.get<Tcompareform>("compareform"); home && compare) {
        // The handler already in place is captured by value and called first, so this adds the
        // device pop-up refresh instead of replacing an earlier handler.
        home->on_project_loaded = [compare, before = home->on_project_loaded] {
            if (before) before();
            compare->set_device_pop_up();
        };
    }
    auto* form1 = w.get<TForm1>("Form1");
    // Without Form1 there is no link, and every binding below is skipped.
    if (!form1) return;
    KelLink& link = form1->link();
    if (auto* main = w.get<TMainForm>(WindowRole::Home)) main->follow_link(link);
    if (auto* diary = w.get<TDiaryform>(WindowRole::Diary)) diary->follow_link(link);
    // Each read block refreshes the list and the comparison without making them the shown page.
    // Only shown: a row being typed into stays as typed, and nothing is stored.
    const auto refresh_read_pages = [&w] {
        // Both windows are looked up each time the lambda runs, so one that is absent at that
        // moment is simply skipped.
        if (auto* list = w.get<Tparalist>("paralist")) list->show_read_rows();
        if (auto* compare = w.get<Tcompareform>("compareform")) compare->refresh_after_read();
    };
    // form1 is the context object, so Qt drops this connection when form1 is destroyed.
    QObject::connect(&link, &KelLink::pages_refresh_requested, form1, refresh_read_pages);
    // A take-over changes column 2: every shown page shows it, the field being typed into
    // once its entry has ended.
    auto* taken_over = new OutsideEntries(
        app.state,
        [&w, refresh_read_pages] {
            // The read pages are refreshed before refill_shown_windows refills every shown window.
            refresh_read_pages();
            refill_shown_windows(w);
        },
        form1);
    // A take-over goes through OutsideEntries::request instead of straight to the refresh above.
    QObject::connect(&link, &KelLink::taken_over, taken_over, &OutsideEntries::request);
}

void show_start_windows(App& app) {
    // Opens the Home window and shows the Diary; both roles are looked up and used directly, so
    // create_windows must have run first.
    app.windows.find(WindowRole::Home)->open();
    app.windows.find(WindowRole::Diary)->show();
}
