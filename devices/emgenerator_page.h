#pragma once
#include "core/page_def.h"

// The emergency-generator device page (emergency generator, emergency and harbour
// generator, the same with a second transfer line): the device number, the "Down" busbar
// on the generator's breaker and the "Up" side of the two transfer lines, "Down2" and
// "Down3", and the memo on the emergency generator's special features, whose wheel the
// memo guard (PageForm::memo_guard) keeps from the navigation menu.
class TEMGeneratorForm : public TablePage {
    Q_OBJECT
public:
    explicit TEMGeneratorForm(App& app);
};
