#pragma once
#include <QString>

#include <optional>

struct App;
class PageForm;

// Where the description of a parameter in the list leads.
struct ParameterPageLink {
    enum class Target {
        Page,        // a page, with the sub-page that holds the parameter
        DevicePage,  // the page of the shown device's type
    };
    Target target = Target::Page;
    const char* form = "";     // the page's form name
    const char* frame = "";    // the sub-page frame that holds it; "" for the page's first sub-page
    std::optional<int> can{};  // given to selected_can first
};

// The link of parameter n; nothing for a parameter no page owns.
std::optional<ParameterPageLink> parameter_page_link(int n);

// Shows sub-page frame of the page (the first sub-page for "") and hides every other sub-page
// and frame of the page, so one left open on an earlier visit never covers it. The number
// of the sub-page shown.
int show_only_part(PageForm& page, const QString& frame);

// A description click in the list: hides the list and opens the page that owns parameter
// n; the list again for a parameter no page owns. A page the program lacks opens nothing.
void open_parameter_page(const App& app, int n);

// Makes the list's description click follow the links.
void install_parameter_links(App& app);
