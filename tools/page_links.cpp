#include "tools/page_links.h"

#include "core/form.h"
#include "core/model/app_state.h"
#include "core/model/parameter_table.h"
#include "core/page_form.h"
#include "core/windows.h"
#include "tools/paralist.h"

#include <QStringList>

#include <array>

namespace {
using Target = ParameterPageLink::Target;

// The parameters of each link as ranges and single numbers.
struct LinkRow {
    const char* parameters;
    ParameterPageLink link;
};
const LinkRow kLinks[] = {
    {"15-22 108-111 146 149 150", {.form = "VoltageForm"}},
    {"85 86 88 135 139", {.form = "VoltageForm", .frame = "Frame81"}},
    {"1-4 101 102", {.form = "Currentlist"}},
    {"7-10 81 82 104 105", {.form = "Currentlist", .frame = "Frame131"}},
    {"11-14 106 107", {.form = "Currentlist", .frame = "currentlist3form1"}},
    {"37-46 119-123", {.form = "TripForm"}},
    {"213", {.form = "TripForm", .frame = "Frame41"}},
    {"23-30 112-115", {.form = "FrequencyForm"}},
    {"47-54 124-127 191", {.form = "EarthFaultForm"}},
    {"5 6 103 136 140 158 221 222", {.form = "ConsumerForm"}},
    {"55-58 128 129", {.form = "ConsumerForm", .frame = "Frame111"}},
    {"148", {.form = "Safetyform"}},
    {"301-303", {.form = "Arc_monitoring_form"}},
    {"89 166-169 177-180", {.form = "TrasformerForm"}},
    {"94-99 132", {.form = "TrasformerForm", .frame = "Frame31"}},
    {"321-323", {.form = "TrasformerForm", .frame = "Frame161"}},
    // Frame101 hidden: the first sub-page.
    {"63-68 145 189 196 197 199", {.form = "PMSForm"}},
    // No consumer is chosen: the sub-page shows the one chosen last.
    {"69-80", {.form = "PMSForm", .frame = "Frame101"}},
    {"87 90 147 181-185 214", {.form = "SyncroForm"}},
    {"225", {.form = "SyncroForm", .frame = "syncro2form1"}},
    {"211", {.form = "Shore_connection_Form"}},
    {"201-207 209", {.form = "Voltage_CTRL_Form"}},
    {"208", {.form = "Voltage_CTRL_Form", .frame = "voltage_ctrl_form21"}},
    {"210 231 232", {.form = "CommunicationForm"}},
    {"160 163-165", {.form = "RatedForm"}},
    {"118 137 138", {.form = "Spareform"}},
    {"31-34 59-62 116 117 130 131 175 198 216", {.form = "Loadform"}},
    {"170-174 192", {.form = "Loadform", .frame = "Frame51"}},
    {"92 93 230", {.form = "Loadform", .frame = "Frame91"}},
    {"83 84 100 141-144 176 190 223 224", {.form = "StartStopForm"}},
    {"133 134 186-188", {.form = "InternalForm"}},
    {"155-157 193 195", {.form = "InternalForm", .frame = "Frame61"}},
    // The CAN sub-page, with the CAN whose reaction word it shows; 159 is CAN 2's droop.
    {"151", {.form = "InternalForm", .frame = "internalform31", .can = 0}},
    {"152", {.form = "InternalForm", .frame = "internalform31", .can = 1}},
    {"153", {.form = "InternalForm", .frame = "internalform31", .can = 2}},
    {"154", {.form = "InternalForm", .frame = "internalform31", .can = 4}},
    {"159", {.form = "InternalForm", .frame = "internalform31", .can = 2}},
    {"217-220", {.form = "InternalForm", .frame = "internalform31"}},
    {"91 161 162", {.target = Target::DevicePage}},
};

// Parameter number to its row of kLinks; -1 for none.
std::array<int, kTableRows> index_links() {
    std::array<int, kTableRows> index;
    index.fill(-1);
    for (int i = 0; i < int(std::size(kLinks)); ++i) {
        for (const QString& item : QString(kLinks[i].parameters).split(' ')) {
            const QStringList ends = item.split('-');
            const int first = ends.first().toInt();
            const int last = ends.last().toInt();
            for (int n = first; n <= last; ++n) index[n] = i;
        }
    }
    return index;
}

bool device_page_shown(const Windows& windows) {
    for (const Form* w : windows.all())
        if (w->traits().device_page && w->isVisible()) return true;
    return false;
}
}  // namespace

std::optional<ParameterPageLink> parameter_page_link(int n) {
    static const std::array<int, kTableRows> index = index_links();
    if (n < 0 || n > kLastRow || index[n] < 0) return std::nullopt;
    return kLinks[index[n]].link;
}

int show_only_part(PageForm& page, const QString& frame) {
    int part = 1;
    for (const SubPage* s : page.sub_pages)
        if (!frame.isEmpty() && s->objectName() == frame) part = s->number;
    for (SubPage* s : page.overlays) {
        if (!frame.isEmpty() && s->objectName() == frame)
            part = s->number;
        else
            s->hide();
    }
    page.show_part(1);
    if (part > 1) page.show_part(part);
    return part;
}

void open_parameter_page(const App& app, int n) {
    Windows& windows = app.windows;
    Form* list = windows.find("paralist");
    const std::optional<ParameterPageLink> link = parameter_page_link(n);
    if (!link) {
        // No page owns it: the list hides and shows again.
        if (list) {
            list->hide();
            list->open();
        }
        return;
    }
    if (link->target == Target::DevicePage) {
        if (list) list->hide();
        // Only these links read the device type, so an unreadable Par. 161 breaks no other.
        if (windows.show_device_page) windows.show_device_page(DevicePageEntry::ListLink);
        // Code 7, a type whose page the program lacks, or a type that could not be read: the
        // list again rather than no window at all.
        if (list && !list->isVisible() && !device_page_shown(windows)) list->open();
        return;
    }
    Form* page = windows.find(link->form);
    if (!page) return;  // a page the program lacks
    if (list) list->hide();
    if (link->can) app.state.selected_can = *link->can;
    page->open();
    if (auto* p = dynamic_cast<PageForm*>(page)) show_only_part(*p, link->frame);
}

void install_parameter_links(App& app) {
    auto* list = app.windows.get<Tparalist>("paralist");
    if (!list) return;
    list->open_parameter_page = [app](const QString& number) {
        bool ok = false;
        const int n = number.toInt(&ok);
        if (ok) open_parameter_page(app, n);
    };
}
